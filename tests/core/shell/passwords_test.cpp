/*
 * Password hashing is checked here: an argon2id hash made at the Interactive cost, set through a
 * scoped hook, uses 64 MiB (m=65536 KiB). A cheap default hash lacks that figure, yet both verify
 * "666" and reject "667". Salting makes two hashes of one password differ.
 */
#include "core/shell/passwords.h"
#include "core/util/scopedhook.h"

#include <gtest/gtest.h>

using namespace syt;

TEST(PasswordHashTest, TheProgramHashesAtInteractiveCostAndVerifiesAnyCost)
{
    QString cheap = HashPassword(QStringLiteral("666"));  // the test programs' least cost
    QString program;
    {
        ScopedHook cost(&SetPasswordHashCost, HashCost::Interactive);
        program = HashPassword(QStringLiteral("666"));
    }
    EXPECT_TRUE(program.startsWith(QStringLiteral("$argon2id$"))) << program.toStdString();
    EXPECT_TRUE(program.contains(QStringLiteral("m=65536"))) << program.toStdString();
    EXPECT_FALSE(cheap.contains(QStringLiteral("m=65536")));
    for (const QString& h : {cheap, program}) {
        EXPECT_TRUE(VerifyPassword(h, QStringLiteral("666")));
        EXPECT_FALSE(VerifyPassword(h, QStringLiteral("667")));
    }
    EXPECT_NE(HashPassword(QStringLiteral("666")), cheap);  // salted
}
