// A file marked as moved onto a server takes no write, in a transaction or outside one,
// whichever program marked it and whenever: this program's own connection that marked it, or
// another program's while this one had the file open and had written to it. Reads go on,
// and the deliberate way back writes. The shop is a file on both passes: the mark is a
// file's.
#include "core/data/db.h"
#include "core/data/movedmark.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

const MovedMark kMark{ServerAddress{QStringLiteral("192.168.1.10"), 5432, QStringLiteral("shiyuntong"), QStringLiteral("shop")},
                      QStringLiteral("2025-03-02 09:30:15")};
const char* const kRefused = "此数据文件已于 2025-03-02 09:30:15 迁移到服务器 192.168.1.10:5432/shiyuntong，本次没有保存：请重新登录，改用该服务器";

void mark(Db& db)
{
    Transaction t(db);
    MarkFileMoved(db, kMark);
    t.commit();
}

void unmark(Db& db)
{
    Transaction t(db, Transaction::OnMovedFile::Write);
    UnmarkFileMoved(db);
    t.commit();
}

class MovedFileTest : public FileShopTest {
protected:
    int logRows() { return db().scalar(QStringLiteral("select count(*) from t_log")).toInt(); }
    void write(const char* what)
    {
        db().exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2025-03-02 10:00:00', 1, :w)"),
                  {{QStringLiteral(":w"), QString::fromUtf8(what)}});
    }
    // Every way of writing is refused in words, and nothing was written.
    void expectRefused(const char* when)
    {
        SCOPED_TRACE(when);
        const int before = logRows();
        const std::function<void()> writes[] = {
            [&] { write("outside a transaction"); },
            [&] { db().execScript(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2025-03-02 10:00:00', 1, 'a script')")); },
            [&] {
                Transaction t(db());
                write("inside one");
                t.commit();
            },
        };
        for (const auto& w : writes) {
            try {
                w();
                ADD_FAILURE() << "written";
            } catch (const MovedFileRefusal& e) {
                EXPECT_EQ(e.message().toStdString(), kRefused);
            }
            EXPECT_FALSE(db().inTransaction());
        }
        EXPECT_EQ(logRows(), before);
    }
};

}  // namespace

TEST_F(MovedFileTest, TakesNoWriteWhoeverMarkedItAndTheWayBackWrites)
{
    Db other(QStringLiteral("t-other-program"));
    other.ConnectDatabase(shop->dbPath());
    write("before the move");

    // Marked by this program's own connection (as the move marks the file it copied).
    mark(db());
    expectRefused("marked here");
    ASSERT_TRUE(MovedFileMark(db()));
    // The connection's own temporary tables are no write of the file.
    db().execScript(QStringLiteral("create temp table if not exists t_scratch(n integer); insert into temp.t_scratch(n) values(1)"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from temp.t_scratch")).toInt(), 1);

    // Taken back by another program: this one writes again.
    unmark(other);
    write("taken back elsewhere");

    // Marked by another program while this one has the file open, after it wrote.
    mark(other);
    expectRefused("marked elsewhere");

    // Taken back here on purpose: the only write a marked file takes.
    unmark(db());
    write("taken back here");
    EXPECT_FALSE(MovedFileMark(other));
    EXPECT_EQ(logRows(), 3);
}
