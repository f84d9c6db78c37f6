// Renders every screen look to PNG files offscreen, so that the windows can be
// reviewed without a desktop:
//   talvinko_render_screens OUTPUT_DIR [GROUP ...]
#include "ScreenRenderer.h"
#include "TestExit.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int status = 0;
    {
        QApplication app(argc, argv);
        QTextStream out(stdout);
        QStringList args = app.arguments().mid(1);
        if (args.isEmpty()) {
            out << "usage: talvinko_render_screens OUTPUT_DIR [GROUP ...]\n";
            return 2;
        }
        ScreenRenderer renderer(args.takeFirst());
        for (const NamedScreenGroup& group : screenGroups()) {
            if (!args.isEmpty() && !args.contains(group.name))
                continue;
            const auto before = renderer.written().size();
            group.render(renderer);
            out << group.name << ": " << (renderer.written().size() - before) << " pictures\n";
        }
        for (const QString& path : renderer.written())
            out << "  " << path << '\n';
        for (const QString& name : renderer.failures())
            out << "FAILED " << name << '\n';
        status = renderer.failures().isEmpty() ? 0 : 1;
    }
    exitWithoutTeardown(status);
}
