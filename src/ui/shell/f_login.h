#pragma once
// Tt_login: the login dialog. Chooses the database (a file or a server, Tt_sjklj), connects, upgrades the schema,
// runs the start-up reminders and checks the employee number and password (core/login/
// login.h); a successful check sets the Session, which the status bar shows, and runs the
// named migrations the file lacks, showing what they do in the wait window.
//
// Closing it without a successful login since the program started asks the application
// to end (RequestTerminate). An abandoned re-login keeps the operator and reconnects the
// operator's database when the dialog had switched to another one.

#include "core/login/dbchoice.h"

#include <QDialog>
#include <functional>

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
    void btn1Click();     // 登陆
    void btn2Click();     // 退出
    void btn3Click();     // (新版本检测）
    void btn4Click();     // 选择账户
    void rzbtbtn1Click(); // 数据库
    void rzbtbtn2Click(); // 校对时间
    void RzBitBtn1Click();// 安装路径
    void tmr1Timer();

    // True when this dialog logged a user in.
    bool loggedInHere() const { return m_loggedInHere; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

public Q_SLOTS:
    void done(int r) override;

private:
    void cxtxtdt1PropertiesChange();
    void FormClose();
    bool connectForLookup();
    void showChoice();
    // The choice with the file as the path box holds it.
    DatabaseChoice currentChoice() const;
    // What the login connects to: the file's path or the server's address.
    QString databasePath() const;
    // False after saying what a server choice lacks.
    bool serverFieldsComplete();

    QLineEdit* m_cxtxtdt1 = nullptr;  // employee number
    QLineEdit* m_cxtxtdt2 = nullptr;  // password
    QLineEdit* m_cxtxtdt3 = nullptr;  // database path
    QLineEdit* m_cxtxtdt4 = nullptr;  // clock
    QLineEdit* m_cxtxtdt5 = nullptr;  // program folder
    QLabel* m_lbl3 = nullptr;         // name of the typed number
    QPushButton* m_btn1 = nullptr;
    QPushButton* m_btn4 = nullptr;
    QTimer* m_tmr1 = nullptr;
    bool m_loggedInHere = false;
    bool m_closed = false;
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
