#pragma once
// Tt_login: the login dialog. Chooses the database (a file or a server, Tt_sjklj), connects, upgrades the schema,
// runs the start-up reminders and checks the employee number and password (core/login/
// login.h); a successful check sets the Session, which the status bar shows, and runs the
// named migrations the file lacks, showing what they do in the wait window. A file moved
// onto a server is not logged into: the dialog names the server and offers to log in there.
//
// Closing it without a successful login since the program started asks the application
// to end (RequestTerminate). An abandoned re-login keeps the operator and reconnects the
// operator's database when the dialog had switched to another one.

#include "core/data/movedmark.h"
#include "core/login/dbchoice.h"
#include "core/login/login.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace syt {
class Db;
}

namespace syt::ui {

class Tt_login : public QDialog {
    Q_OBJECT
public:
    explicit Tt_login(QWidget* parent = nullptr);

    // Handlers, public so that the window's owner and tests can run them.
    void FormShow();
    void logIn();              // btn1 登陆
    void quitProgram();        // btn2 退出
    void checkVersion();       // btn3 (新版本检测）
    void pickUser();           // btn4 选择账户
    void chooseDatabase();     // rzbtbtn1 数据库
    void setSystemTime();      // rzbtbtn2 校对时间
    void openProgramFolder();  // RzBitBtn1 安装路径
    void showClock();          // tmr1

    // True when this dialog logged a user in.
    bool loggedInHere() const { return m_loggedInHere; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

public Q_SLOTS:
    void done(int r) override;

private:
    void numberChanged();  // cxtxtdt1 edited
    void FormClose();
    bool connectForLookup();
    // The server of path found beside the window's thread, the window answering meanwhile
    // (ReachServer) with its buttons closed to input, and its boxes too unless typing goes on
    // (the name preview): the addresses it answered at (empty for a file), or nothing, with
    // why in failure (the words ConnectFailureText reads).
    enum class WhileReaching { CloseAll, TypingGoesOn };
    std::optional<QByteArray> reachServer(const QString& path, QString* failure, WhileReaching input = WhileReaching::CloseAll);
    // The program's connection to path, a server's reached as above. Throws DbError.
    void connectMain(const QString& path, WhileReaching input = WhileReaching::CloseAll);
    void showChoice();
    // The choice with the file as the path box holds it.
    DatabaseChoice currentChoice() const;
    // What the login connects to: the file's path or the server's address.
    QString databasePath() const;
    // False after saying what a server choice lacks.
    bool serverFieldsComplete();
    // A file moved onto a server: says so and, when the user agrees, logs in there.
    void offerMovedServer(const MovedMark& mark);
    // 备份恢复 on the shop a refused login found, as the user whose password it checked.
    void openRestore(const QString& path, const LoginUser& user);
    // Where stock was left in a group of the warehouse tree (GroupStockNotices), after a login.
    void showGroupStock();

    QLineEdit* m_number = nullptr;         // cxtxtdt1 employee number
    QLineEdit* m_password = nullptr;       // cxtxtdt2 password
    QLineEdit* m_database = nullptr;       // cxtxtdt3 database path
    QLineEdit* m_clock = nullptr;          // cxtxtdt4 clock
    QLineEdit* m_programFolder = nullptr;  // cxtxtdt5 program folder
    QLabel* m_userName = nullptr;          // lbl3 name of the typed number
    QPushButton* m_logIn = nullptr;        // btn1 登陆
    QPushButton* m_pickUser = nullptr;     // btn4 选择账户
    QTimer* m_clockTimer = nullptr;        // tmr1
    bool m_loggedInHere = false;
    bool m_closed = false;
    bool m_reaching = false;  // a server is being reached: the dialog stays until it is
    DatabaseChoice m_choice;
    QString m_lookupFailed;  // a server the name preview could not reach
};

// Opens the login dialog modally. Returns true when the program goes on: a user has
// logged in since start-up and 退出 was not pressed.
bool RunLoginDialog(QWidget* parent = nullptr);

// Asks the application to end; by default a queued QCoreApplication::quit(). Tests
// install their own.
void RequestTerminate();
using TerminateHandler = std::function<void()>;
TerminateHandler SetTerminateHandler(TerminateHandler handler);
// True once the login has asked the application to end.
bool TerminateRequested();
void ResetTerminateRequested();  // tests

// The employee picker in its login mode: returns true and the chosen user's number and
// name, or false when nothing was chosen. Until one is installed, 选择账户 is disabled.
// Returns the picker it replaces.
using LoginUserPicker = std::function<bool(QWidget* parent, QString* userbh, QString* name)>;
LoginUserPicker SetLoginUserPicker(LoginUserPicker picker);

// The start-up reminders, run by the login when [DATAZORN] KAIJITIXING is on. An
// exception from it skips the reminders; the login goes on. Returns the one it replaces.
using StartupReminders = std::function<void(Db&)>;
StartupReminders SetStartupReminders(StartupReminders reminders);

}  // namespace syt::ui
