/*
 * Implements the login dialog and the process-wide hooks around it. Three function-local statics
 * (terminate handler, user picker, start-up reminders) are swapped with Set* functions that return
 * the value they replace, and a file-scope flag records that the end of the program was asked for.
 * The dialog keeps a DatabaseChoice and shows it in a read-only box. On 登陆 it saves the choice,
 * reaches a server beside the window's thread through reachServer, then hands the path, number,
 * password and hooks to RunLoginSequence and acts on the status. Typing a number previews the
 * user's name through connectForLookup. Closing goes through done and FormClose, which either ask
 * the program to end or put the operator's database back.
 */
#include "ui/shell/f_login.h"

#include "core/data/apppaths.h"
#include "core/data/failurelog.h"
#include "core/data/db.h"
#include "core/data/restoremark.h"
#include "core/login/dbchoice.h"
#include "core/login/login.h"
#include "core/login/upgrade.h"
#include "core/masterdata/codetree.h"
#include "core/shell/newshop.h"
#include "core/shell/session.h"
#include "ui/admin/f_bfhf.h"
#include "ui/kit/f_base_1.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/waitwindow.h"
#include "ui/shell/f_main.h"
#include "ui/shell/f_sjklj.h"
#include "ui/shell/version_check.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace syt::ui {

