// Core tests need no widgets: the SQL driver plug-in asks only for a core application.
#include "core/shell/passwords.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Real Argon2id hashes at the library's least cost: tests hash hundreds of passwords.
    syt::SetPasswordHashCost(syt::HashCost::Minimal);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
