// What a failure tells the user (one line of Chinese, never a statement) and the whole error
// appended to the log beside the database file.
#include "core/data/db.h"
#include "core/data/failurelog.h"
#include "support/fixtures.h"
#include "support/failing_writes.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

using namespace syt;
using namespace syt::test;

namespace {

// The failure of a statement, as thrown.
DbError Failure(const std::function<void()>& statement)
{
    try {
        statement();
    } catch (const DbError& e) {
        return e;
    }
    ADD_FAILURE() << "the statement did not fail";
    return DbError(QString());
}

QString ReadLog(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

class FailureLogTest : public ShopTest {};

TEST_F(FailureLogTest, ReasonsAreOneLineOfChinese)
{
    const bool server = shop->onServer();
    // A file that may not grow: the disk is full (a server's full disk fails the write with
    // its code for it).
    DbError full{QString()};
    if (server) {
        FailWrites(db(), QStringLiteral("disk_full"), QStringLiteral("insert"), QStringLiteral("t_log"), QString(),
                   QStringLiteral("53100"));
        full = Failure([&] { db().exec(QStringLiteral("insert into t_log(czzy) values('x')")); });
        StopFailingWrites(db(), QStringLiteral("disk_full"), QStringLiteral("t_log"));
    } else {
        db().exec(QStringLiteral("create table big(x blob)"));
        db().execScript(QStringLiteral("pragma max_page_count=") + db().scalar(QStringLiteral("pragma page_count")).toString());
        full = Failure([&] { db().exec(QStringLiteral("insert into big values(zeroblob(1000000))")); });
        db().execScript(QStringLiteral("pragma max_page_count=1073741823"));
    }
    // A key that exists already, a trigger's refusal: the database refused the data.
    const DbError key = Failure([&] { db().exec(QStringLiteral("insert into t_user_info(userid,name) values(1,'重复')")); });
    FailWrites(db(), QStringLiteral("kept"), QStringLiteral("delete"), QStringLiteral("t_user_info"));
    const DbError refused = Failure([&] { db().exec(QStringLiteral("delete from t_user_info")); });
    StopFailingWrites(db(), QStringLiteral("kept"), QStringLiteral("t_user_info"));
    // A key counter at its end (a copy's, crafted): SQLite calls it a full disk.
    db().execScript(server ? QStringLiteral("select setval('t_log_id_seq', 9223372036854775807)")
                           : QStringLiteral("delete from sqlite_sequence where name='t_log';"
                                            "insert into sqlite_sequence(name, seq) values('t_log', 9223372036854775807)"));
    const DbError spent = Failure([&] { db().exec(QStringLiteral("insert into t_log(czzy) values('x')")); });
    db().execScript(server ? QStringLiteral("select setval('t_log_id_seq', 1000)")
                           : QStringLiteral("update sqlite_sequence set seq=1000 where name='t_log'"));
    // A connection that may only read.
    db().execScript(server ? QStringLiteral("set default_transaction_read_only = on") : QStringLiteral("pragma query_only=1"));
    const DbError readOnly = Failure([&] { db().exec(QStringLiteral("delete from t_log")); });
    db().execScript(server ? QStringLiteral("set default_transaction_read_only = off") : QStringLiteral("pragma query_only=0"));

    const struct {
        const std::exception* e;
        const char* reason;
    } cases[] = {
        {&full, "磁盘空间已满，数据库文件不能再写入"},
        {&spent, "数据表 t_log 的编号已用到尽头，不能再新增记录；请联系维护人员修复"},
        {&key, "数据库拒绝了不合规则的数据"},
        {&refused, "数据库拒绝了不合规则的数据"},
        // A server's words are not a file's.
        {&readOnly, server ? "数据库为只读，服务器不接受写入：请服务器管理员处理，恢复后再试" : "数据库文件是只读的，不能写入"},
    };
    for (const auto& c : cases) {
        // The thrown text names the statement; the reason never does.
        EXPECT_TRUE(ErrorText(*c.e).contains(QStringLiteral("\n"))) << ErrorText(*c.e).toStdString();
        EXPECT_EQ(FailureReason(*c.e), QString::fromUtf8(c.reason)) << ErrorText(*c.e).toStdString();
    }
    EXPECT_EQ(FailureReason(DbBusy()), QStringLiteral("数据库正被另一个程序使用，请稍后再试"));
    // The program's own errors are written for the user; anything else failed inside it.
    EXPECT_EQ(FailureReason(Error(QStringLiteral("这张票据已经结清或已被删除"))), QStringLiteral("这张票据已经结清或已被删除"));
    EXPECT_EQ(FailureReason(std::runtime_error("vector::_M_realloc_insert")), QStringLiteral("程序内部出错"));
    // A statement the program got wrong names the statement too: the box does not.
    const DbError unbound = Failure([&] {
        Query q(db(), QStringLiteral("select * from t_log where ID=:a"));
        q.exec();
    });
    EXPECT_TRUE(ErrorText(unbound).contains(QStringLiteral("select * from t_log"))) << ErrorText(unbound).toStdString();
    EXPECT_EQ(FailureReason(unbound), QStringLiteral("数据库出错"));
    // A database error in the program's own words is shown as it is.
    EXPECT_EQ(FailureReason(DbError(QStringLiteral("数据库文件不存在: /srv/店/data.db"))),
              QStringLiteral("数据库文件不存在: /srv/店/data.db"));
}

TEST_F(FailureLogTest, TheWholeErrorIsAppendedBesideTheDatabase)
{
    // Beside the file; a server's database has no folder here: the program folder, by its name.
    const QString log = shop->onServer()
                            ? shop->dir() + ServerAddress::parse(shop->dbPath())->database + QStringLiteral(".error.log")
                            : shop->dbPath() + QStringLiteral(".error.log");
    EXPECT_EQ(FailureLogPath(shop->dbPath()), log);
    EXPECT_FALSE(QFile::exists(log));
    const DbError key = Failure([&] { db().exec(QStringLiteral("insert into t_user_info(userid,name) values(1,'重复')")); });
    LogFailure(QStringLiteral("库存盘点失败"), key);
    LogFailure(QStringLiteral("入库失败"), Error(QStringLiteral("这张票据已经结清或已被删除")));
    const QString text = ReadLog(log);
    // With the database's own code of the failure.
    EXPECT_TRUE(text.contains(shop->onServer() ? QStringLiteral("库存盘点失败  [PostgreSQL 23505]")
                                               : QStringLiteral("库存盘点失败  [SQLite 1555]")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("insert into t_user_info(userid,name) values(1,'重复')"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("入库失败\n    这张票据已经结清或已被删除\n"))) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("库存盘点失败")), text.indexOf(QStringLiteral("入库失败")));
    // The database is as it was and still answers.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_user_info where name='重复'")).toInt(), 0);
}

// A server's connection that went away is said as such whatever told it: the program's own
// finding with what it cut, the server's code, or libpq's words, which carry no code.
TEST(FailureReasonTest, ALostServerIsSaidWhateverToldIt)
{
    const char* const away = "与数据库服务器的连接已断开，请检查网络和数据库服务器，恢复后再试";
    using E = std::shared_ptr<const DbError>;
    const struct {
        E e;
        const char* reason;
    } cases[] = {
        {std::make_shared<DbLost>(DbLost::Cut::Transaction, QStringLiteral("x")),
         "与数据库服务器的连接已断开，本次操作没有保存任何内容，连接恢复后请再做一次"},
        {std::make_shared<DbLost>(DbLost::Cut::Commit, QStringLiteral("x")),
         "与数据库服务器的连接在保存时断开，不能确定是否已保存，连接恢复后请先查看再决定是否重做"},
        {std::make_shared<DbLost>(DbLost::Cut::Nothing, QStringLiteral("x")), away},
        {std::make_shared<DbError>(QStringLiteral("server closed the connection unexpectedly\n\tThis probably means the server "
                                                  "terminated abnormally\n\tbefore or while processing the request.\nselect 1"),
                                   SQLITE_ERROR),
         away},
        {std::make_shared<DbError>(QStringLiteral("no connection to the server\n\nselect 1"), SQLITE_ERROR), away},
        {std::make_shared<DbError>(QStringLiteral("FATAL:  terminating connection due to idle-in-transaction timeout"), SQLITE_ERROR,
                                   QStringLiteral("25P03")),
         away},
        {std::make_shared<DbError>(QStringLiteral("FATAL:  terminating connection due to administrator command"), SQLITE_ERROR,
                                   QStringLiteral("57P01")),
         away},
        {std::make_shared<DbError>(QStringLiteral("could not connect to server"), SQLITE_ERROR, QStringLiteral("08006")), away},
        // Not a lost connection: the statement's own fault.
        {std::make_shared<DbError>(QStringLiteral("syntax error at or near \"form\""), SQLITE_ERROR, QStringLiteral("42601")),
         "数据库出错"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FailureReason(*c.e), QString::fromUtf8(c.reason)) << ErrorText(*c.e).toStdString();
}
