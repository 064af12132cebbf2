// Copies the shop can trust, on both engines: private from their first byte, checked against
// their record before a restore touches anything, and, on a server, bringing rows only; made
// only where they fit, saying how much room they need; restored while the shop is closed to
// every other program, losing no posting anyone was told was posted.
#include "core/admin/backup.h"
#include "core/admin/servercopy.h"
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/data/openmarks.h"
#include "core/data/restoremark.h"
#include "core/data/schemastate.h"
#include "core/login/login.h"
#include "core/admin/log_rows.h"
#include "core/admin/shop_role.h"
#include "support/fixtures.h"
#include "support/pg_server.h"
#include "support/waits.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace syt;
using namespace syt::admin;
using syt::test::AddLogRows;
using syt::test::LogRows;

namespace {

int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Sets the umask for one scope: 022 is what most desktops run with.
struct Umask {
    explicit Umask(mode_t m) : old(::umask(m)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// What a room message says is needed ("…需要约 2.4 MB，…") and available ("现只有 1.1 MB 可用"),
// in bytes, to within the tenth it is rounded to; -1 where it says none.
struct Room {
    qint64 needed = -1, available = -1;
};
Room roomIn(const QString& said)
{
    static const QRegularExpression figures(QStringLiteral("需要约 ([0-9.]+) (MB|GB)，现只有 ([0-9.]+) (MB|GB) 可用"));
    const QRegularExpressionMatch m = figures.match(said);
    if (!m.hasMatch())
        return {};
    const auto bytes = [&m](int at) { return qint64(m.captured(at).toDouble() * (m.captured(at + 1) == QLatin1String("GB") ? 1 << 30 : 1 << 20)); };
    return {bytes(1), bytes(3)};
}
constexpr qint64 kTenthMb = (1 << 20) / 10;

// The shop of the run's engine; on a server a database of the shop's own role, reached as
// that role, as a shop runs it.
class CopyTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        test::ShopTest::SetUp();
        backups = shop->file(QStringLiteral("backups"));
        QDir().mkpath(backups);
        if (shop->onServer()) {
            static int n = 0;
            db().close();
            serverName = QStringLiteral("trust_%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
            address = test::ShopRoleDatabase(serverName);
            db().ConnectDatabase(address);
        } else {
            address = shop->dbPath();
        }
        AddLogRows(db(), 12, QStringLiteral("备份时的行"));
    }
    void TearDown() override
    {
        db().close();
        if (!serverName.isEmpty())
            test::PgServer::instance().drop(serverName);
        test::ShopTest::TearDown();
    }
    bool server() const { return !serverName.isEmpty(); }

    // Every table's rows, each table as a count and a digest of its rows in order, but the
    // mark each restore leaves of its own.
    QMap<QString, QString> rows(Db& d)
    {
        QMap<QString, QString> out;
        for (const QString& table : d.tableNames()) {
            QStringList all;
            Query q(d, QStringLiteral("select * from ") + table
                           + (table == QLatin1String("t_schema_state") ? QStringLiteral(" where name <> 'restored'") : QString()));
            q.exec();
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.fieldNames().size(); ++i)
                    row << q.value(i).toString();
                all << row.join(u'\x1f');
            }
            all.sort();
            out.insert(table, QString::number(all.size()) + u' '
                                  + QString::fromLatin1(QCryptographicHash::hash(all.join(u'\x1e').toUtf8(), QCryptographicHash::Md5).toHex()));
        }
        return out;
    }

