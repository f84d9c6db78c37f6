// Child process of the crash-safety test: adds corrections one after another
// and prints the number of each one after it has been committed, until killed.
#include "learning/CorrectionStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString prefix = app.arguments().value(1);
    auto store = CorrectionStore::open();
    if (!store)
        return 2;
    for (int i = 0;; ++i) {
        if (!store->addCorrection(prefix + QString::number(i), QStringLiteral("fixed"), QStringLiteral("ctx")))
            return 3;
        // Every third pair is seen twice, so updates are interrupted as well.
        if (i % 3 == 0 && !store->addCorrection(prefix + QString::number(i), QStringLiteral("fixed")))
            return 3;
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}
