#pragma once

#include <QPointer>
#include <QTextBrowser>
#include <QWidget>


// The window "Info": the about page, 360 x 480 at first, centred; its legal
// links open the shipped documents in a window of their own.
class AboutWindowView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutWindowView)

public:
    explicit AboutWindowView(QWidget* parent = nullptr);
    ~AboutWindowView() override;

    // Shows the window (centred the first time) and brings it to the front.
    void present();
    void openDocument(const QString& title, const QString& resource);
    QTextBrowser* documentView() const { return m_document; }

private:
    bool m_placed = false;
    QPointer<QTextBrowser> m_document;
};