    QString safety() { return BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("恢复前的备份")); }

    // What the restore says: "restored", the refusal, "cancelled" or "failed: ...".
    QString restore(const QString& chosen, const std::function<bool()>& confirm = {})
    {
        try {
            RestoreDatabase(db(), chosen, safety(), {}, confirm);
        } catch (const RestoreRefused& e) {
            return e.message();
        } catch (const RestoreCancelled&) {
            return QStringLiteral("cancelled");
        } catch (const BackupError& e) {
            return QStringLiteral("failed: ") + e.message();
        }
        return QStringLiteral("restored");
    }

    // Every file and folder below the backup folder, with its mode.
    QMap<QString, int> modesBelow(const QString& dir)
    {
        QMap<QString, int> out;
        QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            out.insert(QDir(dir).relativeFilePath(p), modeOf(p));
        }
        return out;
    }

    // Another program restores copy and is killed (SIGKILL) once it says it is at step.
    ::testing::AssertionResult restoreKilledAt(const QString& copy, const char* step)
    {
        QProcess runner;
        runner.start(QStringLiteral(SYT_RESTORE_RUNNER), {shop->dir(), address, copy, safety(), QLatin1String(step)});
        if (!runner.waitForStarted(test::kHangGuardMs))
            return ::testing::AssertionFailure() << "the restore did not start";
        const QByteArray said = test::NextLine(runner).trimmed();
        runner.kill();
        runner.waitForFinished(test::kHangGuardMs);
        if (said != QByteArray("at ") + step)
            return ::testing::AssertionFailure() << "said " << said.toStdString() << ": " << runner.readAllStandardError().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Another program restores copy with the backup folder on a stick of bytes (holding the
    // copy and its record): "restored" or what it said, or empty where no test may mount one.
    QString restoreOnStick(const QString& copy, qint64 bytes) { return onStick(copy, "none", bytes); }
    // Another program backs the shop up onto such a stick: "done" or what the backup screen
    // says, or empty.
    QString backupOnStick(qint64 bytes) { return onStick(QStringLiteral("-"), "backup", bytes); }
    QString onStick(const QString& copy, const char* step, qint64 bytes)
    {
        const QString stick = shop->file(QStringLiteral("stick"));
        QDir().mkpath(stick);
        db().close();
        QProcess runner;
        runner.start(QStringLiteral(SYT_RESTORE_RUNNER), {shop->dir(), address, copy, stick + QStringLiteral("/x恢复前的备份.db"),
                                                          QLatin1String(step), QStringLiteral("--stick"), QString::number(bytes)});
        const bool ended = runner.waitForFinished(test::kHangGuardMs);
        waitUntilAlone();
        db().ConnectDatabase(address);
        if (!ended)
            return QStringLiteral("the program did not end");
        const QString out = QString::fromUtf8(runner.readAllStandardOutput()).trimmed();
        if (out == QLatin1String("no-mount"))
            return {};
        if (out == QLatin1String("done"))
            return qstrcmp(step, "backup") == 0 ? out : QStringLiteral("restored");
        return QString::fromUtf8(runner.readAllStandardError()).trimmed();
    }

    // Another program that restores copy, held at step (it said "at <step>"); a line "go"
    // lets it go on.
    std::unique_ptr<QProcess> restoreHeldAt(const QString& copy, const char* step)
    {
        auto runner = std::make_unique<QProcess>();
        runner->start(QStringLiteral(SYT_RESTORE_RUNNER), {shop->dir(), address, copy, safety(), QLatin1String(step)});
        EXPECT_TRUE(runner->waitForStarted(test::kHangGuardMs)) << "the restore did not start";
        const QByteArray said = test::NextLine(*runner).trimmed();
        EXPECT_EQ(said, QByteArray("at ") + step) << runner->readAllStandardError().toStdString();
        return runner;
    }
    // Lets it go on and waits for its end: "done", or what it said.
    static QString goOn(QProcess& runner)
    {
        runner.write("go\n");
        const QByteArray said = test::NextLine(runner).trimmed();
        runner.waitForFinished(test::kHangGuardMs);
        return said == "done" ? QString::fromUtf8(said) : QString::fromUtf8(said + runner.readAllStandardError()).trimmed();
    }

    // Rows that pack small in a server's archive and grow many times read out as text.
    void addBulkyRows(int rows)
    {
        db().exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < :rows) "
                                 "insert into t_log(czrq, userid, czzy) select '2024-01-01 00:00:00', 1, :z from n"),
                  {{QStringLiteral(":rows"), rows}, {QStringLiteral(":z"), QStringLiteral("进货入库，抛光砖八百乘八百，佛山，优等品，").repeated(6)}});
    }

    // How many rows of t_log carry the tag.
    int tagged(Db& d, const QString& tag)
    {
        return d.scalar(QStringLiteral("select count(*) from t_log where czzy=:t"), {{QStringLiteral(":t"), tag}}).toInt();
    }

    // A killed program's server connection ends a moment after the program: until then it
    // counts as another program.
    void waitUntilAlone()
    {
        if (!server())
            return;
        Db watcher(QStringLiteral("test-watcher"));
        watcher.ConnectDatabase(address);
        EXPECT_TRUE(test::WaitUntil([&] { return OtherProgramsOnServer(watcher) == 0; }))
            << "the killed program's server connection never ended";
    }

    QStringList workLeft()
    {
        QStringList left = QDir(backups).entryList({QStringLiteral(".restore-*"), QStringLiteral("*.part")},
                                                   QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (QFileInfo::exists(RestoreMarkerPath()))
            left << RestoreMarkerPath();
        return left;
    }

    QString backups;
    QString address;
    QString serverName;
};

}  // namespace

// Under umask 022 every copy the program writes, its record, the safety copies of 恢复 and
// 优化, and the restore's work files are the user's alone, and a folder the program makes is
// 0700; a folder the user made keeps its mode.
TEST_F(CopyTest, EveryCopyIsPrivateUnderAnOpenUmask)
{
    const Umask wide(022);
    const QString made = backups + QStringLiteral("/made-here");
    EXPECT_EQ(ResolveBackupFolder(made), made);
    EXPECT_EQ(modeOf(made), 0700);
    ASSERT_EQ(modeOf(backups), 0755);  // made by the test with the umask
    EXPECT_EQ(ResolveBackupFolder(backups), backups);
    EXPECT_EQ(modeOf(backups), 0755);
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(shop->file(QStringLiteral("home"))));
    QDir().mkpath(shop->file(QStringLiteral("home")));
    const QString byDefault = ResolveBackupFolder(QString());
    qputenv("HOME", oldHome);
    EXPECT_EQ(modeOf(byDefault), 0700);

    const QString copy = made + QStringLiteral("/copy.db");
    BackupDatabase(db(), copy);  // 备份, and 备份退出 through the same copy
    CompactDatabase(db(), BackupFileIn(made, BackupTimeStamp(), QStringLiteral("优化前的备份")));
    QMap<QString, int> whileRestoring;
    RestoreDatabase(db(), copy, BackupFileIn(made, BackupTimeStamp(), QStringLiteral("恢复前的备份")), [&](RestoreStep s) {
        if (s == RestoreStep::Replace)
            whileRestoring = modesBelow(made);
    });

    // The work folder and what is in it while the restore runs.
    int workFolders = 0;
    for (auto it = whileRestoring.cbegin(); it != whileRestoring.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String(".restore-")))
            continue;
        ++workFolders;
        EXPECT_EQ(it.value(), it.key().contains(u'/') ? 0600 : 0700) << it.key().toStdString();
    }
    EXPECT_GE(workFolders, 2);  // the folder and the private copy at least
    const QMap<QString, int> after = modesBelow(made);
    EXPECT_EQ(after.size(), 6) << QStringList(after.keys()).join(u' ').toStdString();  // three copies, three records
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        EXPECT_EQ(it.value(), 0600) << it.key().toStdString();
    EXPECT_EQ(workLeft(), QStringList());
}

