#include "core/login/login.h"

#include "core/data/apppaths.h"
#include "core/data/dbfiles.h"
#include "core/data/failurekind.h"
#include "core/data/failurelog.h"
#include "core/data/inifile.h"
#include "core/data/objectkinds.h"
#include "core/data/openmarks.h"
#include "core/data/ownership.h"
#include "core/data/restoremark.h"
#include "core/data/schemaobjects.h"
#include "core/data/schemastate.h"
#include "core/data/tabledefinitions.h"
#include "core/finance/wholecents.h"
#include "core/login/migrations.h"
#include "core/login/upgrade.h"
#include "core/shell/oplog.h"
#include "core/shell/keys.h"
#include "core/shell/menu.h"
#include "core/shell/rights.h"
#include "core/shell/newshop.h"
#include "core/shell/passwords.h"
#include "core/shell/session.h"
#include "core/util/clock.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <algorithm>
#include <exception>

namespace syt {

namespace {
bool g_loggedIn = false;

QMutex g_failuresMutex;
QHash<QString, int> g_failures;  // lower-case number -> failed checks since its last success

LoginDelay& loginDelay()
{
    static LoginDelay delay = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    return delay;
}

int failuresOf(const QString& key)
{
    QMutexLocker lock(&g_failuresMutex);
    return g_failures.value(key);
}

void recordCheck(const QString& key, bool ok)
{
    QMutexLocker lock(&g_failuresMutex);
    if (ok) {
        g_failures.remove(key);
        return;
    }
    // Someone trying thousands of numbers starts every number afresh; one number stays slow.
    if (g_failures.size() >= 10000 && !g_failures.contains(key))
        g_failures.clear();
    ++g_failures[key];
}
// What a step of the login put right, in t_log as the maintenance's own lines.
void logNotes(Db& db, const QStringList& notes, int userid)
{
    if (notes.isEmpty())
        return;
    Transaction t(db);
    for (const QString& note : notes)
        AppendLog(db, userid, QStringLiteral("[数据维护]") + note, Now());
    t.commit();
}

// Documents with partner money that a writer without the shop's rule left off the cent (a
// program of an earlier release that posted after the upgrade began, before the database
// refused it): brought to whole cents with their partners' totals, a thousand a transaction.
// One read of the headers where there are none.
QString mendMoneyOffTheCent(Db& db, int userid)
{
    constexpr int kSlice = 1000;
    if (finance::DocumentsOffTheCent(db, 1).isEmpty())
        return {};
    int changed = 0;
    for (;;) {
        Transaction t(db);
        const QVector<qint64> documents = finance::DocumentsOffTheCent(db, kSlice);
        const int now = finance::MendDocumentsOffTheCent(db, documents);
        t.commit();
        changed += now;
        if (documents.size() < kSlice || now == 0)
            break;
    }
    if (changed == 0)
        return {};
    const QString note = QStringLiteral("%1张往来单据的金额不是整分（由其他程序记账），已按分核对，相关往来单位的余额随之改正").arg(changed);
    logNotes(db, {note}, userid);
    return note;
}

// Why a step failed, in the shop's words: rows that break a table's rules by its name and the
// rule.
QString stepFailureReason(const std::exception& e)
{
    if (const auto* rows = dynamic_cast<const TableRowsRefused*>(&e))
        return QStringLiteral("数据表 %1 中有数据不符合本软件的表结构%2")
            .arg(rows->table(), rows->rule().isEmpty() ? QString() : QStringLiteral("（%1）").arg(rows->rule()));
    return FailureReason(e);
}

// What the shop can do about it, where there is something.
QString stepAdvice(const std::exception& e)
{
    if (dynamic_cast<const TableRowsRefused*>(&e))
        return QStringLiteral("请先改正该表中的这些数据，再登录。");
    if (const auto* db = dynamic_cast<const DbError*>(&e)) {
        switch (FailureKindOf(*db)) {
        case DbFailureKind::DiskFull:
            return QStringLiteral("请腾出磁盘空间后再登录。");
        case DbFailureKind::NotWritable:
            return QStringLiteral("请让本机用户能写入数据库文件和它所在的文件夹，再登录。");
        default:
            break;
        }
    }
    return {};
}

// Whether this build has not made the shop its own yet: a failed step leaves it so.
bool shopStillEarlier(Db& db)
{
    try {
        return SchemaGenerationOf(db) < kSchemaGeneration;
    } catch (const std::exception&) {
        return false;
    }
}

// Whether the user may take the shop back from a copy (备份恢复): the way out of a login that
// cannot finish.
bool mayRestore(Db& db, const LoginUser& user)
{
    try {
        const MenuItem* restore = FindMenuEntry(QStringLiteral("N107Click"));
        return user.name == Session::administratorName() || (restore && HasRight(db, user.userid, restore->right));
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

QString AppVersionText()
{
    return QStringLiteral(" Ver 1.7.0");
}

QString AppVersionCode()
{
    return QStringLiteral("170");
}

bool LoggedIn()
{
    return g_loggedIn;
}

void SetLoggedIn(bool on)
{
    g_loggedIn = on;
}

int LoginFailureDelayMs(int failures)
{
    if (failures < 3)
        return 0;
    return std::min(500 << std::min(failures - 3, 4), 8000);
}

LoginDelay SetLoginDelay(LoginDelay delay)
{
    LoginDelay previous = std::move(loginDelay());
    loginDelay() = std::move(delay);
    return previous;
}

void ResetLoginFailures()
{
    QMutexLocker lock(&g_failuresMutex);
    g_failures.clear();
}

std::optional<LoginUser> CheckUser(Db& db, const QString& userbh, const QString& password)
{
    const QString number = userbh.trimmed();
    const QString pw = password.trimmed();
    const QString key = number.toLower();
    if (const int ms = LoginFailureDelayMs(failuresOf(key)); ms > 0 && loginDelay())
        loginDelay()(ms);
    // The password is never compared in SQL: every user with the number is tried against
    // the stored hash.
    Query q(db, QStringLiteral("select userid, name, userbh, pass from t_user_info where userbh=:users order by userid"));
    q.bind(QStringLiteral(":users"), number).exec();
    bool anyUser = false;
    while (q.next()) {
        anyUser = true;
        if (VerifyPassword(q.str(QStringLiteral("pass")), pw)) {
            recordCheck(key, true);
            return LoginUser{q.toInt(QStringLiteral("userid")), q.str(QStringLiteral("name")), q.str(QStringLiteral("userbh"))};
        }
    }
    // An unknown number costs the same hash as a wrong password: the answer's time does not
    // tell which numbers exist.
    if (!anyUser)
        VerifyPassword(DummyPasswordHash(), pw);
    recordCheck(key, false);
    return std::nullopt;
}

QString UserNameByNumber(Db& db, const QString& userbh)
{
    return db.scalar(QStringLiteral("select name from t_user_info where userbh=:a order by userid limit 1"),
                     {{QStringLiteral(":a"), userbh.trimmed()}})
        .toString();
}

bool StartupRemindersEnabled()
{
    const IniFile ini = Config();
    if (!ini.exists())
        return true;
    return ini.ReadBool(QStringLiteral("DATAZORN"), QStringLiteral("KAIJITIXING"), true);
}

LoginOutcome RunLoginSequence(Db& db, const QString& path, const QString& userbh, const QString& password,
                              const LoginHooks& hooks)
{
    LoginOutcome out;
    const QString p = path.trimmed();
    try {
        EnsureDefaultDatabase(p);
        // Files an earlier release left readable to every user are the shop's owner's alone,
        // and so are the copies of the shop in the backup folder.
        KeepDatabaseFilesPrivate(p);
        KeepCopiesPrivate(AppPaths::backupFolder());
        db.ConnectDatabase(p, hooks.serverAt);
        // A restore replaces the shop under every program: none comes in while it runs. Asked
        // after this program marked itself open, which a restore begun since has counted.
        if (ShopBeingRestored(db))
            throw ShopRestoring();
        // The shop of a moved file is on the server: nothing here is checked or written.
        if (const std::optional<MovedMark> moved = MovedFileMark(db)) {
            db.close();
            out.status = LoginStatus::MovedToServer;
            out.movedTo = moved;
            return out;
        }
        // A newer build's rules stay as it left them: this build touches nothing there.
        const auto refuseNewer = [&db, &out](const QString& refusal) {
            db.close();
            out.status = LoginStatus::Refused;
            out.refusal = refusal;
            return out;
        };
        if (const QString newer = NewerGenerationRefusal(db); !newer.isEmpty())
            return refuseNewer(newer);
        // The schema check: a file of a release before this version is upgraded, in one
        // transaction.
        EnsureVersionColumn(db);
        if (SchemaNeedsUpgrade(SchemaVersion(db))) {
            if (hooks.upgrade) {
                hooks.upgrade(db);
            } else {
                try {
                    UpgradeSchema(db);
                } catch (const DbError& e) {
                    // Tried again at the next login.
                    LogFailure(UpgradeFailureText(), e);
                }
            }
        }
        // The one step before the password check: a plain password checks against nothing.
        try {
            HashPlainPasswords(db);
        } catch (const DbError& e) {
            // A file that cannot be written: its plain passwords open nothing until it can,
            // which the user hears as the connection's failure rather than a wrong password.
            LogFailure(QStringLiteral("口令加密失败"), e);
            throw;
        }
        if (hooks.reminders && StartupRemindersEnabled()) {
            try {
                hooks.reminders(db);
            } catch (const std::exception& e) {
                // A reminder that cannot be read never keeps anyone from logging in.
                LogFailure(QStringLiteral("开机提醒失败"), e);
            }
        }
        const std::optional<LoginUser> user = CheckUser(db, userbh, password);
        if (!user) {
            out.status = LoginStatus::WrongUser;
            return out;
        }
        const Session before = Session::current();
        const bool loggedInBefore = LoggedIn();
        Session s;
        s.userid = user->userid;
        s.name = user->name;
        s.userbh = user->userbh;
        s.dbPath = p;
        Session::current() = s;
        SetLoggedIn(true);
        out.user = *user;
        // A step below that fails ends the login in words, the Session as it was: nobody works
        // on a shop half made this build's.
        const auto refuseWith = [&db, &out, &before, &user, loggedInBefore](const QString& refusal) {
            out.mayRestore = mayRestore(db, *user);
            Session::current() = before;
            SetLoggedIn(loggedInBefore);
            db.close();
            out.status = LoginStatus::Refused;
            out.refusal = refusal;
            return out;
        };
        // The shop stays the earlier release's until the last step: its programs go on.
        const auto stopAt = [&db, &p, &refuseWith](const QString& step, const QString& reason, const QString& advice, bool logged) {
            return refuseWith(LoginStepFailedText(step, reason, advice + (shopStillEarlier(db) ? QStringLiteral("在此之前原来版本的程序照常可用。") : QString()),
                                                  FailureLogPath(p), logged));
        };
        const auto stopAfter = [&stopAt](const MigrationRun& run) {
            QString advice;
            try {
                if (run.error)
                    std::rethrow_exception(run.error);
            } catch (const std::exception& e) {
                advice = stepAdvice(e);
            }
            return stopAt(MigrationTitle(run.failed), run.failure, advice, run.failureLogged);
        };
        const auto failedAt = [&db, &user, &stopAt](const QString& step, const std::exception& e) {
            const bool logged = LogMaintenanceFailure(db, QStringLiteral("数据维护(%1)失败").arg(step), e, user->userid, Now());
            return stopAt(step, stepFailureReason(e), stepAdvice(e), logged);
        };
        // What the steps change only the owner of an object may change: checked before the
        // first, so that a role that owns none of it changes nothing.
        try {
            if (const std::optional<NotOwned> notOwned = ObjectsNotOwned(db)) {
                const QString text = NotOwnedText(*notOwned);
                LogFailure(QStringLiteral("登录没有完成"), DbError(text));
                return refuseWith(QStringLiteral("登录没有完成：%1。").arg(text));
            }
        } catch (const std::exception& e) {
            return failedAt(QStringLiteral("检查权限"), e);
        }
        // Views, triggers and a server's functions as this build has them, each object of its
        // kind in its place, on either engine: compared, written only where they differ.
        try {
            const QStringList placed = HoldSchemaObjects(db, [&hooks] {
                if (hooks.progress)
                    hooks.progress(MigrationWaitText(QStringLiteral("视图和触发器")));
            });
            logNotes(db, placed, user->userid);
            out.migrationNotes += placed;
        } catch (const std::exception& e) {
            return failedAt(QStringLiteral("视图和触发器"), e);
        }
        // The page indexes of this build that the database lacks: a server builds them while
        // the tills post, a file where no till waits for it (else at a later login).
        try {
            if (!MissingPageIndexes(db).isEmpty()) {
                if (hooks.progress)
                    hooks.progress(MigrationWaitText(QStringLiteral("明细查询的索引")));
                EnsurePageIndexes(db);
            }
        } catch (const std::exception& e) {
            return failedAt(QStringLiteral("索引"), e);
        }
        const MigrationRun run = RunMigrations(db, user->userid, Now(), hooks.progress);
        out.migrationsApplied = run.applied;
        out.migrationNotes += run.notes;
        out.migrationFailed = run.failed;
        out.stockRowsRebuilt = run.changed.value(migration::kGoodsStock);
        if (!run.failed.isEmpty())
            return stopAfter(run);
        // The kept tables counted by other rules than this build's, once the migrations have
        // built those the database lacked.
        const MigrationRun counted = RunKeptCounts(db, user->userid, Now(), hooks.progress);
        out.migrationNotes += counted.notes;
        if (!counted.failed.isEmpty()) {
            out.migrationFailed = counted.failed;
            return stopAfter(counted);
        }
        // Each table as this build defines it, once the upgrade and the migrations have made
        // theirs: a sound shop's compare equal and nothing is written.
        try {
            if (!DifferingTables(db).isEmpty()) {
                if (hooks.progress)
                    hooks.progress(MigrationWaitText(QStringLiteral("数据表结构")));
                MakeTablesAsBuilt(db);
            }
        } catch (const std::exception& e) {
            return failedAt(QStringLiteral("数据表结构"), e);
        }
        // Every step done: the shop becomes this build's, and from here on no program of an
        // earlier release writes in it.
        try {
            const ShopTaken taken = TakeShopForThisBuild(db);
            if (taken.refused)
                return refuseWith(NewerGenerationRefusal(db));
            logNotes(db, taken.notes, user->userid);
            out.migrationNotes += taken.notes;
        } catch (const std::exception& e) {
            return failedAt(QStringLiteral("版本规则"), e);
        }
        // A kept table another release's login kept meanwhile, found by the step before.
        const MigrationRun recounted = RunKeptCounts(db, user->userid, Now(), hooks.progress);
        out.migrationNotes += recounted.notes;
        if (!recounted.failed.isEmpty()) {
            out.migrationFailed = recounted.failed;
            return stopAfter(recounted);
        }
        // Money some other writer left off the cent before the shop refused it.
        try {
            const QString mended = mendMoneyOffTheCent(db, user->userid);
            if (!mended.isEmpty())
                out.migrationNotes << mended;
        } catch (const std::exception& e) {
            return failedAt(QStringLiteral("往来金额按分核对"), e);
        }
        out.status = LoginStatus::LoggedIn;
    } catch (const ShopRestoring& e) {
        db.close();
        out.status = LoginStatus::Refused;
        out.refusal = e.message();
    } catch (const MissingTableRefused& e) {
        db.close();
        out.status = LoginStatus::Refused;
        out.refusal = e.message();
    } catch (const DbError& e) {
        out.status = LoginStatus::ConnectFailed;
        out.error = e.message();
    } catch (const std::exception& e) {
        out.status = LoginStatus::ConnectFailed;
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

QString LoginStepFailedText(const QString& step, const QString& reason, const QString& advice, const QString& log, bool logged)
{
    const QString where = log.isEmpty() ? QString() : u' ' + log;
    return QStringLiteral("登录没有完成：整理数据（%1）时出错：%2。%3").arg(step, reason, advice) +
           (logged ? QStringLiteral("详情已记入错误日志") + where : QStringLiteral("错误日志%1也写不进去").arg(where + (log.isEmpty() ? QString() : QStringLiteral(" "))));
}

QString WrongUserText()
{
    return QStringLiteral("用户名或密码不正确，请重新输入");
}

QString ConnectFailedText()
{
    return QStringLiteral("连接失败");
}

QString MovedFileLoginText(const MovedMark& mark)
{
    return MovedFileText(mark) + QStringLiteral("，此后的单据都记在服务器上，不能再在此文件中记账。\n要改用该服务器登录吗？");
}

// ---- Version check

QString VersionCheckHost()
{
    return Config().ReadString(QStringLiteral("CONFIG"), QStringLiteral("BANBENZHUJI")).trimmed();
}

namespace {
QString baseUrl(const QString& host)
{
    QString h = host.trimmed();
    while (h.endsWith(u'/'))
        h.chop(1);
    if (h.isEmpty())
        return {};
    if (!h.contains(QLatin1String("://")))
        h.prepend(QStringLiteral("http://"));
    return h;
}
}  // namespace

QString VersionCheckUrl(const QString& host)
{
    const QString b = baseUrl(host);
    return b.isEmpty() ? QString() : b + QStringLiteral("/vavevode.txt");
}

QString VersionCheckMessage(const std::optional<QByteArray>& body, const QString& host)
{
    if (!body)
        return VersionCheckFailureText();
    const QString latest = QString::fromUtf8(*body).trimmed();
    bool ok = false;
    const int latestCode = latest.toInt(&ok);
    if (!ok)
        return VersionCheckFailureText();
    const QString nl = QStringLiteral("\n");
    if (AppVersionCode().toInt() < latestCode) {
        const QString digits = latest.left(3);
        QStringList v;
        for (const QChar c : digits)
            v << QString(c);
        return QStringLiteral("您使用的当前版本是【") + AppVersionText() + QStringLiteral("】;") + nl + nl +
               QStringLiteral("官方最新版本:【Ver ") + v.join(u'.') + QStringLiteral("】，") + nl + nl +
               QStringLiteral("请联系客服(") + baseUrl(host) + QStringLiteral(")升级");
    }
    return QStringLiteral("官方网站:") + baseUrl(host) + nl + nl + QStringLiteral("当前版本【") + AppVersionText() +
           QStringLiteral("】，您使用的是最新版，无需更新升级") + nl + nl +
           QStringLiteral("感谢您对【澄岫云梯系列】软件的关注,请随时关注新版本的动态");
}

QString VersionCheckFailureText()
{
    return QStringLiteral("未连接到Internet或者无法连接到服务器");
}

QString DateTimeSettingsCommand()
{
    return Config().ReadString(QStringLiteral("CONFIG"), QStringLiteral("SHIJIANSHEZHI"),
                               QStringLiteral("gnome-control-center datetime")).trimmed();
}

QString MissingDateTimeSettingsText()
{
    return QStringLiteral("未找到时间设置程序，请在config.ini的[CONFIG] SHIJIANSHEZHI中设置它的命令");
}

}  // namespace syt
