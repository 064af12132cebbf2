// A login leaves the shop's files to their owner alone: a data.db that an earlier release made
// readable to every user, the -wal and -shm beside it, its open marks, the error log and the
// copies in the backup folder lose the others' rights, while another program has the file
// open. The shop is a file on both passes: its files are what the test is about.
#include "core/data/failurelog.h"
#include "core/data/inifile.h"
#include "core/util/error.h"
#include "core/login/login.h"
#include "core/shell/session.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace syt;
using namespace syt::test;

namespace {

int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

class ShopFilesPrivateTest : public FileShopTest {};

}  // namespace

TEST_F(ShopFilesPrivateTest, ALoginLeavesTheShopsFilesToTheirOwner)
{
    const QString path = shop->dbPath();
    // Another program works on the file: its -wal and -shm stand.
    Db other(QStringLiteral("t-other-program"));
    other.ConnectDatabase(path);
    other.exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2025-03-02 10:00:00', 1, 'x')"));
    LogFailure(QStringLiteral("入库失败"), Error(QStringLiteral("磁盘已满")));
    db().close();
    // As an earlier release left them.
    const struct {
        const char* file;
        int before;
    } files[] = {{"", 0644}, {"-wal", 0664}, {"-shm", 0604}, {".open", 0644}, {".error.log", 0640}};
    for (const auto& f : files) {
        const QString name = path + QLatin1String(f.file);
        ASSERT_TRUE(QFileInfo::exists(name)) << f.file;
        ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), mode_t(f.before)), 0) << f.file;
    }
    // The backup folder as an earlier release left it: its copies readable to all; a file of
    // the user's own there is no copy and stays as it is.
    const QString backups = shop->file(QStringLiteral("备份"));
    ASSERT_TRUE(QDir().mkpath(backups));
    Config().WriteString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF"), backups);
    const struct {
        const char* file;
        int before;
        int after;
    } copies[] = {{"2024-03-05 07-08-09.db", 0644, 0600}, {"2024-03-05 07-08-09.db.sha256", 0644, 0600},
                  {"周一.DB", 0660, 0600},                {"2024-03-05 07-08-10.db.part", 0604, 0600},
                  {"进货单.xlsx", 0644, 0644}};
    for (const auto& c : copies) {
        QFile f(backups + u'/' + QString::fromUtf8(c.file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.file;
        f.write("x");
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(f.fileName()).constData(), mode_t(c.before)), 0) << c.file;
    }

    ASSERT_EQ(RunLoginSequence(db(), path, QStringLiteral("001"), QStringLiteral("666")).status, LoginStatus::LoggedIn);
    for (const auto& f : files)
        EXPECT_EQ(modeOf(path + QLatin1String(f.file)), 0600) << f.file;
    for (const auto& c : copies)
        EXPECT_EQ(modeOf(backups + u'/' + QString::fromUtf8(c.file)), c.after) << c.file;
    // Both programs go on with the file.
    db().exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2025-03-02 10:01:00', 1, 'y')"));
    EXPECT_EQ(other.scalar(QStringLiteral("select count(*) from t_log where czzy in ('x','y')")).toInt(), 2);
    SetLoggedIn(false);
}