// A new shop's file is the user's alone, and so are the -wal and -shm SQLite makes beside it.
TEST(NewShopFile, IsPrivateWithItsWalUnderAnOpenUmask)
{
    QTemporaryDir dir;
    const Umask wide(022);
    const QString path = dir.filePath(QStringLiteral("data.db"));
    Db::CreateDatabase(path);
    EXPECT_EQ(modeOf(path), 0600);
    Db d(QStringLiteral("test-new-shop"));
    d.ConnectDatabase(path);
    d.exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2024-01-01 00:00:00', 1, 'x')"));
    for (const char* side : {"-wal", "-shm"}) {
        ASSERT_TRUE(QFileInfo::exists(path + QLatin1String(side))) << side;
        EXPECT_EQ(modeOf(path + QLatin1String(side)), 0600) << side;
    }
}

// The record says, as sha256sum writes it, the bytes of the copy; a copy with one bit
// changed anywhere (a table's rows, a trigger's or function's body, a
// comment, the header) is refused before anything is touched, not even the safety copy.
// The unchanged copy restores.
TEST_F(CopyTest, ACopyChangedByOneBitIsRefusedWithTheDataKept)
{
    const QString good = backups + QStringLiteral("/good.db");
    BackupDatabase(db(), good);
    const QMap<QString, QString> atBackup = rows(db());
    const QByteArray bytes = readAll(good);
    EXPECT_EQ(readAll(CopyRecordPath(good)), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "  good.db\n");

    AddLogRows(db(), 3, QStringLiteral("备份后的行"));
    const QMap<QString, QString> now = rows(db());
    ASSERT_NE(now, atBackup);

    // Places in the copy: found by what is written there.
    const auto at = [&](const QByteArray& text, int past) {
        const qsizetype i = bytes.indexOf(text);
        EXPECT_GE(i, 0) << text.toStdString();
        return i + past;
    };
    const struct {
        const char* place;
        qsizetype offset;
    } places[] = {
        {"header", server() ? 7 : 21},
        {"trigger or function body", server() ? at("RETURNS trigger", 40) : at("CREATE TRIGGER", 30)},
        {"comment", server() ? at("COMMENT ON VIEW", 30) : at("-- ", 4)},
        {"table rows", server() ? bytes.size() * 9 / 10 : at("\xE5\xA4\x87\xE4\xBB\xBD\xE6\x97\xB6", 1)},  // 备份时
    };
    for (const auto& p : places) {
        ASSERT_GT(p.offset, 0) << p.place;
        QByteArray changed = bytes;
        changed[p.offset] = char(changed[p.offset] ^ 0x04);
        const QString copy = backups + QStringLiteral("/changed.db");
        writeAll(copy, changed);
        ASSERT_TRUE(QFile::copy(CopyRecordPath(good), CopyRecordPath(copy)) || QFileInfo::exists(CopyRecordPath(copy)));
        EXPECT_EQ(restore(copy), AlteredCopyText()) << p.place;
        EXPECT_EQ(rows(db()), now) << p.place;
        EXPECT_EQ(QDir(backups).entryList({QStringLiteral("*恢复前的备份*")}), QStringList()) << p.place;
        EXPECT_EQ(workLeft(), QStringList()) << p.place;
    }
    // A record that is no record is no proof either.
    writeAll(CopyRecordPath(backups + QStringLiteral("/changed.db")), "不是校验记录\n");
    writeAll(backups + QStringLiteral("/changed.db"), bytes);
    EXPECT_EQ(restore(backups + QStringLiteral("/changed.db")), AlteredCopyText());

    EXPECT_EQ(restore(good), QStringLiteral("restored"));
    EXPECT_EQ(rows(db()), atBackup);
    EXPECT_EQ(workLeft(), QStringList());
}

// The record is what `sha256sum -c --strict` checks in the copy's folder, for a name with a
// backslash too; 恢复 takes such a copy without asking, and one whose record has the
// earlier release's form (its digest line, then engine, schema and time) as well.
TEST_F(CopyTest, TheRecordIsWhatSha256sumChecksStrictly)
{
    const QString plain = backups + QStringLiteral("/2026-12-16 10-00-00.db");
    const QString odd = backups + QStringLiteral("/店\\甲.db");
    BackupDatabase(db(), plain);
    BackupDatabase(db(), odd);
    QProcess sum;
    sum.setWorkingDirectory(backups);
    sum.start(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("--strict"), QFileInfo(CopyRecordPath(plain)).fileName(),
                                            QFileInfo(CopyRecordPath(odd)).fileName()});
    ASSERT_TRUE(sum.waitForFinished(test::kHangGuardMs));
    EXPECT_EQ(sum.exitCode(), 0) << sum.readAllStandardOutput().toStdString() << sum.readAllStandardError().toStdString();
    EXPECT_EQ(sum.readAllStandardOutput().count(": OK\n"), 2);

    const QMap<QString, QString> atBackup = rows(db());
    const auto unasked = [] {
        ADD_FAILURE() << "asked about a copy with a record";
        return false;
    };
    AddLogRows(db(), 2, QStringLiteral("备份后的行"));
    EXPECT_EQ(restore(odd, unasked), QStringLiteral("restored"));
    EXPECT_EQ(rows(db()), atBackup);

    writeAll(CopyRecordPath(plain), readAll(CopyRecordPath(plain)) + "engine=sqlite\nschema=235\ntime=2026-06-01 18:00:00\n");
    AddLogRows(db(), 2, QStringLiteral("备份后的行"));
    EXPECT_EQ(restore(plain, unasked), QStringLiteral("restored"));
    EXPECT_EQ(rows(db()), atBackup);
}

