#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QImage;
class QWidget;

// Writes the pictures of the screens into one folder, each as <name>.png.
// Every screen folder contributes a group (see TALVINKO_SCREENS below) that
// builds its widgets in the states worth reviewing and saves each of them.
class ScreenRenderer {
public:
    explicit ScreenRenderer(QString outputDir);

    // Shows `widget` offscreen at its current size (or its size hint when it
    // has none yet), lets pending layout and paint events run and saves it.
    void save(QWidget& widget, const QString& name);
    // For looks that are painted into an image rather than shown.
    void save(const QImage& image, const QString& name);

    QStringList written() const { return m_written; }
    QStringList failures() const { return m_failures; }

private:
    QString m_outputDir;
    QStringList m_written;
    QStringList m_failures;
};

using ScreenGroup = std::function<void(ScreenRenderer&)>;

// Registers a group at start-up; the tool renders every registered group, or
// the ones named on its command line.
struct ScreenGroupRegistration {
    ScreenGroupRegistration(const char* name, ScreenGroup group);
};

struct NamedScreenGroup {
    QString name;
    ScreenGroup render;
};
const std::vector<NamedScreenGroup>& screenGroups();

// TALVINKO_SCREENS(Menu) { renderer.save(panel, "menu-idle"); ... }
#define TALVINKO_SCREENS(group)                                                                                        \
    static void renderScreens_##group(ScreenRenderer& renderer);                                                       \
    static const ScreenGroupRegistration registration_##group(#group, renderScreens_##group);                          \
    static void renderScreens_##group(ScreenRenderer& renderer)