namespace {

// Set once by RequestTerminate; later calls do nothing until ResetTerminateRequested clears it.
bool g_terminateRequested = false;

// Constructed on first call; while it holds an empty std::function, RequestTerminate falls back to
// a queued quit.
TerminateHandler& terminateHandler()
{
    static TerminateHandler h;
    return h;
}

LoginUserPicker& userPicker()
{
    static LoginUserPicker p;
    return p;
}

StartupReminders& startupReminders()
{
    static StartupReminders r;
    return r;
}

QLineEdit* textBox(QWidget* parent, const char* name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// The caption FormRows made for control gets its control name.
void nameCaption(QWidget* control, const char* name)
{
    // Only direct children of the control's parent are searched; a row added with an empty caption
    // has no buddied label, so nothing is renamed for it.
    for (QLabel* l : control->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (l->buddy() == control) {
            l->setObjectName(QLatin1String(name));
            return;
        }
    }
}

// Server addresses compare as trimmed text; files compare by absolute path, so "data.db" and
// "./data.db" match when the current directory is the same.
bool samePath(const QString& a, const QString& b)
{
    if (IsServerAddress(a) || IsServerAddress(b))
        return a.trimmed() == b.trimmed();
    return QFileInfo(a.trimmed()).absoluteFilePath() == QFileInfo(b.trimmed()).absoluteFilePath();
}

}  // namespace

void RequestTerminate()
{
    // The flag makes the handler or the queued quit run at most once per request.
    if (g_terminateRequested)
        return;
    g_terminateRequested = true;
    // An installed handler replaces the default quit entirely.
    if (terminateHandler()) {
        terminateHandler()();
        return;
    }
    // Queued, so that it also ends a program whose main loop has not started yet.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

TerminateHandler SetTerminateHandler(TerminateHandler handler)
{
    // std::exchange hands back the previous handler so a caller can put it back later.
    return std::exchange(terminateHandler(), std::move(handler));
}

bool TerminateRequested()
{
    return g_terminateRequested;
}

void ResetTerminateRequested()
{
    // Only the flag is cleared; the installed handler stays.
    g_terminateRequested = false;
}

LoginUserPicker SetLoginUserPicker(LoginUserPicker picker)
{
    return std::exchange(userPicker(), std::move(picker));
}

StartupReminders SetStartupReminders(StartupReminders reminders)
{
    return std::exchange(startupReminders(), std::move(reminders));
}

// With CustomizeWindowHint and only WindowTitleHint, the title bar has no close button; Escape
// still reaches done through QDialog's reject.
Tt_login::Tt_login(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("t_login"));
    setWindowTitle(QStringLiteral("用户登录"));
    setFixedSize(512, 390);

    auto* version = label(this, "lbl6", QStringLiteral(" 版本号:V1.7.0"));
    QPushButton* versionButton = nullptr;
    // ButtonBar writes the created button into versionButton, which the next line dereferences.
    QHBoxLayout* top =
        ButtonBar(this, {{"btn3", QStringLiteral("(新版本检测）"), &versionButton, [this] { checkVersion(); }}}, version);
    versionButton->setFlat(true);
    auto* img1 = label(this, "img1", QStringLiteral("石韵通"));
    img1->setAlignment(Qt::AlignCenter);
    img1->setMinimumHeight(70);
    img1->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: bold; color: #24507a; background: #eef3f8;"));

    auto* fields = new QWidget(this);
    FormRows rows(fields);
    rows.layout()->setContentsMargins(0, 0, 0, 0);
    m_pickUser = PlainButton(fields, "btn4", QStringLiteral("选择账户"));
    m_pickUser->setToolTip(QStringLiteral("选择登录用户"));
    // The 选择账户 button sits as the trailing widget of the number row.
    m_number = rows.add(QStringLiteral("用户编号"), textBox(fields, "cxtxtdt1", false), Optional, m_pickUser);
    // Called after rows.add, because the caption label exists only once the row is built.
    nameCaption(m_number, "lbl1");
    m_userName = rows.add(QStringLiteral("您选择的用户是:"), label(fields, "lbl3", QString()));
    nameCaption(m_userName, "lbl11");
    m_password = rows.add(QStringLiteral("口令"), textBox(fields, "cxtxtdt2", false));
    nameCaption(m_password, "lbl2");
    m_password->setEchoMode(QLineEdit::Password);
    // The initial password of new users is a setting and is never shown here.
    rows.addWide(label(fields, "lbl7", QStringLiteral("新用户的初始口令请向系统管理员索取")));
    auto* databaseButton = PlainButton(fields, "rzbtbtn1", QStringLiteral("数据库"));
    // The row has no caption; the button beside the box serves as its label.
    m_database = rows.add(QString(), textBox(fields, "cxtxtdt3", true), Optional, databaseButton);
    auto* timeButton = PlainButton(fields, "rzbtbtn2", QStringLiteral("校对时间"));
    m_clock = rows.add(QString(), textBox(fields, "cxtxtdt4", true), Optional, timeButton);
    auto* folderButton = PlainButton(fields, "RzBitBtn1", QStringLiteral("安装路径"));
    m_programFolder = rows.add(QString(), textBox(fields, "cxtxtdt5", true), Optional, folderButton);
    rows.layout()->setColumnStretch(1, 1);

    auto* texts = new QVBoxLayout;
    texts->addWidget(label(this, "lbl4", QStringLiteral("石韵通 建材陶瓷进销存管理系统")));
    texts->addWidget(label(this, "lbl5", Tt_main::supportLine()));
    QHBoxLayout* bottom = ButtonBar(this, {{"btn1", QStringLiteral("登陆"), &m_logIn, [this] { logIn(); }},
                                           {"btn2", QStringLiteral("退出"), nullptr, [this] { quitProgram(); }}});
    bottom->insertLayout(0, texts, 1);
    m_logIn->setAutoDefault(true);  // Enter on the focused button logs in

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(img1);
    layout->addWidget(fields);
    layout->addStretch();
    layout->addLayout(bottom);

    m_clockTimer = new QTimer(this);
    m_clockTimer->setObjectName(QStringLiteral("tmr1"));
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &Tt_login::showClock);
    m_clockTimer->start();
    // Called at once so the clock box is not empty during the first second.
    showClock();

    // Decided at construction: a picker installed later does not enable the button, though
    // pickUser checks for one again.
    m_pickUser->setEnabled(bool(userPicker()));
    if (!userPicker())
        m_pickUser->setToolTip(QStringLiteral("选择登录用户（尚未开放）"));