// A copy made before copies had records: the user is asked once; no leaves everything as it
// was, yes restores it (on a server its rows only, so a damaged function cannot arrive).
TEST_F(CopyTest, ACopyWithoutARecordRestoresOnlyAfterTheWarning)
{
    const QString old = backups + QStringLiteral("/old.db");
    BackupDatabase(db(), old);
    ASSERT_TRUE(QFile::remove(CopyRecordPath(old)));
    const QMap<QString, QString> atBackup = rows(db());
    AddLogRows(db(), 4, QStringLiteral("备份后的行"));
    const QMap<QString, QString> now = rows(db());

    int asked = 0;
    EXPECT_EQ(restore(old, [&] { return ++asked, false; }), QStringLiteral("cancelled"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rows(db()), now);
    EXPECT_EQ(QDir(backups).entryList({QStringLiteral("*恢复前的备份*")}), QStringList());
    EXPECT_EQ(workLeft(), QStringList());

    EXPECT_EQ(restore(old, [&] { return ++asked, true; }), QStringLiteral("restored"));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(rows(db()), atBackup);
    EXPECT_EQ(workLeft(), QStringList());
}

// A restore in a program of its own, killed at each step: the data afterwards is the old
// data whole, or, once the restore was final, the copy's whole; the next start removes the
// work files and says which.
TEST_F(CopyTest, ARestoreKilledAtAnyStepLeavesOneOfTheTwoAndNoWorkFiles)
{
    const QString copy = backups + QStringLiteral("/copy.db");
    BackupDatabase(db(), copy);
    const QMap<QString, QString> atBackup = rows(db());
    const QString unchanged = QStringLiteral("上次的恢复在完成前被中断（程序被关闭或断电），数据库仍是恢复前的数据，没有改动；需要时请重新恢复");
    const QString done = QStringLiteral("上次的恢复在程序退出前已经完成，数据库已是所选备份的数据");
    const struct {
        const char* step;
        bool restored;
    } cases[] = {{"check", false}, {"safety", false}, {"replace", false}, {"commit", false}, {"committed", true}};
    for (const auto& c : cases) {
        // The old data differs from the copy's in each round.
        AddLogRows(db(), 2, QStringLiteral("恢复前的行"));
        const QMap<QString, QString> before = rows(db());
        db().close();
        ASSERT_TRUE(restoreKilledAt(copy, c.step));
        // Killed in the first moments of its safety copy, the header not yet written.
        if (QByteArray(c.step) == "safety") {
            QFile part(backups + QStringLiteral("/2024-03-05 07-08-09恢复前的备份.db.part"));
            ASSERT_TRUE(part.open(QIODevice::WriteOnly));
            part.write(QByteArray(8192, '\0'));
        }

        // The next start.
        EXPECT_EQ(FinishInterruptedRestore(), c.restored ? done : unchanged) << c.step;
        waitUntilAlone();
        EXPECT_EQ(workLeft(), QStringList()) << c.step;
        EXPECT_EQ(FinishInterruptedRestore(), QString()) << c.step;
        db().ConnectDatabase(address);
        EXPECT_EQ(rows(db()), c.restored ? atBackup : before) << c.step;
        EXPECT_EQ(db().scalar(server() ? QStringLiteral("select 0") : QStringLiteral("PRAGMA user_version")).toInt(), 0) << c.step;
    }
    // What a killed restore left is also cleared by the next restore.
    db().close();
    ASSERT_TRUE(restoreKilledAt(copy, "replace"));
    waitUntilAlone();
    db().ConnectDatabase(address);
    ASSERT_NE(workLeft(), QStringList());
    EXPECT_EQ(restore(copy), QStringLiteral("restored"));
    EXPECT_EQ(workLeft(), QStringList());
}

// 恢复 from a backup folder on a nearly full stick: where the copy's private copy and the
// safety copy do not fit, it says how much room it needs, before it writes anything, and
// never that the copy is damaged; the data stays. Where they fit, it restores, though the
// rows packed in the copy would come to many times its size written out. On a server whose
// shop grew since the copy, the room it says counts the safety copy of the shop as it is
// now, not the chosen copy again.
TEST_F(CopyTest, ARestoreOnAFullStickSaysItHasNoRoomAndOneThatFitsRestores)
{
    addBulkyRows(20000);
    const QString copy = backups + QStringLiteral("/copy.db");
    BackupDatabase(db(), copy);
    const QMap<QString, QString> atBackup = rows(db());
    AddLogRows(db(), 3, QStringLiteral("备份后的行"));
    const QMap<QString, QString> now = rows(db());
    const qint64 copySize = QFileInfo(copy).size();
    // What the two copies take at most: the copy twice on a server, the copy and the file.
    const qint64 both = copySize + (server() ? copySize : QFileInfo(shop->dbPath()).size());
    const QString noRoom = QStringLiteral("备份文件夹所在磁盘空间不足：恢复需要约 ");

    const QString full = restoreOnStick(copy, copySize + 64 * 1024);
    if (full.isEmpty())
        GTEST_SKIP() << "no file system of a given size can be mounted here";
    EXPECT_TRUE(full.startsWith(noRoom)) << full.toStdString();
    EXPECT_EQ(rows(db()), now);

    if (server()) {
        // The shop grows past what its old copy foretold: random text packs no smaller.
        db().exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 60000) "
                                 "insert into t_log(czrq, userid, czzy) select '2024-01-01 00:00:00', 1, md5(cast(random() as text)) "
                                 "|| md5(cast(i as text)) from n"));
        const QMap<QString, QString> grown = rows(db());
        const QString grownCopy = backups + QStringLiteral("/grown.db");
        BackupDatabase(db(), grownCopy);
        const QString midway = restoreOnStick(copy, copySize + both + (3 << 19));
        EXPECT_TRUE(midway.startsWith(noRoom)) << midway.toStdString();
        EXPECT_GE(roomIn(midway).needed + kTenthMb, copySize + QFileInfo(grownCopy).size()) << midway.toStdString();
        EXPECT_EQ(rows(db()), grown);
        db().exec(QStringLiteral("delete from t_log where length(czzy) = 64"));
    }

    EXPECT_EQ(restoreOnStick(copy, copySize + both + (3 << 19)), QStringLiteral("restored"));
    EXPECT_EQ(rows(db()), atBackup);
}

