/*
 * Builds the login's database-connection dialog, which offers either a local database file or a
 * PostgreSQL server address, and carries out the server actions from it. The constructor fills the
 * boxes from the incoming DatabaseChoice, and followChoice enables only the group box whose radio
 * is checked. Each server button first passes checkedAddress. Test and create then run their work
 * through triedBesideWindow, which hands back a DbError instead of throwing it, while the move
 * runs under a WaitGuard and catches any std::exception. The file's moved mark is cached in
 * m_fileMark by showFileMark and read again before OK accepts a file.
 */
#include "ui/shell/f_sjklj.h"

#include "core/admin/servermove.h"
#include "core/data/failurelog.h"
#include "core/data/movedmark.h"
#include "core/shell/newshop.h"
#include "core/shell/session.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/waitwindow.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace syt::ui {

namespace {

// Makes a line edit owned by parent that is not yet in any layout; the caller places it through
// FormRows.
QLineEdit* box(QWidget* parent, const char* name, const QString& placeholder = QString())
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setPlaceholderText(placeholder);
    return e;
}

// Runs work on a thread beside the window's (RunBesideWindow): connections of its own, while
// the window answers a server or a name server that keeps it waiting. The database failure it
// met, if any.
std::optional<DbError> triedBesideWindow(QWidget* window, const QString& text, const std::function<void()>& work)
{
    std::optional<DbError> failed;
    // Only DbError is caught and kept; any other exception leaves the lambda untouched.
    RunBesideWindow({window}, text, [&failed, &work] {
        try {
            work();
        } catch (const DbError& e) {
            failed = e;
        }
    });
    return failed;
}

}  // namespace