    OnClick(m_pickUser, [this] { pickUser(); });
    OnClick(databaseButton, [this] { chooseDatabase(); });
    OnClick(timeButton, [this] { setSystemTime(); });
    OnClick(folderButton, [this] { openProgramFolder(); });
    // Every edit runs numberChanged, which may connect to the database; this is why a failing
    // server is remembered in m_lookupFailed.
    connect(m_number, &QLineEdit::textChanged, this, &Tt_login::numberChanged);
    m_number->installEventFilter(this);
    m_password->installEventFilter(this);
}

void Tt_login::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only a show the program asks for runs FormShow; a spontaneous one from the window system,
    // such as restoring from minimized, does not.
    if (!e->spontaneous())
        FormShow();
}

void Tt_login::FormShow()
{
    // The remembered choice is read again at each show, and the lookup-failure mark is cleared, so
    // the chosen database is tried afresh.
    m_choice = ChosenDatabase();
    m_lookupFailed.clear();
    showChoice();
    m_programFolder->setText(AppPaths::programDir());
    m_number->setFocus();
}

void Tt_login::showClock()
{
    m_clock->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd H:mm:ss")));
}

// Enter in the number box opens the picker when the box is empty and otherwise moves to the
// password; Enter in the password box only moves focus to 登陆, so a second Enter logs in. Returning
// true keeps the key from the line edit.
bool Tt_login::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_number) {
                if (m_number->text().trimmed().isEmpty())
                    pickUser();
                else
                    m_password->setFocus();
                return true;
            }
            if (watched == m_password) {
                m_logIn->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tt_login::keyPressEvent(QKeyEvent* e)
{
    // Keys PressFocusedButton does not take reach QDialog's handling, which includes Escape
    // rejecting the dialog.
    if (!PressFocusedButton(this, e))
        QDialog::keyPressEvent(e);
}

void Tt_login::showChoice()
{
    // A server shows as "服务器 host:port/database"; a file as its path, which the login reads back.
    m_database->setText(m_choice.server ? m_choice.address.display() : m_choice.file);
    m_database->setToolTip(m_database->text());
    // The cursor goes to the start so a long path shows its beginning rather than its end.
    m_database->setCursorPosition(0);
}

DatabaseChoice Tt_login::currentChoice() const
{
    DatabaseChoice c = m_choice;
    // For a file the text box wins; a server choice is returned as stored.
    if (!c.server)
        c.file = m_database->text().trimmed();
    return c;
}

QString Tt_login::databasePath() const
{
    return currentChoice().path().trimmed();
}

bool Tt_login::serverFieldsComplete()
{
    // A file choice always passes; only a server's fields are checked.
    if (!m_choice.server)
        return true;
    const QString missing = CheckServerFields(m_choice.address);
    if (missing.isEmpty())
        return true;
    ShowMessage(ConnectFailedText() + u'\n' + missing, this);
    return false;
}

void Tt_login::logIn()
{
    // Clearing the mark lets 登陆 try a server again even after the name preview failed on it.
    m_lookupFailed.clear();
    if (!serverFieldsComplete())
        return;
    const QString path = databasePath();
    try {
        // The choice is saved before any connection, so even a failed login remembers it.
        SaveDatabaseChoice(currentChoice());
    } catch (const std::exception& e) {
        // Only the remembered choice is lost; the login itself goes on.
        LogFailure(QStringLiteral("数据库路径未能保存"), e);
    }
    LoginHooks hooks;
    // A server is found first beside the window's thread: a server or a name server that does
    // not answer holds nothing here.
    QString unreachable;
    // A file path yields an empty array rather than nothing, so files pass this check.
    const std::optional<QByteArray> at = reachServer(path, &unreachable);
    if (!at) {
        LogFailure(ConnectFailedText(), DbError(unreachable));
        ShowMessage(ConnectFailureText(path, unreachable), this);
        return;
    }
    hooks.serverAt = *at;
    // The WaitGuard lives in an inner block, so the wait window is gone before the failure message
    // opens.
    hooks.upgrade = [this](Db& db) {
        bool failed = false;
        {
            WaitGuard wait(UpgradeWaitText());
            try {
                UpgradeSchema(db);
            } catch (const DbError& e) {
                LogFailure(UpgradeFailureText(), e);
                failed = true;
            }
        }
        if (failed)
            Msg(UpgradeFailureText(), QStringLiteral("温馨提示"), QMessageBox::NoIcon, QMessageBox::Ok, this);
    };
    hooks.reminders = startupReminders();
    // The migrations of a file written by an earlier build say what they are doing.
    bool waiting = false;
    // waiting is captured by reference, which holds only during the RunLoginSequence call below.
    hooks.progress = [&waiting](const QString& text) {
        waiting = true;
        ShowWait(text);
    };
    const LoginOutcome r = RunLoginSequence(Db::main(), path, m_number->text(), m_password->text(), hooks);
    // The wait window is cleared only if a migration opened it.
    if (waiting)
        ShowWait(QString());
    switch (r.status) {
    case LoginStatus::LoggedIn:
        // Set before accept so FormClose, reached through done, knows this dialog logged someone
        // in and skips the reconnect.
        m_loggedInHere = true;
        if (!r.migrationNotes.isEmpty())
            Msg(r.migrationNotes.join(QStringLiteral("\n")), QStringLiteral("温馨提示"), QMessageBox::Information, QMessageBox::Ok, this);
        // The group-stock notices open while the login dialog is still up, before accept closes
        // it.
        showGroupStock();
        accept();
        break;
    case LoginStatus::WrongUser:
        Msg(WrongUserText(), QStringLiteral("提示"), QMessageBox::Critical, QMessageBox::Ok, this);
        m_number->selectAll();
        m_number->setFocus();
        break;
    case LoginStatus::ConnectFailed:
        LogFailure(ConnectFailedText(), DbError(r.error));
        ShowMessage(ConnectFailureText(path, r.error), this);
        break;
    case LoginStatus::MovedToServer:
        // A MovedToServer status carries movedTo, which is dereferenced without a check.
        offerMovedServer(*r.movedTo);
        break;
    case LoginStatus::Refused:
        if (!r.mayRestore) {
            ShowMessage(r.refusal, this);
            break;
        }
        // A shop no login of this build can finish: who may restore takes it back from a copy here.
        if (Msg(r.refusal + QStringLiteral("\n\n要现在打开【备份恢复】，从备份恢复数据吗？"), QStringLiteral("提示"), QMessageBox::Warning,
                QMessageBox::Yes | QMessageBox::No, this) == QMessageBox::Yes)
            openRestore(path, r.user);
        break;
    }
}

void Tt_login::openRestore(const QString& path, const LoginUser& user)
{
    // The refused user's session is installed only for the restore screen; the previous session is
    // put back afterwards whatever Guarded catches.
    const Session before = Session::current();
    Session s;
    s.userid = user.userid;
    s.name = user.name;
    s.userbh = user.userbh;
    s.dbPath = path;
    Session::current() = s;
    Guarded(this, [this, &path] {
        connectMain(path);
        Tt_bfhf screen(this);
        OpenModal(screen);
    });
    // Nobody is logged in: the next 登陆 runs the login's steps again on what is there now.
    Session::current() = before;
    // When nobody was logged in before, the connection opened for the restore is closed.
    if (!LoggedIn())
        Db::main().close();
}

void Tt_login::showGroupStock()
{
    // Stock an earlier release left in a group of the warehouse tree: no document takes it
    // until a transfer moves it, so the shop hears where it is at every login until then.
    QStringList notices;
    // If GroupStockNotices throws, Guarded handles it and notices stay empty, so nothing is shown.
    Guarded(this, [&notices] { notices = GroupStockNotices(Db::main()); });
    if (!notices.isEmpty())
        Msg(notices.join(u'\n'), QStringLiteral("温馨提示"), QMessageBox::Information, QMessageBox::Ok, this);
}

void Tt_login::offerMovedServer(const MovedMark& mark)
{
    if (Msg(MovedFileLoginText(mark), QStringLiteral("小提示"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this) !=
        QMessageBox::Yes)
        return;
    // The file stays in DATAONE: the 数据库 dialog goes back to it on purpose only.
    m_choice = currentChoice();
    m_choice.server = true;
    m_choice.address = mark.server;
    m_lookupFailed.clear();
    showChoice();
    logIn();
}

void Tt_login::quitProgram()
{
    // Asking for the end first means FormClose's own request does nothing more, and RunLoginDialog
    // returns false even on a re-login.
    RequestTerminate();
    reject();
}

void Tt_login::checkVersion()
{
    ShowMessage(RunVersionCheck(), this);
}

bool Tt_login::connectForLookup()
{
    // A key typed while the server is being reached: the preview under way reads the number as
    // it is once it is.
    if (m_reaching)
        return false;
    // A file choice always goes on to connect below; only a server is reused or skipped.
    const QString path = databasePath();
    Db& db = Db::main();
    if (m_choice.server) {
        // A server is reached over the network: one connection serves every key typed, and one
        // that failed is not tried again per key (登陆 tries it again).
        if (db.connected() && db.path() == path)
            return true;
        // A server that already failed is not tried again at each key; 登陆, a new choice or the
        // next show clears this mark.
        if (m_lookupFailed == path)
            return false;
        if (!serverFieldsComplete()) {
            // Missing server fields also mark the path, so the message is not repeated at each
            // key.
            m_lookupFailed = path;
            return false;
        }
    }
    try {
        EnsureDefaultDatabase(path);
        // TypingGoesOn closes only the buttons while the server is reached, so the number box
        // keeps taking keys.
        connectMain(path, WhileReaching::TypingGoesOn);
    } catch (const ShopRestoring& e) {
        // Said as the login says it; 登陆 tries again.
        if (m_choice.server)
            m_lookupFailed = path;
        // A file choice is not marked, so the next key tries the file again.
        ShowMessage(e.message(), this);
        return false;
    } catch (const DbError& e) {
        LogFailure(ConnectFailedText(), e);
        if (m_choice.server)
            m_lookupFailed = path;
        ShowMessage(ConnectFailureText(path, e.message()), this);
        return false;
    } catch (const std::exception& e) {
        // Any other failure shows only the general text and leaves no mark, so the next key tries
        // again.
        LogFailure(ConnectFailedText(), e);
        ShowMessage(ConnectFailedText(), this);
        return false;
    }
    return true;
}

std::optional<QByteArray> Tt_login::reachServer(const QString& path, QString* failure, WhileReaching input)
{
    // An empty array stands for "no server"; connectMain passes it on for a file.
    if (!IsServerAddress(path))
        return QByteArray();
    ServerReach found;
    // By default the whole dialog is closed to input; TypingGoesOn closes only its push buttons.
    QList<QWidget*> closed{this};
    if (input == WhileReaching::TypingGoesOn) {
        closed.clear();
        for (QPushButton* b : findChildren<QPushButton*>())
            closed << b;
    }
    // m_reaching brackets the wait: done refuses to close and connectForLookup returns at once
    // while it is set.
    m_reaching = true;
    RunBesideWindow(closed, QStringLiteral("正在连接数据库服务器 %1 ...").arg(DatabaseDisplayName(path)),
                    [&found, path] { found = ReachServer(path); });
    m_reaching = false;
    if (found.answered)
        return found.hostaddr;
    *failure = found.error;
    return std::nullopt;
}

void Tt_login::connectMain(const QString& path, WhileReaching input)
{
    QString failure;
    const std::optional<QByteArray> at = reachServer(path, &failure, input);
    if (!at)
        throw DbError(failure);
    // The server's addresses found above are handed to the connection, so it does not look the
    // name up again.
    Db::main().ConnectDatabase(path, *at);
}

void Tt_login::pickUser()
{
    // Without an installed picker the button is disabled, and Enter on an empty number does
    // nothing.
    if (!userPicker())
        return;
    // The picker reads users from the database, so the connection is made first; a failure has
    // already been shown.
    if (!connectForLookup())
        return;
    QString userbh;
    QString name;
    bool chosen = false;
    try {
        chosen = userPicker()(this, &userbh, &name);
    } catch (const std::exception& e) {
        LogFailure(ConnectFailedText(), e);
        ShowMessage(ConnectFailedText(), this);
        return;
    }
    if (!chosen)
        return;
    // Setting the number fires numberChanged, which looks the name up again and writes it into the
    // same label.
    m_number->setText(userbh);
    m_userName->setText(name);
    m_password->setFocus();
}

void Tt_login::numberChanged()
{
    if (!connectForLookup())
        return;
    try {
        // Each edit looks up the name for the untrimmed text as typed.
        m_userName->setText(UserNameByNumber(Db::main(), m_number->text()));
    } catch (const std::exception& e) {
        LogFailure(ConnectFailedText(), e);
        ShowMessage(ConnectFailedText(), this);
    }
}

void Tt_login::chooseDatabase()
{
    if (Msg(QStringLiteral("您确定要调整数据库连接吗？(首次登陆用户建议不要随意调整)"), QStringLiteral("小提示"),
            QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    Tt_sjklj chooser(currentChoice(), this);
    // Cancelling the chooser leaves the current choice untouched.
    if (OpenModal(chooser) != QDialog::Accepted)
        return;
    m_choice = chooser.choice();
    m_lookupFailed.clear();
    showChoice();
    // No connection is tried until the next login, name preview or picker.
    try {
        // Saved at once, so the new choice is used at the next start even if nobody logs in now.
        SaveDatabaseChoice(m_choice);
    } catch (const std::exception& e) {
        // The dialog keeps the choice for this login.
        LogFailure(QStringLiteral("数据库路径未能保存"), e);
    }
}

void Tt_login::setSystemTime()
{
    // splitCommand turns the configured command line into the program and its arguments.
    StartHelper(QProcess::splitCommand(DateTimeSettingsCommand()), MissingDateTimeSettingsText(), this);
}

void Tt_login::openProgramFolder()
{
    const QString dir = m_programFolder->text().trimmed();
    // An empty folder box opens nothing.
    if (!dir.isEmpty())
        OpenDocument(dir, this);
}

void Tt_login::done(int r)
{
    // Closed while a server is being reached: the login goes on from where it waits.
    if (m_reaching)
        return;
    // FormClose runs before QDialog::done, and its m_closed flag keeps a second done from
    // repeating its work.
    FormClose();
    QDialog::done(r);
}

void Tt_login::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    m_clockTimer->stop();
    // Nobody logged in since start-up: closing means the program ends.
    if (!LoggedIn()) {
        RequestTerminate();
        return;
    }
    // This dialog logged a user in, so the new connection stays.
    if (m_loggedInHere)
        return;
    // An abandoned re-login keeps the operator, so it also keeps the operator's database.
    const Session& s = Session::current();
    if (!s.loggedIn() || s.dbPath.isEmpty())
        return;
    Db& db = Db::main();
    // samePath keeps a relative and an absolute spelling of the same file from forcing a
    // reconnect.
    if (db.connected() && samePath(db.path(), s.dbPath))
        return;
    try {
        // The reconnect closes the whole dialog to input while a server is reached.
        connectMain(s.dbPath);
    } catch (const DbError& e) {
        LogFailure(ConnectFailedText(), e);
        ShowMessage(ConnectFailedText(), this);
    }
}

bool RunLoginDialog(QWidget* parent)
{
    Tt_login dlg(parent);
    OpenModal(dlg);
    // However the dialog ended: without anyone logged in the program cannot go on.
    if (!LoggedIn())
        RequestTerminate();
    // A user may be logged in while 退出 was pressed on a re-login; the result is false then too.
    return LoggedIn() && !TerminateRequested();
}

}  // namespace syt::ui