// 备份 into a folder without room for the copy says so, and how much it needs, before it
// writes anything (trying again would fail the same); where the copy fits, it is made. On a
// server the archive is counted: a stick smaller than the database but larger than its archive
// takes the backup.
TEST_F(CopyTest, ABackupIntoAFolderWithoutRoomSaysHowMuchItNeeds)
{
    addBulkyRows(20000);
    const QString measured = backups + QStringLiteral("/measured.db");
    BackupDatabase(db(), measured);
    const qint64 copySize = QFileInfo(measured).size();

    const QString full = backupOnStick(256 * 1024);
    if (full.isEmpty())
        GTEST_SKIP() << "no file system of a given size can be mounted here";
    EXPECT_TRUE(full.startsWith(QStringLiteral("备份数据失败：磁盘空间不足：备份需要约 "))) << full.toStdString();
    EXPECT_TRUE(full.endsWith(QStringLiteral(" 可用；请腾出空间或另选备份位置后再试"))) << full.toStdString();
    const Room room = roomIn(full);
    EXPECT_GE(room.needed + kTenthMb, copySize) << full.toStdString();
    EXPECT_LE(room.available, 256 * 1024 + kTenthMb) << full.toStdString();

    const qint64 fits = copySize + (2 << 20);
    if (server()) {
        ASSERT_GT(db().scalar(QStringLiteral("select pg_database_size(current_database())")).toLongLong(), fits)
            << "the database should be larger than the stick";
    }
    EXPECT_EQ(backupOnStick(fits), QStringLiteral("done"));
}

// A restore closes the shop from its first check to its commit. A login meanwhile is refused
// in words, and leaves the restore to its end. A program that had the shop open without
// being counted (its open mark could not be made) posts into the old shop before the safety
// copy, which keeps it; a file holds it off while the old shop is copied and replaced; and
// it writes nothing into the restored shop. Every posting it was told was posted is in the
// safety copy, and the restored shop is the copy's.
TEST_F(CopyTest, ALoginDuringARestoreIsRefusedAndNoPostingIsLost)
{
    const QString copy = backups + QStringLiteral("/copy.db");
    BackupDatabase(db(), copy);
    const QMap<QString, QString> atBackup = rows(db());
    Db till(QStringLiteral("t-unmarked-till"));
    till.ConnectDatabase(address);
    AddLogRows(till, 2, QStringLiteral("恢复前的收银"));

    const QString safetyCopy = safety();
    LoginOutcome during;
    int heldOff = 0;
    RestoreDatabase(db(), copy, safetyCopy, [&](RestoreStep s) {
        if (s == RestoreStep::Check) {
            Db late(QStringLiteral("t-late-login"));
            during = RunLoginSequence(late, address, QStringLiteral("001"), QStringLiteral("666"));
            EXPECT_FALSE(late.connected());
            AddLogRows(till, 3, QStringLiteral("恢复中的收银"));
        }
        if (s == RestoreStep::Replace && !server()) {
            const int wait = till.lockWait();
            till.setLockWait(test::kShortLockWaitMs);
            try {
                AddLogRows(till, 1, QStringLiteral("被挡住的收银"));
            } catch (const DbBusy&) {
                ++heldOff;
            }
            till.setLockWait(wait);
        }
    });
    EXPECT_EQ(during.status, LoginStatus::Refused);
    EXPECT_EQ(during.refusal, QStringLiteral("正在恢复数据，请稍后再登录"));
    EXPECT_EQ(heldOff, server() ? 0 : 1);
    EXPECT_EQ(rows(db()), atBackup);
    try {
        AddLogRows(till, 1, QStringLiteral("恢复后的收银"));
        ADD_FAILURE() << "the till wrote into the restored shop";
    } catch (const ShopRestoredRefusal& e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据已被恢复为备份中的数据，本次没有保存：请重新登录"));
    }
    EXPECT_EQ(rows(db()), atBackup);

    // A login now comes into the restored shop.
    Db after(QStringLiteral("t-login-after"));
    EXPECT_EQ(RunLoginSequence(after, address, QStringLiteral("001"), QStringLiteral("666")).status, LoginStatus::LoggedIn);
    EXPECT_EQ(tagged(after, QStringLiteral("恢复前的收银")), 0);
    after.close();
    SetLoggedIn(false);

    // What the till was told was posted is in the safety copy, all of it.
    RestoreDatabase(db(), safetyCopy, safety());
    EXPECT_EQ(tagged(db(), QStringLiteral("恢复前的收银")), 2);
    EXPECT_EQ(tagged(db(), QStringLiteral("恢复中的收银")), 3);
    EXPECT_EQ(tagged(db(), QStringLiteral("被挡住的收银")), 0);
    EXPECT_EQ(tagged(db(), QStringLiteral("恢复后的收银")), 0);
}