// m_current is kept whole so that choice() carries over every field this dialog does not show.
Tt_sjklj::Tt_sjklj(const DatabaseChoice& current, QWidget* parent) : Tt_base_1(parent), m_current(current)
{
    setObjectName(QStringLiteral("t_sjklj"));
    setWindowTitle(QStringLiteral("数据库连接"));
    resize(560, 420);

    m_rbFile = new QRadioButton(QStringLiteral("本机的数据库文件（默认）"), this);
    m_rbFile->setObjectName(QStringLiteral("rbFile"));
    m_fileBox = new QGroupBox(this);
    m_fileBox->setObjectName(QStringLiteral("grpFile"));
    {
        FormRows rows(m_fileBox);
        auto* browse = PlainButton(m_fileBox, "btnFile", QStringLiteral("浏览..."));
        m_txtFile = rows.add(QStringLiteral("文件"), box(m_fileBox, "txtFile"), Optional, browse);
        // The path changes only through 浏览..., which also re-reads the moved mark; typed paths
        // would skip that refresh.
        m_txtFile->setReadOnly(true);
        OnClick(browse, [this] { btnFileClick(); });
        m_lblMoved = new QLabel(m_fileBox);
        m_lblMoved->setObjectName(QStringLiteral("lblMoved"));
        m_lblMoved->setWordWrap(true);
        m_lblMoved->setStyleSheet(QStringLiteral("color: #a04000;"));
        rows.addWide(m_lblMoved);
    }

    m_rbServer = new QRadioButton(QStringLiteral("数据库服务器（PostgreSQL，多台电脑共用）"), this);
    m_rbServer->setObjectName(QStringLiteral("rbServer"));
    m_serverBox = new QGroupBox(this);
    m_serverBox->setObjectName(QStringLiteral("grpServer"));
    {
        FormRows rows(m_serverBox);
        m_txtHost = rows.add(QStringLiteral("服务器地址"),
                             box(m_serverBox, "txtHost", QStringLiteral("主机名或 IP 地址，本机可填套接字目录 /var/run/postgresql")),
                             Required);
        m_txtPort = rows.add(QStringLiteral("端口"), box(m_serverBox, "txtPort"), Required);
        // An empty box still reaches address(), where toInt() gives 0, and the port range check in
        // checkedAddress then points at this box.
        m_txtPort->setValidator(new QIntValidator(1, 65535, m_txtPort));
        m_txtDatabase = rows.add(QStringLiteral("数据库名"), box(m_serverBox, "txtDatabase"), Required);
        m_txtUser = rows.add(QStringLiteral("用户名"), box(m_serverBox, "txtUser", QStringLiteral("不填即本机用户名")));
        auto* note = new QLabel(ServerPasswordNote(), m_serverBox);
        note->setObjectName(QStringLiteral("lblPassword"));
        note->setWordWrap(true);
        rows.addWide(note);
        QHBoxLayout* serverButtons = ButtonBar(m_serverBox, {{"btnTest", QStringLiteral("测试连接"), nullptr, [this] { btnTestClick(); }},
                                                             {"btnCreate", QStringLiteral("新建数据库"), nullptr,
                                                              [this] { btnCreateClick(); }},
                                                             {"btnMove", QStringLiteral("把数据文件迁移到服务器…"), nullptr,
                                                              [this] { btnMoveClick(); }}});
        // The button bar spans every column of a new row under the last field row.
        rows.layout()->addLayout(serverButtons, rows.rowCount(), 0, 1, rows.layout()->columnCount());
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_rbFile);
    layout->addWidget(m_fileBox);
    layout->addWidget(m_rbServer);
    layout->addWidget(m_serverBox);
    layout->addStretch();
    layout->addLayout(ButtonBar(this, {{"btnOk", QStringLiteral("确定"), nullptr, [this] { btnOkClick(); }},
                                       {"btnCancel", QStringLiteral("取消(Esc)"), nullptr, CloseScreen(this)}}));

    m_txtFile->setText(current.file);
    m_txtHost->setText(current.address.host);
    // A port of 0 or less from the stored choice shows as 5432, PostgreSQL's default port, and an
    // empty database name shows as shiyuntong.
    m_txtPort->setText(QString::number(current.address.port > 0 ? current.address.port : 5432));
    m_txtDatabase->setText(current.address.database.isEmpty() ? QStringLiteral("shiyuntong") : current.address.database);
    m_txtUser->setText(current.address.user);
    (current.server ? m_rbServer : m_rbFile)->setChecked(true);
    // Only the file radio is connected: both radios share this parent and are auto-exclusive, so
    // checking either one toggles the file radio.
    connect(m_rbFile, &QRadioButton::toggled, this, [this] { followChoice(); });
    // The radio was checked before the connection existed, so the boxes are enabled here by hand
    // once.
    followChoice();
    showFileMark();
}

void Tt_sjklj::showFileMark()
{
    // The cached mark is what confirmFileNotMoved asks about and whose server chooseServer fills
    // in.
    m_fileMark = MovedFileMarkOf(m_txtFile->text());
    // With no mark the label gets empty text and is hidden.
    m_lblMoved->setText(m_fileMark ? MovedFileText(*m_fileMark) + QStringLiteral("，不再记账：请选用该服务器") : QString());
    m_lblMoved->setVisible(m_fileMark.has_value());
}

// Used when the operator declines to go back to a moved file. The port is shown exactly as given,
// with no 5432 fallback.
void Tt_sjklj::chooseServer(const ServerAddress& a)
{
    m_txtHost->setText(a.host);
    m_txtPort->setText(QString::number(a.port));
    m_txtDatabase->setText(a.database);
    m_txtUser->setText(a.user);
    m_rbServer->setChecked(true);
    followChoice();
    m_txtHost->setFocus();
}

void Tt_sjklj::FormShow()
{
    // The cursor starts on the host when the server is chosen, otherwise on the file radio.
    if (m_rbServer->isChecked())
        m_txtHost->setFocus();
    else
        m_rbFile->setFocus();
}

void Tt_sjklj::followChoice()
{
    m_fileBox->setEnabled(m_rbFile->isChecked());
    m_serverBox->setEnabled(m_rbServer->isChecked());
}

ServerAddress Tt_sjklj::address() const
{
    ServerAddress a;
    a.host = m_txtHost->text().trimmed();
    // toInt() gives 0 for an empty or non-numeric box; " 5432 " becomes 5432 after trimming.
    a.port = m_txtPort->text().trimmed().toInt();
    a.database = m_txtDatabase->text().trimmed();
    a.user = m_txtUser->text().trimmed();
    return a;
}

