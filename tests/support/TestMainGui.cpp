#include "TestExit.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery runs at build time, where no X server may be around:
    // listing the tests needs no QApplication.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    int status = 0;
    {
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    exitWithoutTeardown(status);
}