// Another program restores: this program's login, through the connection it logs in with,
// is refused while the restore runs, and comes into the restored shop once it is done.
TEST_F(CopyTest, AnotherProgramsRestoreKeepsThisProgramsLoginOut)
{
    const QString copy = backups + QStringLiteral("/copy.db");
    BackupDatabase(db(), copy);
    AddLogRows(db(), 4, QStringLiteral("备份后的行"));
    db().close();

    const std::unique_ptr<QProcess> runner = restoreHeldAt(copy, "check");
    const LoginOutcome refused = RunLoginSequence(db(), address, QStringLiteral("001"), QStringLiteral("666"));
    EXPECT_EQ(refused.status, LoginStatus::Refused);
    EXPECT_EQ(refused.refusal, QStringLiteral("正在恢复数据，请稍后再登录"));
    EXPECT_FALSE(db().connected());
    EXPECT_EQ(goOn(*runner), QStringLiteral("done"));
    waitUntilAlone();

    EXPECT_EQ(RunLoginSequence(db(), address, QStringLiteral("001"), QStringLiteral("666")).status, LoginStatus::LoggedIn);
    EXPECT_EQ(tagged(db(), QStringLiteral("备份时的行")), 12);
    EXPECT_EQ(tagged(db(), QStringLiteral("备份后的行")), 0);
    AddLogRows(db(), 1, QStringLiteral("恢复后的行"));
    SetLoggedIn(false);
}

// A program whose server connection went away before another program's restore began (the
// restore does not count it) re-makes it by itself: not while the shop is closed, and once
// the restore is over, on a shop restored under it, whose data it may read but where it
// writes nothing.
TEST_F(CopyTest, AConnectionRemadeAfterAnotherProgramsRestoreWritesNothing)
{
    if (!server())
        GTEST_SKIP() << "a file's connection is never re-made";
    const QString copy = backups + QStringLiteral("/copy.db");
    BackupDatabase(db(), copy);
    const QMap<QString, QString> atBackup = rows(db());
    AddLogRows(db(), 4, QStringLiteral("备份后的行"));
    test::PgServer::instance().terminate(db().scalar(QStringLiteral("select pg_backend_pid()")).toLongLong());
    waitUntilAlone();

    const std::unique_ptr<QProcess> runner = restoreHeldAt(copy, "check");
    EXPECT_THROW(db().scalar(QStringLiteral("select count(*) from t_log")), DbLost);
    EXPECT_EQ(goOn(*runner), QStringLiteral("done"));

    EXPECT_EQ(rows(db()), atBackup);
    const std::function<void()> writes[] = {
        [this] { db().exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2024-01-02 00:00:00', 1, '恢复后的行')")); },
        [this] { AddLogRows(db(), 1, QStringLiteral("恢复后的行")); },
        // A write is told by its first word, whatever comments come before it.
        [this] { db().exec(QStringLiteral("/* 说明 */ insert into t_log(czrq, userid, czzy) values('2024-01-02 00:00:00', 1, '恢复后的行')")); },
    };
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE() << "written into the shop restored under the program";
        } catch (const ShopRestoredRefusal&) {
        }
    }
    EXPECT_EQ(rows(db()), atBackup);
}

// A copy that a newer build upgraded would lose that build's rules here: refused in the
// words of a login, naming the release that upgraded it, before anything is touched, not even
// the safety copy.
TEST_F(CopyTest, ACopyOfANewerBuildIsRefusedBeforeAnythingIsTouched)
{
    const auto setGeneration = [this](int generation, const QString& release) {
        Transaction t(db());
        SetSchemaState(db(), QStringLiteral("generation"), QString::number(generation));
        SetSchemaState(db(), QStringLiteral("release"), release);
        t.commit();
    };
    setGeneration(kSchemaGeneration + 1, QStringLiteral("2099-01-02-abcdef1"));
    const QString newer = backups + QStringLiteral("/newer.db");
    BackupDatabase(db(), newer);
    setGeneration(kSchemaGeneration, QString());
    AddLogRows(db(), 2, QStringLiteral("备份后的行"));
    const QMap<QString, QString> now = rows(db());

    EXPECT_EQ(restore(newer), QStringLiteral("此数据库已由较新版本的程序（2099-01-02-abcdef1）升级，请先把本机程序升级到这一版或更新的版本"));
    EXPECT_EQ(rows(db()), now);
    EXPECT_EQ(QDir(backups).entryList({QStringLiteral("*恢复前的备份*")}), QStringList());
    EXPECT_EQ(workLeft(), QStringList());
}

// A server whose own disk cannot hold the restored rows (here its tablespace on a small file
// system) says so, in words the program cannot read from the server's disk itself; the data
// stays as it was.
TEST_F(CopyTest, AServerWithoutRoomForTheRestoreSaysSo)
{
    if (!server())
        GTEST_SKIP() << "the server's own disk";
    addBulkyRows(20000);
    const QString copy = backups + QStringLiteral("/copy.db");
    BackupDatabase(db(), copy);
    AddLogRows(db(), 2, QStringLiteral("备份后的行"));

    // In the server's own folder, which its user may enter, on a file system of 2 MB.
    test::PgServer& pg = test::PgServer::instance();
    const QString disk = pg.socketDir() + QStringLiteral("/small-disk-%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QDir().mkpath(disk));
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=2m,mode=0700") != 0) {
        QDir().rmdir(disk);
        GTEST_SKIP() << "no file system of a given size can be mounted here";
    }
    const QString space = QStringLiteral("small_%1").arg(QCoreApplication::applicationPid());
    const QString database = ServerAddress::parse(address)->database;
    // Whatever the test comes to, the server and the folder are left as they were.
    struct Undo {
        std::function<void()> undo;
        ~Undo() { undo(); }
    } undo{[&] {
        db().close();
        pg.admin(QStringLiteral("alter database %1 reset default_tablespace").arg(database));
        pg.admin(QStringLiteral("drop tablespace if exists %1").arg(space));
        ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
        QDir().rmdir(disk);
        db().ConnectDatabase(address);
    }};
    struct stat owner {};
    ASSERT_EQ(::stat(QFile::encodeName(pg.socketDir()).constData(), &owner), 0);
    ASSERT_EQ(::chown(QFile::encodeName(disk).constData(), owner.st_uid, owner.st_gid), 0);
    pg.admin(QStringLiteral("create tablespace %1 location '%2'").arg(space, disk));
    pg.admin(QStringLiteral("grant create on tablespace %1 to %2").arg(space, test::ShopRole()));
    pg.admin(QStringLiteral("alter database %1 set default_tablespace = %2").arg(database, space));
    db().ConnectDatabase(address);
    const QMap<QString, QString> now = rows(db());

    const QString said = restore(copy);

    EXPECT_TRUE(said.startsWith(QStringLiteral("数据库服务器的磁盘空间不足（现在的数据库约占 "))) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral("），恢复没有完成，当前的数据没有改动；请让服务器的管理员腾出空间后再试"))) << said.toStdString();
    EXPECT_EQ(rows(db()), now);
    EXPECT_EQ(workLeft(), QStringList());
}

