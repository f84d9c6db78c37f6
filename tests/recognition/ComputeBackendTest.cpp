// ggml's compute library for this processor, chosen at run time. The cases
// run in this order in a process of their own: the folders that load nothing
// come before the real one, whose backend stays registered.
#include "recognition/ComputeBackend.h"

#include <ggml-backend.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ComputeBackend, AFolderWithoutVariantsIsAGermanSentenceNamingIt)
{
    QTemporaryDir empty;
    const ComputeBackend::Status status = ComputeBackend::loadFrom(empty.path());
    EXPECT_FALSE(status.loaded);
    EXPECT_TRUE(status.variant.isEmpty());
    EXPECT_TRUE(status.problem.startsWith(QStringLiteral("Die Rechenbibliotheken für den Prozessor fehlen")))
        << status.problem.toStdString();
    EXPECT_TRUE(status.problem.contains(empty.path()));
    EXPECT_EQ(ComputeBackend::description(status), status.problem);
}

TEST(ComputeBackend, AVariantThatDoesNotLoadIsAGermanSentenceNotACrash)
{
    QTemporaryDir folder;
    QFile broken(folder.filePath(QStringLiteral("libggml-cpu-haswell.so")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library, cut off by a full disk");
    broken.close();
    const ComputeBackend::Status status = ComputeBackend::loadFrom(folder.path());
    EXPECT_FALSE(status.loaded);
    EXPECT_TRUE(status.problem.startsWith(QStringLiteral("Keine der Rechenbibliotheken in ")))
        << status.problem.toStdString();
    EXPECT_EQ(ggml_backend_dev_by_type(GGML_BACKEND_DEVICE_TYPE_CPU), nullptr);
}

TEST(ComputeBackend, TheBestVariantBesideGgmlIsLoadedOnce)
{
    const ComputeBackend::Status& status = ComputeBackend::ensureLoaded();
    ASSERT_TRUE(status.loaded) << status.problem.toStdString();
    EXPECT_EQ(status.folder, ComputeBackend::defaultFolder());
    EXPECT_TRUE(QFileInfo::exists(QDir(status.folder).filePath(QStringLiteral("libggml-cpu-%1.so").arg(status.variant))))
        << status.variant.toStdString();
    // The one with AMX is never among them (it crashes quantised Parakeet products).
    EXPECT_NE(status.variant, QStringLiteral("sapphirerapids"));
    EXPECT_NE(ggml_backend_dev_by_type(GGML_BACKEND_DEVICE_TYPE_CPU), nullptr);
    EXPECT_EQ(ComputeBackend::description(status),
              QStringLiteral("ggml CPU backend: %1 (%2)").arg(status.variant, status.folder));

    const std::size_t devices = ggml_backend_dev_count();
    EXPECT_EQ(&ComputeBackend::ensureLoaded(), &status);
    EXPECT_EQ(ggml_backend_dev_count(), devices);
}

} // namespace
