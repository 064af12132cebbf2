#include "ui/shell/f_login.h"

#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/data/dbsettings.h"
#include "core/shell/login.h"
#include "core/shell/newshop.h"
#include "core/shell/session.h"
#include "core/shell/upgrade.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/waitwindow.h"
#include "ui/shell/f_main.h"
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

bool g_terminateRequested = false;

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

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

bool samePath(const QString& a, const QString& b)
{
    return QFileInfo(a.trimmed()).absoluteFilePath() == QFileInfo(b.trimmed()).absoluteFilePath();
}

}  // namespace

void RequestTerminate()
{
    if (g_terminateRequested)
        return;
    g_terminateRequested = true;
    if (terminateHandler()) {
        terminateHandler()();
        return;
    }
    // Queued, so that it also ends a program whose main loop has not started yet.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

TerminateHandler SetTerminateHandler(TerminateHandler handler)
{
    return std::exchange(terminateHandler(), std::move(handler));
}

bool TerminateRequested()
{
    return g_terminateRequested;
}

void ResetTerminateRequested()
{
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

Tt_login::Tt_login(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("t_login"));
    setWindowTitle(QStringLiteral("用户登录"));
    setFixedSize(512, 390);

    auto* btn3 = button(this, "btn3", QStringLiteral("(新版本检测）"));
    btn3->setFlat(true);
    auto* lbl6 = label(this, "lbl6", QStringLiteral(" 版本号:V1.7.0"));
    auto* img1 = label(this, "img1", QStringLiteral("石韵通"));
    img1->setAlignment(Qt::AlignCenter);
    img1->setMinimumHeight(70);
    img1->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: bold; color: #24507a; background: #eef3f8;"));

    auto* lbl1 = label(this, "lbl1", QStringLiteral("用户编号"));
    m_cxtxtdt1 = textBox(this, "cxtxtdt1", false);
    m_btn4 = button(this, "btn4", QStringLiteral("选择账户"));
    m_btn4->setToolTip(QStringLiteral("选择登录用户"));
    auto* lbl11 = label(this, "lbl11", QStringLiteral("您选择的用户是:"));
    m_lbl3 = label(this, "lbl3", QString());
    auto* lbl2 = label(this, "lbl2", QStringLiteral("口令"));
    m_cxtxtdt2 = textBox(this, "cxtxtdt2", false);
    m_cxtxtdt2->setEchoMode(QLineEdit::Password);
    // The initial password of new users is a setting and is never shown here.
    auto* lbl7 = label(this, "lbl7", QStringLiteral("新用户的初始口令请向系统管理员索取"));

    m_cxtxtdt3 = textBox(this, "cxtxtdt3", true);
    auto* rzbtbtn1 = button(this, "rzbtbtn1", QStringLiteral("数据库"));
    m_cxtxtdt4 = textBox(this, "cxtxtdt4", true);
    auto* rzbtbtn2 = button(this, "rzbtbtn2", QStringLiteral("校对时间"));
    m_cxtxtdt5 = textBox(this, "cxtxtdt5", true);
    auto* RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("安装路径"));

    m_btn1 = button(this, "btn1", QStringLiteral("登陆"));
    m_btn1->setAutoDefault(true);  // Enter on the focused button logs in
    auto* btn2 = button(this, "btn2", QStringLiteral("退出"));
    auto* lbl4 = label(this, "lbl4", QStringLiteral("石韵通 建材陶瓷进销存管理系统"));
    auto* lbl5 = label(this, "lbl5", Tt_main::supportLine());

    auto* top = new QHBoxLayout;
    top->addWidget(lbl6);
    top->addStretch();
    top->addWidget(btn3);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(lbl1, row, 0);
    grid->addWidget(m_cxtxtdt1, row, 1);
    grid->addWidget(m_btn4, row++, 2);
    grid->addWidget(lbl11, row, 0);
    grid->addWidget(m_lbl3, row++, 1, 1, 2);
    grid->addWidget(lbl2, row, 0);
    grid->addWidget(m_cxtxtdt2, row++, 1, 1, 2);
    grid->addWidget(lbl7, row++, 1, 1, 2);
    grid->addWidget(m_cxtxtdt3, row, 0, 1, 2);
    grid->addWidget(rzbtbtn1, row++, 2);
    grid->addWidget(m_cxtxtdt4, row, 0, 1, 2);
    grid->addWidget(rzbtbtn2, row++, 2);
    grid->addWidget(m_cxtxtdt5, row, 0, 1, 2);
    grid->addWidget(RzBitBtn1, row++, 2);
    grid->setColumnStretch(1, 1);

    auto* bottom = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(lbl4);
    texts->addWidget(lbl5);
    bottom->addLayout(texts, 1);
    bottom->addWidget(m_btn1);
    bottom->addWidget(btn2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(img1);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(bottom);

    m_tmr1 = new QTimer(this);
    m_tmr1->setObjectName(QStringLiteral("tmr1"));
    m_tmr1->setInterval(1000);
    connect(m_tmr1, &QTimer::timeout, this, &Tt_login::tmr1Timer);
    m_tmr1->start();
    tmr1Timer();

    m_btn4->setEnabled(bool(userPicker()));
    if (!userPicker())
        m_btn4->setToolTip(QStringLiteral("选择登录用户（尚未开放）"));

    connect(m_btn1, &QPushButton::clicked, this, &Tt_login::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_login::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &Tt_login::btn3Click);
    connect(m_btn4, &QPushButton::clicked, this, &Tt_login::btn4Click);
    connect(rzbtbtn1, &QPushButton::clicked, this, &Tt_login::rzbtbtn1Click);
    connect(rzbtbtn2, &QPushButton::clicked, this, &Tt_login::rzbtbtn2Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tt_login::RzBitBtn1Click);
    connect(m_cxtxtdt1, &QLineEdit::textChanged, this, &Tt_login::cxtxtdt1PropertiesChange);
    m_cxtxtdt1->installEventFilter(this);
    m_cxtxtdt2->installEventFilter(this);
}

void Tt_login::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void Tt_login::FormShow()
{
    m_cxtxtdt3->setText(DatabasePath());
    m_cxtxtdt5->setText(AppPaths::programDir());
    m_cxtxtdt1->setFocus();
}

void Tt_login::tmr1Timer()
{
    m_cxtxtdt4->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd H:mm:ss")));
}

bool Tt_login::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_cxtxtdt1) {
                if (m_cxtxtdt1->text().trimmed().isEmpty())
                    btn4Click();
                else
                    m_cxtxtdt2->setFocus();
                return true;
            }
            if (watched == m_cxtxtdt2) {
                m_btn1->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tt_login::btn1Click()
{
    const QString path = m_cxtxtdt3->text().trimmed();
    try {
        SetDatabasePath(path);
    } catch (const std::exception&) {
        // Only the remembered path is lost; the login itself goes on.
    }
    LoginHooks hooks;
    hooks.upgrade = [this](Db& db) {
        bool failed = false;
        {
            WaitGuard wait(UpgradeWaitText());
            try {
                UpgradeSchema(db);
            } catch (const DbError&) {
                failed = true;
            }
        }
        if (failed)
            Msg(UpgradeFailureText(), QStringLiteral("温馨提示"), QMessageBox::NoIcon, QMessageBox::Ok, this);
    };
    hooks.reminders = startupReminders();
    const LoginOutcome r = RunLoginSequence(Db::main(), path, m_cxtxtdt1->text(), m_cxtxtdt2->text(), hooks);
    switch (r.status) {
    case LoginStatus::LoggedIn:
        m_loggedInHere = true;
        accept();
        break;
    case LoginStatus::WrongUser:
        Msg(WrongUserText(), QStringLiteral("提示"), QMessageBox::Critical, QMessageBox::Ok, this);
        m_cxtxtdt1->selectAll();
        m_cxtxtdt1->setFocus();
        break;
    case LoginStatus::ConnectFailed:
        ShowMessage(ConnectFailedText(), this);
        break;
    }
}

void Tt_login::btn2Click()
{
    RequestTerminate();
    reject();
}

void Tt_login::btn3Click()
{
    ShowMessage(RunVersionCheck(), this);
}

bool Tt_login::connectForLookup()
{
    const QString path = m_cxtxtdt3->text().trimmed();
    try {
        EnsureDefaultDatabase(path);
        Db::main().ConnectDatabase(path);
    } catch (const std::exception&) {
        ShowMessage(ConnectFailedText(), this);
        return false;
    }
    return true;
}

void Tt_login::btn4Click()
{
    if (!userPicker())
        return;
    if (!connectForLookup())
        return;
    QString userbh;
    QString name;
    bool chosen = false;
    try {
        chosen = userPicker()(this, &userbh, &name);
    } catch (const std::exception&) {
        ShowMessage(ConnectFailedText(), this);
        return;
    }
    if (!chosen)
        return;
    m_cxtxtdt1->setText(userbh);
    m_lbl3->setText(name);
    m_cxtxtdt2->setFocus();
}

void Tt_login::cxtxtdt1PropertiesChange()
{
    if (!connectForLookup())
        return;
    try {
        m_lbl3->setText(UserNameByNumber(Db::main(), m_cxtxtdt1->text()));
    } catch (const std::exception&) {
        ShowMessage(ConnectFailedText(), this);
    }
}

void Tt_login::rzbtbtn1Click()
{
    if (Msg(QStringLiteral("您确定要调整数据库连接吗？(首次登陆用户建议不要随意调整)"), QStringLiteral("小提示"),
            QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    FileDialogRequest req;
    req.kind = FileDialogRequest::Open;
    req.title = QStringLiteral("数据库");
    req.filter = QStringLiteral("数据库文件 (*.db)|*.db|所有文件 (*)|*");
    req.initialDir = QFileInfo(m_cxtxtdt3->text().trimmed()).absolutePath();
    const QString file = RunFileDialog(req, this);
    if (file.isEmpty())
        return;
    m_cxtxtdt3->setText(file);
    try {
        SetDatabasePath(file.trimmed());
    } catch (const std::exception&) {
        // The path box keeps the choice for this login.
    }
}

void Tt_login::rzbtbtn2Click()
{
    StartHelper(QProcess::splitCommand(DateTimeSettingsCommand()), MissingDateTimeSettingsText(), this);
}

void Tt_login::RzBitBtn1Click()
{
    const QString dir = m_cxtxtdt5->text().trimmed();
    if (!dir.isEmpty())
        OpenDocument(dir, this);
}

void Tt_login::done(int r)
{
    FormClose();
    QDialog::done(r);
}

void Tt_login::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    m_tmr1->stop();
    if (!LoggedIn()) {
        RequestTerminate();
        return;
    }
    if (m_loggedInHere)
        return;
    // An abandoned re-login keeps the operator, so it also keeps the operator's database.
    const Session& s = Session::current();
    if (!s.loggedIn() || s.dbPath.isEmpty())
        return;
    Db& db = Db::main();
    if (db.connected() && samePath(db.path(), s.dbPath))
        return;
    try {
        db.ConnectDatabase(s.dbPath);
    } catch (const DbError&) {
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
    return LoggedIn() && !TerminateRequested();
}

}  // namespace syt::ui