// The figures of the room messages, in MB and from 1024 MB in GB.
TEST(NoRoomText, SaysWhatItNeedsAndHas)
{
    EXPECT_EQ(NoRoomText(2516582, 1153434),
              QStringLiteral("备份文件夹所在磁盘空间不足：恢复需要约 2.4 MB，现只有 1.1 MB 可用；请腾出空间或另选备份路径后再试"));
    EXPECT_EQ(NoRoomText(3221225472, 20000),
              QStringLiteral("备份文件夹所在磁盘空间不足：恢复需要约 3.0 GB，现只有 0.1 MB 可用；请腾出空间或另选备份路径后再试"));
    EXPECT_EQ(BackupNoRoomText(2516582, 1153434),
              QStringLiteral("磁盘空间不足：备份需要约 2.4 MB，现只有 1.1 MB 可用；请腾出空间或另选备份位置后再试"));
    EXPECT_EQ(ServerNoRoomText(126353408),
              QStringLiteral("数据库服务器的磁盘空间不足（现在的数据库约占 120.5 MB），恢复没有完成，当前的数据没有改动；"
                             "请让服务器的管理员腾出空间后再试"));
}

// The refusal names where the other programs connect from, each place once.
TEST(OtherProgramsText, NamesThePlacesOnce)
{
    EXPECT_EQ(OtherProgramsText(1), QStringLiteral("另有1个程序正在使用此数据库，请先关闭它们再恢复"));
    EXPECT_EQ(OtherProgramsText(3, {QStringLiteral("192.168.1.20"), QStringLiteral("本机"), QStringLiteral("192.168.1.20")}),
              QStringLiteral("另有3个程序正在使用此数据库（192.168.1.20、本机），请先关闭它们再恢复"));
}

namespace {

// The server's copies, with archives crafted as someone who can write the backup folder
// could: on the test server in both passes.
class CraftedArchiveTest : public CopyTest {
protected:
    CraftedArchiveTest() { place = test::ShopPlace::Server; }

