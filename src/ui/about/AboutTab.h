#pragma once

#include <QWidget>

#include <functional>

// The about page: icon, name, version of this build, the open-source
// licences and the shipped legal documents. `openDocument` shows one of
// them (its title and resource).
class AboutTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutTab)

public:
    using OpenDocument = std::function<void(const QString& title, const QString& resource)>;

    explicit AboutTab(OpenDocument openDocument, QWidget* parent = nullptr);
};
