#include "ScreenRenderer.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <vector>

namespace {

std::vector<NamedScreenGroup>& registry()
{
    static std::vector<NamedScreenGroup> groups;
    return groups;
}

} // namespace

ScreenGroupRegistration::ScreenGroupRegistration(const char* name, ScreenGroup group)
{
    registry().push_back({QString::fromLatin1(name), std::move(group)});
}

const std::vector<NamedScreenGroup>& screenGroups() { return registry(); }

ScreenRenderer::ScreenRenderer(QString outputDir)
    : m_outputDir(std::move(outputDir))
{
    QDir().mkpath(m_outputDir);
}

void ScreenRenderer::save(QWidget& widget, const QString& name)
{
    if (widget.size().isEmpty() || !widget.testAttribute(Qt::WA_Resized))
        widget.resize(widget.sizeHint().expandedTo(widget.minimumSizeHint()));
    widget.show();
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    save(widget.grab().toImage(), name);
}

void ScreenRenderer::save(const QImage& image, const QString& name)
{
    const QString path = QDir(m_outputDir).filePath(name + QStringLiteral(".png"));
    if (image.isNull() || !image.save(path))
        m_failures << name;
    else
        m_written << path;
}