    QStringList column(const QString& select)
    {
        QSqlQuery q(db().handle());
        EXPECT_TRUE(q.exec(select)) << q.lastError().text().toStdString();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QStringList roleSettings()
    {
        QStringList s = column(QStringLiteral(
            "select coalesce(cast(s.setdatabase as text), '') || ' ' || array_to_string(s.setconfig, ',') from pg_db_role_setting s "
            "where s.setrole = (select oid from pg_roles where rolname = current_user) "
            "or (s.setrole = 0 and s.setdatabase = (select oid from pg_database where datname = current_database()))"));
        s.sort();
        return s;
    }
    // The archive with one statement of its list replaced by another of the same length (the
    // archive stays readable): text starts the statement replaced.
    QString crafted(const QString& name, const QByteArray& archive, const QByteArray& text, const QByteArray& statement)
    {
        QByteArray b = archive;
        const qsizetype at = b.indexOf(text);
        EXPECT_GE(at, 0) << text.toStdString();
        const qsizetype end = b.indexOf(";\n", at) + 2;
        QByteArray replacement = statement + "\n--";
        EXPECT_LE(replacement.size(), end - at) << statement.toStdString();
        replacement += QByteArray(end - at - replacement.size(), 'x');
        b.replace(at, end - at, replacement);
        const QString path = backups + u'/' + name;
        writeAll(path, b);
        return path;
    }
};

}  // namespace

// Statements an archive's list holds that are no rows (a role setting, a function, a copy to
// a program, in a comment's place or in a table's copy statement) never run: the role keeps
// its settings, no object appears, no program runs, and the shop holds the archive's rows
// (or, where the rows' own statement was replaced, its old rows).
TEST_F(CraftedArchiveTest, AnArchiveBringsRowsAndNothingElse)
{
    const QString good = backups + QStringLiteral("/good.db");
    BackupDatabase(db(), good);
    const QMap<QString, QString> atBackup = rows(db());
    const QByteArray archive = readAll(good);
    const QStringList settings = roleSettings();
    // Run, it would make a file in the server's data folder.
    const QString ran = test::PgServer::instance().socketDir() + QStringLiteral("/data/ran");
    const QByteArray toProgram = "COPY (select 1) TO PROGRAM 'touch ran';";
    const struct {
        QString chosen;
        bool restored;
    } cases[] = {
        {crafted(QStringLiteral("role.db"), archive, "COMMENT ON VIEW", "ALTER ROLE CURRENT_USER SET work_mem = '7MB';"), true},
        {crafted(QStringLiteral("function.db"), archive, "COMMENT ON VIEW",
                 "CREATE FUNCTION public.crafted_extra() RETURNS integer LANGUAGE sql AS 'select 1';"),
         true},
        {crafted(QStringLiteral("program.db"), archive, "COMMENT ON VIEW", toProgram), true},
        {crafted(QStringLiteral("copy.db"), archive, "COPY public.t_log ", toProgram), false},
    };
    for (const auto& c : cases) {
        AddLogRows(db(), 2, QStringLiteral("恢复前的行"));
        const QMap<QString, QString> before = rows(db());
        const QString said = restore(c.chosen, [] { return true; });
        EXPECT_EQ(said, c.restored ? QStringLiteral("restored")
                                   : QStringLiteral("所选文件含有数据以外的内容，不是本软件所做的备份，不能用来恢复"))
            << c.chosen.toStdString();
        EXPECT_EQ(rows(db()), c.restored ? atBackup : before) << c.chosen.toStdString();
        EXPECT_EQ(roleSettings(), settings) << c.chosen.toStdString();
        EXPECT_EQ(column(QStringLiteral("select proname from pg_proc where proname = 'crafted_extra'")), QStringList());
        EXPECT_FALSE(QFileInfo::exists(ran));
        EXPECT_EQ(workLeft(), QStringList());
    }
}

// An administrator's settings on the shop's database and on its role there (a time zone for
// a server kept in UTC, a date style, a planner figure, and statement logging that only a
// superuser may set) neither stop a restore nor go with it.
TEST_F(CraftedArchiveTest, AnAdministratorsSettingsStayThroughARestore)
{
    const QString good = backups + QStringLiteral("/good.db");
    BackupDatabase(db(), good);
    const QMap<QString, QString> atBackup = rows(db());
    AddLogRows(db(), 2, QStringLiteral("备份后的行"));
    const QString database = ServerAddress::parse(address)->database;
    for (const QString& on : {QStringLiteral("database %1").arg(database), QStringLiteral("role %1 in database %2").arg(test::ShopRole(), database)})
        for (const char* setting : {"timezone = 'Asia/Shanghai'", "datestyle = 'SQL, DMY'", "default_statistics_target = 250",
                                    "log_statement = 'ddl'"})
            test::PgServer::instance().admin(QStringLiteral("alter %1 set %2").arg(on, QLatin1String(setting)));
    const auto settings = [this] {
        return column(QStringLiteral("select case when s.setrole = 0 then 'database' else 'role' end || ': ' || "
                                     "array_to_string(s.setconfig, '; ') from pg_db_role_setting s "
                                     "where s.setdatabase = (select oid from pg_database where datname = current_database()) "
                                     "order by s.setrole"));
    };
    const QString each = QStringLiteral("TimeZone=Asia/Shanghai; DateStyle=SQL, DMY; default_statistics_target=250; log_statement=ddl");
    ASSERT_EQ(settings(), (QStringList{QStringLiteral("database: ") + each, QStringLiteral("role: ") + each}))
        << settings().join(u'\n').toStdString();

    EXPECT_EQ(restore(good), QStringLiteral("restored"));
    EXPECT_EQ(rows(db()), atBackup);
    EXPECT_EQ(settings(), (QStringList{QStringLiteral("database: ") + each, QStringLiteral("role: ") + each}));
    // The program's new connection runs under them.
    EXPECT_EQ(column(QStringLiteral("show timezone")), QStringList{QStringLiteral("Asia/Shanghai")});
    AddLogRows(db(), 1, QStringLiteral("恢复后的行"));
}

// Through the test server's own superuser a restore is refused before anything is written.
TEST_F(CraftedArchiveTest, ASuperuserConnectionIsRefused)
{
    const QString good = backups + QStringLiteral("/good.db");
    BackupDatabase(db(), good);
    AddLogRows(db(), 1, QStringLiteral("之后的行"));
    const QMap<QString, QString> now = rows(db());
    db().close();
    db().ConnectDatabase(test::AddressAs(address, test::PgServer::instance().user()));
    EXPECT_EQ(restore(good), SuperuserRestoreText());
    EXPECT_EQ(rows(db()), now);
    EXPECT_EQ(QDir(backups).entryList({QStringLiteral("*恢复前的备份*")}), QStringList());
}

// Other programs on a server are named by where they connect from: here this computer.
TEST_F(CraftedArchiveTest, TheRefusalNamesWhereTheOtherProgramsAre)
{
    Db other(QStringLiteral("test-other-program"));
    other.ConnectDatabase(address);
    MarkServerOpen(other);
    EXPECT_EQ(restore(backups + QStringLiteral("/none.db")), QStringLiteral("另有1个程序正在使用此数据库（本机），请先关闭它们再恢复"));
}

// An archive of the shop whose users' table was emptied: restored, nobody would log in again,
// nor restore. Refused in one line, the shop as it was, and 001 logs in.
TEST_F(CraftedArchiveTest, AnArchiveWithoutAUserWhoCanRestoreIsRefused)
{
    const QString emptied = backups + QStringLiteral("/emptied.db");
    db().execScript(QStringLiteral("create temp table users_kept as select * from t_user_info; delete from t_user_info"));
    BackupDatabase(db(), emptied);
    db().execScript(QStringLiteral("insert into t_user_info select * from users_kept; drop table users_kept"));
    AddLogRows(db(), 1, QStringLiteral("之后的行"));
    const QMap<QString, QString> now = rows(db());
    EXPECT_EQ(restore(emptied), QStringLiteral("所选文件中没有能登录的系统管理员或有“备份恢复”权限的用户，恢复后将无人能登录，不能用来恢复"));
    EXPECT_EQ(rows(db()), now);
    const LoginOutcome in = RunLoginSequence(Db::main(), address, QStringLiteral("001"), QStringLiteral("666"));
    EXPECT_EQ(in.status, LoginStatus::LoggedIn) << in.refusal.toStdString();
}
