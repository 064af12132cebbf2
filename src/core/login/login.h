#pragma once
// The login sequence without its window: connect, bring the schema up to date, run the
// start-up reminders, check the employee number and password, and set the Session. Also
// the texts of the version check.

#include "core/data/db.h"
#include "core/data/movedmark.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace syt {

// The program's version as the about box and the version check show it, and as the
// build number the version file is compared with.
QString AppVersionText();  // " Ver 1.7.0"
QString AppVersionCode();  // "170"

// True once a login has succeeded since the program started; never reset (tests excepted).
bool LoggedIn();
void SetLoggedIn(bool on);

struct LoginUser {
    int userid = 0;
    QString name;
    QString userbh;
};

// The user whose number equals the trimmed number and whose stored hash accepts the
// trimmed password; of several users with that number the lowest userid that matches.
// A number that no user has is checked against a dummy hash, so both answers take as long.
// Failed checks of one number (letter case ignored) slow its next checks down: each waits
// LoginFailureDelayMs(failures so far) first; a success clears the count.
std::optional<LoginUser> CheckUser(Db& db, const QString& userbh, const QString& password);

// 0 for the first three tries, then 0.5 s, doubling, at most 8 s.
int LoginFailureDelayMs(int failures);
// The wait itself (by default the thread sleeps). Returns the wait it replaces (tests).
using LoginDelay = std::function<void(int ms)>;
LoginDelay SetLoginDelay(LoginDelay delay);
// Forgets every failed check (tests).
void ResetLoginFailures();

// Name of the first user with the trimmed number, empty when there is none.
QString UserNameByNumber(Db& db, const QString& userbh);

// config.ini [DATAZORN] KAIJITIXING (default on), read only when config.ini exists.
bool StartupRemindersEnabled();

struct LoginHooks {
    // Runs the schema upgrade and reports its failure itself; it must not throw. Empty:
    // the upgrade runs without a window and a failure goes to the error log only.
    std::function<void(Db&)> upgrade;
    // The start-up reminders. An exception from it skips the reminders only.
    std::function<void(Db&)> reminders;
    // Told what the named migrations are doing while they run ("正在整理数据…（建立汇总数据 40%）"),
    // never on a file that has them all.
    std::function<void(const QString& text)> progress;
    // A server's addresses found beside the window's thread (ReachServer, core/data/db.h), so
    // that the login looks no name up on it; empty: the connection looks the name up itself.
    QByteArray serverAt;
};

// MovedToServer: the file was moved onto a server (core/data/movedmark.h); nothing was
// checked or written, and the connection is closed again. Refused: the database may not be
// used now (a newer build upgraded it, a restore is replacing it: RestoringText in
// core/data/restoremark.h), or a step of the login failed (LoginStepFailedText: the steps
// before it stand, the failed one wrote nothing); the connection is closed again, and refusal
// says why in one line.
enum class LoginStatus { LoggedIn, WrongUser, ConnectFailed, MovedToServer, Refused };

struct LoginOutcome {
    LoginStatus status = LoginStatus::ConnectFailed;
    LoginUser user;
    QString error;  // the cause of ConnectFailed, for the log of a test
    int stockRowsRebuilt = 0;  // stock rows the migration "goods-stock-from-warehouses" changed now
    QStringList migrationsApplied;  // the named migrations run now (core/login/migrations.h)
    QStringList migrationNotes;  // what they changed
    QString migrationFailed;  // the step that failed, to be tried again at the next login
    std::optional<MovedMark> movedTo;  // MovedToServer: where the shop went
    QString refusal;                   // Refused: why, in one line
    bool mayRestore = false;           // Refused after the password check: the user may use 备份恢复
};

// Steps of the login button after the path is remembered:
//   1. creates the default database when it is missing and connects db to path; a shop that
//      a restore has closed (core/data/openmarks.h) ends here (Refused), and so does a file
//      moved onto a server (MovedToServer);
//   2. the schema check: adds the version column, upgrades a file whose version is empty
//      or below 235 (UpgradeSchema, one transaction);
//   3. hashes the passwords an old release kept in plain (HashPlainPasswords), the one
//      step before the check: a plain password checks against nothing;
//   4. runs the reminders when switched on;
//   5. checks the user; a wrong one ends here;
//   6. holds the schema's objects to this build's (HoldSchemaObjects: each in its place by
//      its kind, the views, triggers and functions as this build makes them, those it does
//      not make dropped), builds the page indexes the database lacks;
//   7. runs the named migrations the file has not applied (RunMigrations), telling
//      hooks.progress what each does, counts anew the kept tables counted by other rules
//      (RunKeptCounts) and makes the tables that differ as this build defines them.
// A login on a file that is current writes nothing. A failed upgrade is told by the hook and
// the login goes on to the password check; the reminders that fail are skipped; every other
// step that fails ends the login (Refused), in the error log and t_log too.
// On success the Session holds the user and the trimmed path, and LoggedIn() is true;
// otherwise the Session is left as it was.
LoginOutcome RunLoginSequence(Db& db, const QString& path, const QString& userbh, const QString& password,
                              const LoginHooks& hooks = {});

// A step after the password check that failed (its title, why in the shop's words, what the
// shop can do, the error log that holds the detail and whether it took it): "登录没有完成：整理
// 数据（数据表结构）时出错：数据表 t_store_info 中有数据不符合本软件的表结构（store 列有重复的值
// “一号仓”）。请先改正该表中的这些数据，再登录。在此之前原来版本的程序照常可用。详情已记入错误
// 日志 /home/shop/shiyuntong/data.db.error.log".
QString LoginStepFailedText(const QString& step, const QString& reason, const QString& advice = QString(),
                            const QString& log = QString(), bool logged = true);

// Texts of the login window.
QString WrongUserText();      // "用户名或密码不正确，请重新输入"
QString ConnectFailedText();  // "连接失败"
// A moved file at the login: where the shop went, and the question whether to log in there.
QString MovedFileLoginText(const MovedMark& mark);

// ---- Version check

// config.ini [CONFIG] BANBENZHUJI: the host ("host", "host:port" or "http://host:port")
// that serves the version file; empty switches the check off.
QString VersionCheckHost();
// The address of the version file on that host, empty when the host is empty.
QString VersionCheckUrl(const QString& host);
// The message after the request: body is the response of a successful request, or
// nothing when the request failed. A body that is no integer (after trimming white
// space) fails like a request.
QString VersionCheckMessage(const std::optional<QByteArray>& body, const QString& host);
QString VersionCheckFailureText();  // "未连接到Internet或者无法连接到服务器"

// config.ini [CONFIG] SHIJIANSHEZHI: the desktop's date and time settings, run by "校对时间".
QString DateTimeSettingsCommand();
// Shown when that program is missing: "未找到时间设置程序…".
QString MissingDateTimeSettingsText();

}  // namespace syt