// a is filled even when the check fails.
bool Tt_sjklj::checkedAddress(ServerAddress* a)
{
    *a = address();
    // An empty message means every required field is acceptable.
    const QString missing = CheckServerFields(*a);
    if (missing.isEmpty())
        return true;
    ShowMessage(missing, this);
    // Focus goes to the first faulty box in the order host, port, database. Host "db1" with port 0
    // lands on the port box, and any other complaint lands on the database box.
    QLineEdit* fix = a->host.isEmpty() ? m_txtHost : (a->port <= 0 || a->port > 65535) ? m_txtPort : m_txtDatabase;
    fix->selectAll();
    fix->setFocus();
    return false;
}

DatabaseChoice Tt_sjklj::choice() const
{
    // Both the file and the address are written whatever radio is checked, so switching back later
    // keeps both.
    DatabaseChoice c = m_current;
    c.server = m_rbServer->isChecked();
    c.file = m_txtFile->text().trimmed();
    c.address = address();
    return c;
}

void Tt_sjklj::btnFileClick()
{
    FileDialogRequest req;
    req.kind = FileDialogRequest::Open;
    req.title = QStringLiteral("数据库");
    req.filter = QStringLiteral("数据库文件 (*.db)|*.db|所有文件 (*)|*");
    req.initialDir = QFileInfo(m_txtFile->text().trimmed()).absolutePath();
    // The one chooser that may pick the open database: it only keeps the path.
    req.databaseChoice = true;
    // A cancelled dialog returns an empty string and leaves the box as it was.
    const QString file = RunFileDialog(req, this);
    if (file.isEmpty())
        return;
    m_txtFile->setText(file.trimmed());
    // The newly chosen file may carry its own mark, so the label is refreshed.
    showFileMark();
}

bool Tt_sjklj::btnTestClick()
{
    ServerAddress a;
    if (!checkedAddress(&a))
        return false;
    QString text;
    std::optional<ServerDatabase> found;
    // A connection of its own: the program's stays where it is until the login.
    const std::optional<DbError> failed = triedBesideWindow(this, QStringLiteral("正在连接数据库服务器 %1:%2 ...").arg(a.host).arg(a.port),
                                                            [&found, a] { found = ProbeServerDatabase(a); });
    // On failure found stays empty, so the comparison at the end yields false.
    if (failed) {
        LogFailure(QStringLiteral("测试连接失败"), *failed);
        text = ConnectFailureText(a.text(), failed->message());
    } else {
        text = ServerProbeText(a, *found);
    }
    ShowMessage(text, this);
    // Only a shop database counts as success; other answers still show their text but return
    // false.
    return found == ServerDatabase::Shop;
}

