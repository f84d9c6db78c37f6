#pragma once

#include <QObject>
#include <QString>

class AppSettings;

// The "Texteingabe" tab: "Zwischenablage schützen" is on exactly when the
// text is typed rather than pasted.
class TextInjectionTabModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextInjectionTabModel)

public:
    explicit TextInjectionTabModel(AppSettings& settings, QObject* parent = nullptr);

    bool protectClipboard() const;
    void setProtectClipboard(bool on);
    QString caption() const;

signals:
    void changed();

private:
    AppSettings& m_settings;
};
