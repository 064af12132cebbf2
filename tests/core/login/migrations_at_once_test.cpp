// The named migrations run once per database, however many programs log in on it at once:
// each step's transaction reads t_migration again under the write lock (a file's, or the
// server's lock that serialises writing transactions), so a second program finds the step
// applied. A new server database is made current, with every step marked applied.
#include "core/login/migrations.h"
#include "support/fixtures.h"
#include "support/waits.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace syt;
using namespace syt::test;

namespace {

const QDateTime kNow(QDate(2026, 3, 1), QTime(8, 0));

class MigrationsAtOnceTest : public ShopTest {};

}  // namespace

// A new shop needs none of this build's steps: a server's database has them marked applied
// when it is made; a file's first login runs them, and they find nothing to mend.
TEST_F(MigrationsAtOnceTest, ANewShopNeedsNoneOfTheSteps)
{
    const QVector<Migration> steps = Migrations(1, kNow);
    const MigrationRun run = RunMigrations(db(), 1, kNow);
    EXPECT_EQ(run.failed.toStdString(), "");
    EXPECT_EQ(run.notes.join(u'\n').toStdString(), "");
    for (const Migration& m : steps)
        EXPECT_TRUE(MigrationApplied(db(), m.name)) << m.name.toStdString();
    EXPECT_EQ(run.applied.size(), shop->onServer() ? 0 : steps.size());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_migration")).toInt(), steps.size());
}

// Two programs (two workstations) log in on one shop at the same moment and run the same
// steps: each step runs in one of them only, a sliced step's slices add up to one run, and
// between them every step is applied once.
TEST_F(MigrationsAtOnceTest, TwoProgramsLoggingInAtOnceRunEachStepOnce)
{
    db().execScript(QStringLiteral("create table test_runs(step varchar(20), workstation varchar(20));"
                                   "create table test_slices(n integer)"));
    std::atomic<int> runs[4] = {0, 0, 0, 0};
    std::atomic<int> slices = 0;
    // Each program says when a step is due (before the step takes the lock), and a program
    // inside a step goes on only once the other is due one too: the other then waits for
    // the lock meanwhile, or finds the step applied when it gets it.
    std::atomic<bool> due[2] = {false, false};
    const auto programOf = [](Db& d) { return d.workstation().endsWith(u'1') ? 1 : 0; };
    const auto isDue = [&due, programOf](Db& d) { due[programOf(d)] = true; };
    const auto holdTheLock = [&due, programOf](Db& d) {
        const int n = programOf(d);
        due[n] = false;
        EXPECT_TRUE(WaitUntil([&due, n] { return due[1 - n].load(); })) << "the other program never came to a step";
    };
    QVector<Migration> steps;
    for (int i = 0; i < 4; ++i) {
        steps.append({QStringLiteral("test-step-%1").arg(i),
                      [&runs, i, holdTheLock](Db& d) {
                          ++runs[i];
                          d.exec(QStringLiteral("insert into test_runs(step, workstation) values(:s, :w)"),
                                 {{QStringLiteral(":s"), QString::number(i)}, {QStringLiteral(":w"), d.workstation()}});
                          holdTheLock(d);
                          return MigrationNote();
                      },
                      QString(), {}, isDue});
    }
    // Three slices, each its own transaction; the next goes on from the rows the last left.
    steps.append({QStringLiteral("test-sliced"), {}, QStringLiteral("分段"),
                  [&slices, holdTheLock](Db& d) {
                      ++slices;
                      d.exec(QStringLiteral("insert into test_slices(n) select count(*) + 1 from test_slices"));
                      holdTheLock(d);
                      const int done = d.scalar(QStringLiteral("select count(*) from test_slices")).toInt();
                      return MigrationSlice{done >= 3, done * 100 / 3, {}};
                  },
                  isDue});

    MigrationRun results[2];
    std::latch ready(2);
    const QString path = shop->dbPath();
    const auto program = [&](int n) {
        Db d(QStringLiteral("migrations-at-once-%1").arg(n));
        d.ConnectDatabase(path);
        d.setWorkstation(QStringLiteral("收银台%1").arg(n));
        ready.arrive_and_wait();
        results[n] = RunMigrations(d, 1, kNow, steps);
        d.close();
    };
    std::thread first(program, 0), second(program, 1);
    first.join();
    second.join();

    for (const MigrationRun& r : results)
        EXPECT_EQ(r.failed.toStdString(), "");
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].load(), 1);
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from test_runs where step=:s"), {{QStringLiteral(":s"), QString::number(i)}})
                      .toInt(),
                  1);
    }
    EXPECT_EQ(slices.load(), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from test_slices")).toInt(), 3);
    // Each step applied by one program or the other, and recorded once.
    QStringList applied = results[0].applied + results[1].applied;
    applied.sort();
    QStringList names;
    for (const Migration& m : steps)
        names << m.name;
    names.sort();
    EXPECT_EQ(applied.join(u' ').toStdString(), names.join(u' ').toStdString());
    for (const QString& name : names)
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_migration where name=:n"), {{QStringLiteral(":n"), name}}).toInt(), 1)
            << name.toStdString();
}
