// One QApplication for every test program, under the offscreen platform.
#include "core/shell/passwords.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Real Argon2id hashes at the library's least cost: tests hash hundreds of passwords.
    syt::SetPasswordHashCost(syt::HashCost::Minimal);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
