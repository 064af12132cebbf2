// Which other programs have a shop open: each marks it while its connection is open, and
// the mark goes with the program however it ends.
#include "core/data/db.h"
#include "core/data/dbfiles.h"
#include "core/data/openmarks.h"
#include "support/fixtures.h"
#include "support/shop_holder.h"
#include "support/waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace syt;

namespace {

// The marks are files beside the database file: a file shop on every run.
class OpenMarksTest : public test::FileShopTest {
protected:
    // Whether this process holds a lock on the file through a descriptor of its own, as the
    // system lists the locks of each descriptor.
    static bool lockedHere(const QString& path)
    {
        const QString file = QFileInfo(path).canonicalFilePath();
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (QFileInfo(fds.filePath(fd)).symLinkTarget() != file)
                continue;
            QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
            if (info.open(QIODevice::ReadOnly) && info.readAll().contains("\nlock:"))
                return true;
        }
        return false;
    }
};

}  // namespace

TEST_F(OpenMarksTest, CountsTheOtherProgramsThatHaveTheShopOpen)
{
    const QString path = shop->dbPath();
    const QString mark = OpenMarkPath(path);
    EXPECT_EQ(mark, path + QStringLiteral(".open"));
    // This program is marked, and not counted among the others.
    EXPECT_TRUE(lockedHere(mark));
    EXPECT_EQ(OtherProgramsUsing(path), 0);

    std::unique_ptr<QProcess> first = test::StartShopHolder(path);
    std::unique_ptr<QProcess> second = test::StartShopHolder(path);
    EXPECT_EQ(OtherProgramsUsing(path), 2);
    // Another spelling of the same file.
    EXPECT_EQ(OtherProgramsUsing(shop->dir() + QStringLiteral("./data.db")), 2);
    // Counting leaves this program's own mark in place.
    EXPECT_TRUE(lockedHere(mark));

    test::StopShopHolder(*first);
    EXPECT_EQ(OtherProgramsUsing(path), 1);
    second->kill();
    ASSERT_TRUE(second->waitForFinished(syt::test::kHangGuardMs));
    EXPECT_EQ(OtherProgramsUsing(path), 0);

    // Closed, this program lets go; opened again, it marks again. Other connections of it
    // (checks of a copy, tests) mark nothing.
    {
        Db other(QStringLiteral("test-other"));
        other.ConnectDatabase(path);
        other.close();
    }
    EXPECT_TRUE(lockedHere(mark));
    db().close();
    EXPECT_FALSE(lockedHere(mark));
    db().ConnectDatabase(path);
    EXPECT_TRUE(lockedHere(mark));
    // A file nobody marked has nobody on it.
    EXPECT_EQ(OtherProgramsUsing(shop->file(QStringLiteral("nothing.db"))), 0);
}

// Whoever may lock its bytes could count as a thousand programs and keep every restore out:
// the side file is the user's alone from its first byte, whatever the umask.
TEST_F(OpenMarksTest, TheSideFileIsTheUsersAloneFromItsFirstByte)
{
    const QString path = shop->file(QStringLiteral("second.db"));
    Db::CreateDatabase(path);
    const mode_t old = ::umask(022);
    MarkDatabaseOpen(path);
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(OpenMarkPath(path)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    UnmarkDatabaseOpen(path);
}

TEST_F(OpenMarksTest, TheMarkIsOneOfTheDatabasesFiles)
{
    // A dialog may not choose it: closing any descriptor of it drops the program's mark.
    EXPECT_TRUE(IsDatabaseFile(db(), OpenMarkPath(shop->dbPath())));
    EXPECT_FALSE(IsDatabaseFile(db(), shop->file(QStringLiteral("data.db.opened"))));
}