bool Tt_sjklj::btnCreateClick()
{
    ServerAddress a;
    if (!checkedAddress(&a))
        return false;
    // The name rule is checked before the confirmation, so the operator is not asked about a name
    // that cannot be created.
    if (!PlainDatabaseName(a.database)) {
        ShowMessage(QStringLiteral("新建的数据库名只能由字母、数字和下划线组成，且不以数字开头"), this);
        m_txtDatabase->selectAll();
        m_txtDatabase->setFocus();
        return false;
    }
    if (Msg(QStringLiteral("在数据库服务器 %1:%2 上新建数据库 %3 吗？").arg(a.host).arg(a.port).arg(a.database),
            QStringLiteral("小提示"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return false;
    QString failure;
    const std::optional<DbError> failed = triedBesideWindow(this, QStringLiteral("正在新建数据库，请稍候..."), [a] { CreateShopDatabase(a.text()); });
    if (failed) {
        LogFailure(QStringLiteral("新建数据库失败"), *failed);
        failure = CreateFailureText(a, failed->message());
    }
    if (!failure.isEmpty()) {
        ShowMessage(failure, this);
        return false;
    }
    // The new database is not selected automatically; the dialog stays open until OK.
    ShowMessage(QStringLiteral("已新建数据库：%1\n按“确定”选用它，再以系统管理员（用户编号 001）登录").arg(a.display()), this);
    return true;
}

bool Tt_sjklj::btnMoveClick()
{
    ServerAddress a;
    if (!checkedAddress(&a))
        return false;
    FileDialogRequest req;
    req.kind = FileDialogRequest::Open;
    req.title = QStringLiteral("选择要迁移的数据文件");
    req.filter = QStringLiteral("数据库文件 (*.db)|*.db|所有文件 (*)|*");
    req.initialDir = QFileInfo(m_txtFile->text().trimmed()).absolutePath();
    // Only the path is kept: the move opens the file through SQLite, as a login does.
    req.databaseChoice = true;
    // The file picked here is separate from the file box, which is left unchanged.
    const QString file = RunFileDialog(req, this).trimmed();
    if (file.isEmpty())
        return false;
    if (Msg(QStringLiteral("把数据文件 %1 迁移到 %2 吗？\n数据文件会先像登录时一样升级到当前版本；服务器上的数据库必须是空的，"
                           "使用此文件的其他程序要先退出。迁移后此文件不再记账。")
                .arg(file, a.display()),
            QStringLiteral("小提示"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return false;
    QString text;
    bool moved = false;
    {
        // The guard's scope closes before ShowMessage, so the wait window is gone when the result
        // box appears.
        WaitGuard wait(QStringLiteral("正在迁移数据，请稍候..."));
        try {
            // Runs on the window's own thread, with each reported step shown in the wait window;
            // the current operator's userid goes with the move.
            const ServerMove m = MoveFileToServer(file, a.text(), Session::current().userid, [](const QString& step) { ShowWait(step); });
            text = ServerMoveText(m, a.text());
            moved = true;
        } catch (const std::exception& e) {
            // The whole error (the driver's text, the statement) to the log; the box says
            // what happened and what to do.
            LogFailure(QStringLiteral("迁移数据失败"), e);
            text = QStringLiteral("迁移失败，服务器上的数据库没有改变：\n") + MoveFailureText(e, a.text());
        }
    }
    ShowMessage(text, this);
    // The mark is re-read from the file box's path, so the label changes only when that file is
    // the one just moved.
    if (moved)
        showFileMark();
    return moved;
}

bool Tt_sjklj::confirmFileNotMoved()
{
    // The mark is read again right before deciding, so a move made since the dialog opened is
    // counted.
    showFileMark();
    if (!m_fileMark)
        return true;
    const QString file = m_txtFile->text().trimmed();
    const QString question =
        QStringLiteral("数据文件 %1：\n%2，此后的单据都记在服务器上。\n\n"
                       "改回使用此文件会取消它的迁移标记；服务器上迁移之后的单据不会回到文件中，以后只能在其中一处记账。\n"
                       "确定要改回使用此数据文件吗？（按“否”选用该服务器）")
            .arg(file, MovedFileText(*m_fileMark));
    // Answering No fills in and selects the marked server and keeps the dialog open, so a second
    // OK accepts the server.
    if (Msg(question, QStringLiteral("小提示"), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes) {
        chooseServer(m_fileMark->server);
        return false;
    }
    try {
        // If unmarking fails, the dialog stays open and the file stays marked.
        UnmarkMovedFile(file, Session::current().userid);
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("取消迁移标记失败"), e);
        ShowMessage(QStringLiteral("未能取消数据文件的迁移标记：") + FailureReason(e), this);
        return false;
    }
    showFileMark();
    return true;
}

void Tt_sjklj::btnOkClick()
{
    // A server choice is only checked field by field; no connection is attempted before accepting.
    if (m_rbServer->isChecked()) {
        ServerAddress a;
        if (!checkedAddress(&a))
            return;
    } else if (m_txtFile->text().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("请选择数据库文件"), this);
        return;
    } else if (!confirmFileNotMoved()) {
        return;
    }
    // Reached only when the server fields pass, or when the file path is non-empty and the file is
    // unmarked.
    accept();
}

}  // namespace syt::ui
