#pragma once

#include "os/Pasteboard.h"

#include <QObject>

// The CLIPBOARD selection through QClipboard. The change count grows with
// every change Qt reports, ours and other applications'. What we put on the
// clipboard is served by this process, so it must keep running its event
// loop for a paste to work.
class QtClipboardPasteboard final : public QObject, public Pasteboard {
    Q_OBJECT
    Q_DISABLE_COPY(QtClipboardPasteboard)

public:
    explicit QtClipboardPasteboard(QObject* parent = nullptr);

    long long changeCount() const override { return m_changeCount; }
    std::optional<QString> string() const override;
    bool ownsContent() const override;
    void setString(const QString& text) override;
    std::unique_ptr<QMimeData> snapshot() const override;
    void restore(const QMimeData& data) override;

private:
    long long m_changeCount = 0;
};
