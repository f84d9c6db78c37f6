#include "QtClipboardPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard* clipboard() { return QGuiApplication::clipboard(); }

// Qt's in-process image format; the image also travels in its real formats.
const QString qtImageFormat = QStringLiteral("application/x-qt-image");

} // namespace

QtClipboardPasteboard::QtClipboardPasteboard(QObject* parent)
    : QObject(parent)
{
    connect(clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++m_changeCount;
    });
}

std::optional<QString> QtClipboardPasteboard::string() const
{
    const QMimeData* data = clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void QtClipboardPasteboard::setString(const QString& text) { clipboard()->setText(text, QClipboard::Clipboard); }

bool QtClipboardPasteboard::ownsContent() const { return clipboard()->ownsClipboard(); }

std::unique_ptr<QMimeData> QtClipboardPasteboard::snapshot() const
{
    const QMimeData* data = clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return nullptr;
    auto copy = std::make_unique<QMimeData>();
    for (const QString& format : data->formats()) {
        if (format == qtImageFormat)
            continue;
        const QByteArray bytes = data->data(format);
        if (!bytes.isEmpty())
            copy->setData(format, bytes);
    }
    if (data->hasImage())
        copy->setImageData(data->imageData());
    if (copy->formats().isEmpty())
        return nullptr;
    return copy;
}

void QtClipboardPasteboard::restore(const QMimeData& data)
{
    auto copy = new QMimeData;
    for (const QString& format : data.formats()) {
        if (format != qtImageFormat)
            copy->setData(format, data.data(format));
    }
    if (data.hasImage())
        copy->setImageData(data.imageData());
    clipboard()->setMimeData(copy, QClipboard::Clipboard);
}
