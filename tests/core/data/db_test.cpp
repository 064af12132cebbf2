#include "core/data/db.h"
#include "core/data/sqltokens.h"
#include "core/shell/newshop.h"
#include "core/util/numbers.h"
#include "support/fixtures.h"
#include "support/waits.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace syt;
using namespace syt::test;

TEST(Connect, FailuresAreRaised)
{
    QTemporaryDir dir;
    Db db(QStringLiteral("t-connect"));
    EXPECT_THROW(db.ConnectDatabase(QString()), DbError);
    EXPECT_THROW(db.ConnectDatabase(QStringLiteral("   ")), DbError);
    EXPECT_THROW(db.ConnectDatabase(dir.filePath(QStringLiteral("missing.db"))), DbError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.db"))));  // not created

    const QString junk = dir.filePath(QStringLiteral("junk.db"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_THROW(db.ConnectDatabase(junk), DbError);
    EXPECT_FALSE(db.connected());

    // An SQLite file of another program.
    const QString other = dir.filePath(QStringLiteral("other.db"));
    {
        Db o(QStringLiteral("t-other"));
        Db::CreateDatabase(other);
        o.ConnectDatabase(other);
        o.exec(QStringLiteral("drop table t_jbsz"));
    }
    EXPECT_THROW(db.ConnectDatabase(other), DbError);
}

TEST(Connect, PathWithBlanksAndSemicolon)
{
    QTemporaryDir dir;
    for (const char* name : {"my shop/data.db", "a;b/data.db"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QDir().mkpath(QFileInfo(path).path());
        CopyFreshShop(path);
        Db db(QStringLiteral("t-blank"));
        EXPECT_NO_THROW(db.ConnectDatabase(QStringLiteral("  ") + path + QStringLiteral(" ")));
        EXPECT_TRUE(db.connected());
        EXPECT_EQ(db.scalar(QStringLiteral("select BBH from t_jbsz")).toString(), QStringLiteral("235"));
    }
}

class DbTest : public ShopTest {};

TEST_F(DbTest, NamedParametersAndTypedAccess)
{
    db().exec(QStringLiteral("insert into t_log(czrq,userid,czzy) values(:d,:users,:t)"),
              {{QStringLiteral(":d"), QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7))},
               {QStringLiteral(":users"), 7},
               {QStringLiteral(":t"), QStringLiteral("[测试]")}});
    Query q(db(), QStringLiteral("select * from t_log where userid=:a and czzy=:b and czrq>=:a2"));
    q.bind(QStringLiteral(":a"), 7).bind(QStringLiteral(":b"), QStringLiteral("[测试]"));
    q.bind(QStringLiteral(":a2"), QDate(2026, 3, 1)).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str(QStringLiteral("CZRQ")), QStringLiteral("2026-03-01 09:05:07"));
    EXPECT_EQ(q.toInt(QStringLiteral("userid")), 7);
    EXPECT_TRUE(q.hasField(QStringLiteral("czzy")));
    EXPECT_FALSE(q.hasField(QStringLiteral("nope")));
    EXPECT_THROW(q.value(QStringLiteral("nope")), DbError);
    EXPECT_FALSE(q.next());

    // A repeated name binds every occurrence; a colon inside quotes is no parameter. (A
    // server types a parameter by its use: here it is told.)
    EXPECT_EQ(db().scalar(QStringLiteral("select (cast(:x as integer) + cast(:x as integer)) || ':y'"), {{QStringLiteral(":x"), 2}})
                  .toString(),
              QStringLiteral("4:y"));
}

TEST_F(DbTest, UnboundParameterAndBadSqlFail)
{
    Query q(db(), QStringLiteral("select * from t_log where userid=:a and czzy=:b"));
    q.bind(QStringLiteral(":a"), 1);
    EXPECT_THROW(q.exec(), DbError);
    EXPECT_THROW(q.bind(QStringLiteral(":zz"), 1), DbError);
    EXPECT_THROW(Query(db(), QStringLiteral("select nope from t_log")), DbError);
    EXPECT_THROW(db().exec(QStringLiteral("select * from no_such_table")), DbError);
}

TEST_F(DbTest, TransactionsCommitRollBackAndDoNotNest)
{
    {
        Transaction t(db());
        db().exec(QStringLiteral("insert into t_log(czzy) values('a')"));
        EXPECT_THROW(Transaction inner(db()), DbError);
        t.commit();
    }
    {
        Transaction t(db());
        db().exec(QStringLiteral("insert into t_log(czzy) values('b')"));
    }  // not committed
    try {
        Transaction t(db());
        db().exec(QStringLiteral("insert into t_log(czzy) values('c')"));
        db().exec(QStringLiteral("insert into no_such_table values(1)"));
        t.commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(czzy) from t_log")).toString(), QStringLiteral("a"));
    EXPECT_FALSE(db().inTransaction());
}

// A script runs its statements in order and stops at the first that fails, saying so (a
// server's driver would read the answer to the first statement alone).
TEST_F(DbTest, AScriptStopsAtItsFirstFailingStatementAndSaysSo)
{
    EXPECT_THROW(db().execScript(QStringLiteral("insert into t_log(czzy) values('a;1'); -- a note; with a semicolon\n"
                                                "insert into no_such_table values(1);"
                                                "insert into t_log(czzy) values('b')")),
                 DbError);
    EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(czzy) from t_log")).toString(), QStringLiteral("a;1"));
    db().execScript(QStringLiteral("insert into t_log(czzy) values('c'); ; insert into t_log(czzy) values('d');"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log")).toInt(), 3);
}

// A commit after a statement of its transaction failed claims no more than is kept: the
// file keeps the other statements, a server none, and says so.
TEST_F(DbTest, ACommitAfterAFailedStatementKeepsWhatItSays)
{
    Transaction t(db());
    db().exec(QStringLiteral("insert into t_log(czzy) values('a')"));
    EXPECT_THROW(db().exec(QStringLiteral("insert into no_such_table values(1)")), DbError);
    if (shop->onServer()) {
        EXPECT_THROW(t.commit(), DbError);
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log")).toInt(), 0);
    } else {
        t.commit();
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log")).toInt(), 1);
    }
    EXPECT_FALSE(db().inTransaction());
    Transaction again(db());
    db().exec(QStringLiteral("insert into t_log(czzy) values('b')"));
    again.commit();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log where czzy='b'")).toInt(), 1);
}

namespace {
// A shared step as the posting engine writes them: it needs its caller's transaction.
void logStep(Db& db, const QString& text)
{
    RequireTransaction(db, QStringLiteral("写日志"));
    db.exec(QStringLiteral("insert into t_log(czzy) values(:t)"), {{QStringLiteral(":t"), text}});
}
}  // namespace

TEST_F(DbTest, SharedStepsJoinTheOwnersTransactionOnly)
{
    // On its own a step refuses before writing.
    EXPECT_THROW(logStep(db(), QStringLiteral("alone")), DbError);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log")).toInt(), 0);

    // A failure in the second step of a posting rolls back the first as well.
    try {
        Transaction t(db());
        logStep(db(), QStringLiteral("first"));
        logStep(db(), QStringLiteral("second"));
        db().exec(QStringLiteral("insert into no_such_table values(1)"));
        t.commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log")).toInt(), 0);
    EXPECT_FALSE(db().inTransaction());

    // Committed by its owner, every step stands.
    {
        Transaction t(db());
        logStep(db(), QStringLiteral("first"));
        logStep(db(), QStringLiteral("second"));
        t.commit();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(czzy) from t_log")).toString(), QStringLiteral("first,second"));
}

TEST_F(DbTest, ImmediateTransactionLocksOutOtherWriters)
{
    Db other(QStringLiteral("t-other-writer"));
    other.ConnectDatabase(shop->dbPath());
    other.setLockWait(test::kShortLockWaitMs);
    Transaction t(db());
    db().exec(QStringLiteral("update t_jbsz set BBH=BBH"));
    // Busy, in the transaction's start and in a plain write alike, says so in words (a
    // server locks a plain write out of the rows the transaction wrote, a file out of all).
    EXPECT_THROW(Transaction t2(other), DbBusy);
    try {
        other.exec(QStringLiteral("update t_jbsz set BBH=BBH"));
        ADD_FAILURE() << "a write past the lock";
    } catch (const DbBusy& e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据库正被另一个程序使用，请稍后再试"));
    }
    t.commit();
    Transaction t3(other);
    t3.commit();
}

// The statements the connection keeps prepared stay prepared across a transaction and a
// script of its own: nothing between two postings makes SQLite prepare them anew (an
// authorizer set for a BEGIN IMMEDIATE expired them all, and every posting paid for its
// statements' parsing again).
class KeptStatementsTest : public FileShopTest {
protected:
    // How often SQLite prepared the connection's statements anew, all together.
    int reprepared()
    {
        int n = 0;
        for (sqlite3_stmt* st = sqlite3_next_stmt(db().raw(), nullptr); st; st = sqlite3_next_stmt(db().raw(), st))
            n += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
        return n;
    }
};

TEST_F(KeptStatementsTest, TransactionsAndScriptsLeaveThemPrepared)
{
    const QString read = QStringLiteral("select count(*) from t_log where czzy=:z");
    const QString write = QStringLiteral("insert into t_log(czzy) values(:z)");
    const struct {
        const char* what;
        std::function<void(Db&)> run;
    } cases[] = {
        {"a transaction", [&](Db& d) {
             Transaction t(d);
             d.exec(write, {{QStringLiteral(":z"), QStringLiteral("t")}});
             t.commit();
         }},
        {"a transaction rolled back", [&](Db& d) {
             Transaction t(d);
             d.exec(write, {{QStringLiteral(":z"), QStringLiteral("r")}});
         }},
        {"a script of its own transaction",
         [](Db& d) { d.execScript(QStringLiteral("BEGIN IMMEDIATE; insert into t_log(czzy) values('s'); COMMIT")); }},
        {"a script that begins after a comment",
         [](Db& d) { d.execScript(QStringLiteral("/* a note */ -- and another\n begin exclusive; end")); }},
        {"a script with a savepoint",
         [](Db& d) { d.execScript(QStringLiteral("savepoint a; insert into t_log(czzy) values('p'); release a")); }},
        {"a script that reads", [](Db& d) { d.execScript(QStringLiteral("select 1; select 2")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().scalar(read, {{QStringLiteral(":z"), QStringLiteral("t")}});
        db().exec(write, {{QStringLiteral(":z"), QStringLiteral("w")}});
        const int before = reprepared();
        c.run(db());
        db().scalar(read, {{QStringLiteral(":z"), QStringLiteral("t")}});
        db().exec(write, {{QStringLiteral(":z"), QStringLiteral("w")}});
        EXPECT_EQ(reprepared(), before);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(czzy, '') from t_log where czzy<>'w'")).toString(), QStringLiteral("tsp"));
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(DbTest, AReadSnapshotSeesTheDatabaseAsAtItsFirstRead)
{
    Db other(QStringLiteral("t-snapshot-writer"));
    other.ConnectDatabase(shop->dbPath());
    other.setLockWait(test::kShortLockWaitMs);
    const QString count = QStringLiteral("select count(*) from t_log");
    auto log = [](Db& d, const char* what) {
        d.exec(QStringLiteral("insert into t_log(czzy) values(:z)"), {{QStringLiteral(":z"), QString::fromUtf8(what)}});
    };
    log(db(), "before");
    {
        ReadSnapshot view(db());
        EXPECT_EQ(db().scalar(count).toInt(), 1);
        // Another program writes, without waiting for the view to end.
        {
            Transaction t(other);
            log(other, "meanwhile");
            t.commit();
        }
        EXPECT_EQ(db().scalar(count).toInt(), 1);
        EXPECT_EQ(other.scalar(count).toInt(), 2);
        EXPECT_THROW(Transaction nested(db()), DbError);
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(db().scalar(count).toInt(), 2);
    // A writer of its own again.
    Transaction t(db());
    log(db(), "after");
    t.commit();
    EXPECT_EQ(other.scalar(count).toInt(), 3);
}

// shown(v, n) in SQL rounds a figure as a grid shows it, on either engine: halves away from
// zero on its decimal digits, -487.645 to -487.65, where the double lies a hair below the half.
// Money to the cent is the same rule (Cents, Money::Shown): one rule on every money path.
TEST_F(DbTest, ShownRoundsAsTheGridsShow)
{
    const struct {
        double v;
        int decimals;
        qint64 units;
    } cases[] = {
        {-487.645, 2, -48765}, {482.38, 2, 48238},  {2.675, 2, 268},       {1.005, 2, 101},
        {0.335, 2, 34},        {-0.125, 2, -13},    {0.004, 2, 0},          {-0.005, 2, -1},
        {123456789.125, 2, 12345678913},            {9999999999.995, 2, 1000000000000},
        {0.5, 0, 1},           {-2.5, 0, -3},       {3.3333335, 6, 3333334}, {-1.0000005, 6, -1000001},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(db().scalar(QStringLiteral("select shown(cast(:v as real), :n)"), {{QStringLiteral(":v"), c.v}, {QStringLiteral(":n"), c.decimals}})
                      .toLongLong(),
                  c.units)
            << c.v << " to " << c.decimals;
        if (c.decimals == 2) {
            EXPECT_EQ(Cents(c.v), c.units) << c.v;
            EXPECT_EQ(Money::Shown(c.v).cents(), c.units) << c.v;
        }
    }
    EXPECT_TRUE(db().scalar(QStringLiteral("select shown(cast(null as real), 2)")).isNull());
    // A column's sum as a "0.00" list of its rows shows them.
    EXPECT_EQ(db().scalar(QStringLiteral("select sum(shown(v, 2)) from (select cast(1.005 as real) as v union all select 1.005 "
                                         "union all select -487.645 union all select 482.38) s"))
                  .toLongLong(),
              202 - 527);
}

// What a statement begins with is read as its tokens are (core/data/sqltokens.h), whatever
// blanks, comments and brackets come before its first word.
TEST(StatementWord, TheFirstWordWhateverComesBefore)
{
    const struct {
        const char* sql;
        const char* word;
    } cases[] = {
        {"select 1", "select"},
        {"  SELECT 1", "select"},
        {"-- a note\n  insert into t values(1)", "insert"},
        {"/* a note */ update t set a=1", "update"},
        {"/* one */ -- two\n /* three\n */ delete from t", "delete"},
        {"((select 1) union (select 2))", "select"},
        {"/* ( */ ( /* ) */ with a as (select 1) select * from a", "with"},
        {"\"select\" from t", ""},
        {"'select'", ""},
        {"; select 1", ""},
        {"", ""},
        {"   -- only a note", ""},
        {"/* never closed select 1", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatementWord(QString::fromUtf8(c.sql)).toStdString(), c.word) << c.sql;
}

// A statement that begins with a comment runs as its first word says, on either engine: a
// server prepares a select or a write and runs a create or a drop as it is.
TEST_F(DbTest, AStatementBeginningWithACommentRunsAsItsWordSays)
{
    db().exec(QStringLiteral("/* 说明 */ create table t_note(a integer)"));
    db().exec(QStringLiteral("-- 说明\n insert into t_note(a) values(:a)"), {{QStringLiteral(":a"), 7}});
    EXPECT_EQ(db().scalar(QStringLiteral("/* 说明 */ select sum(a) from t_note")).toInt(), 7);
    db().exec(QStringLiteral("/* 说明 */ drop table t_note"));
    EXPECT_FALSE(db().hasTable(QStringLiteral("t_note")));
}

TEST_F(DbTest, TableAndColumnLists)
{
    // Tables alone, and the views apart: a caller that copies, counts or reads every table's
    // rows takes no view for one.
    const QStringList tables = db().tableNames(), views = db().viewNames();
    EXPECT_TRUE(tables.contains(QStringLiteral("t_goods_info")));
    EXPECT_FALSE(tables.contains(QStringLiteral("t_detail")));
    EXPECT_FALSE(tables.contains(QStringLiteral("sqlite_sequence")));
    EXPECT_TRUE(views.contains(QStringLiteral("t_detail")));
    EXPECT_FALSE(views.contains(QStringLiteral("t_goods_info")));
    for (const QString& t : tables)
        EXPECT_FALSE(db().isView(t)) << t.toStdString();
    for (const QString& v : views)
        EXPECT_TRUE(db().isView(v)) << v.toStdString();
    EXPECT_TRUE(db().hasTable(QStringLiteral("T_RC")));
    EXPECT_TRUE(db().hasTable(QStringLiteral("t_detail")));  // a view stands where it is read as a table
    EXPECT_FALSE(db().hasTable(QStringLiteral("no_such")));
    const QStringList cols = db().columnNames(QStringLiteral("t_buy_tj"));
    // As declared on a file; a server keeps names in lower case (SQL ignores their case).
    EXPECT_EQ(cols.first().toLower(), QStringLiteral("id"));
    EXPECT_TRUE(cols.contains(QStringLiteral("dh")));
    EXPECT_TRUE(db().hasColumn(QStringLiteral("t_jbsz"), QStringLiteral("bbh")));
    EXPECT_TRUE(db().columnNames(QStringLiteral("no_such")).isEmpty());
}
