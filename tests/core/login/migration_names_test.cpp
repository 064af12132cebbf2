// A named migration's name is written once (core/data/migrationnames.h): the login's steps,
// the applied steps of a new server database and the table of docs/login-and-migrations.md
// all name the same steps in the same order. The login's tests keep their own written-down
// lists where they pin what a login runs.
#include "core/data/migrationnames.h"
#include "core/login/login.h"
#include "core/login/migrations.h"
#include "support/fixtures.h"
#include "support/pg_server.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

QStringList namesOf(const QVector<Migration>& steps)
{
    QStringList out;
    for (const Migration& m : steps)
        out << m.name;
    return out;
}

}  // namespace

TEST(MigrationNames, TheStepsTheDocsAndTheListAgree)
{
    EXPECT_EQ(namesOf(Migrations(1, QDateTime(QDate(2025, 3, 10), QTime(9, 0)))), migration::AllNames());

    // The first column of the steps' table, below "| name | what it does |".
    QFile doc(QStringLiteral(SYT_SOURCE_DIR "/docs/login-and-migrations.md"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(doc.readAll());
    const qsizetype table = text.indexOf(QStringLiteral("| name | what it does |"));
    ASSERT_GE(table, 0);
    QStringList documented;
    static const QRegularExpression row(QStringLiteral("^\\| ([a-z0-9-]+) \\|"));
    for (const QString& line : text.mid(table).split(u'\n').mid(2)) {
        if (!line.startsWith(u'|'))
            break;
        const QRegularExpressionMatch m = row.match(line);
        EXPECT_TRUE(m.hasMatch()) << line.toStdString();
        documented << m.captured(1);
    }
    EXPECT_EQ(documented, migration::AllNames());
}

// A new database of either engine ends its first login with every step applied, once: a
// server's has them from its making and runs none; a file's first login runs them all.
class NewShopMigrationsTest : public FileAndServerTest {};

TEST_F(NewShopMigrationsTest, EveryStepAppliedAfterTheFirstLogin)
{
    const QString sql = QStringLiteral("select name from t_migration order by name");
    QStringList all = migration::AllNames();
    all.sort();
    EXPECT_EQ(FirstColumn(m_pg, sql), all);
    EXPECT_EQ(FirstColumn(m_file, sql), QStringList());

    const QString file = m_file.path();
    const QString server = PgServer::instance().address(m_server);
    m_file.close();
    m_pg.close();
    for (const auto& [address, ran] : {std::pair{file, migration::AllNames()}, std::pair{server, QStringList()}}) {
        SCOPED_TRACE(address.toStdString());
        const LoginOutcome login = RunLoginSequence(Db::main(), address, QStringLiteral("001"), QStringLiteral("666"));
        ASSERT_EQ(login.status, LoginStatus::LoggedIn) << login.error.toStdString();
        EXPECT_EQ(login.migrationsApplied, ran);
        EXPECT_EQ(FirstColumn(Db::main(), sql), all);
        Db::main().close();
    }
}
