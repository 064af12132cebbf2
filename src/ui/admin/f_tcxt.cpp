/*
 * Builds the exit dialog and decides whether the program may end. The constructor lays out a fixed
 * 400x150 frameless box with two buttons. 备份退出 runs backupAndQuit, which checks for a lost server,
 * reads the backup folder and database name from the config file, and copies the database under a
 * wait window. 直接退出 runs quitNow. The dialog is accepted only when quitting is allowed; any
 * failure other than a lost connection is shown and the dialog stays open.
 */
#include "ui/admin/f_tcxt.h"

#include "core/admin/backup.h"
#include "core/data/db.h"
#include "core/data/failurekind.h"
#include "core/data/failurelog.h"
#include "core/data/inifile.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/waitwindow.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace syt::ui {

Tt_tcxt::Tt_tcxt(QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("Tt_tcxt"));
    setWindowTitle(QStringLiteral("退出系统"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // With the window frame also removed, the dialog is left through its two buttons.
    setEscCloses(false);
    setFixedSize(400, 150);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(18, 14, 18, 14);
    auto* advice = new QLabel(QStringLiteral("温馨提示:推荐您在退出系统前进行备份"), frame);
    advice->setObjectName(QStringLiteral("lbl1"));
    auto* reason = new QLabel(QStringLiteral("以备意外发生之后，可完全恢复您的数据！"), frame);
    reason->setObjectName(QStringLiteral("lbl2"));
    QPalette red = advice->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    advice->setPalette(red);
    col->addWidget(advice);
    col->addWidget(reason);
    col->addStretch();

    col->addLayout(ButtonBar(frame, {{"rzbtbtn1", QStringLiteral("备份退出"), nullptr, [this] { backupAndQuit(); }},
                                     {"rzbtbtn2", QStringLiteral("直接退出"), nullptr, [this] { quitNow(); }}}));
}

namespace {

// A server the program cannot reach takes no backup: that is said at once, with its cause,
// and the program may close without one.
bool quitWithoutBackup(const QString& why, QWidget* parent)
{
    return Msg(QStringLiteral("现在不能备份：%1\n要不备份直接退出吗？").arg(why), QStringLiteral("温馨提示"), QMessageBox::Question,
               QMessageBox::Yes | QMessageBox::No, parent) == QMessageBox::Yes;
}

}  // namespace

void Tt_tcxt::backupAndQuit()
{
    // A server already known to be lost is reported before the config is read or a wait window is
    // shown. Yes accepts the dialog; No leaves it open.
    if (Db::main().serverLost()) {
        if (quitWithoutBackup(ServerAwayText(Db::main().serverLostCause()), this))
            accept();
        return;
    }
    try {
        QString folder, database;
        const IniFile config = Config();
        // With no config file, both strings stay empty. The empty folder then goes to
        // ResolveBackupFolder and the empty name to BackupProgramDatabase.
        if (config.exists()) {
            folder = config.ReadString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF"));
            database = config.ReadString(QStringLiteral("DATA"), QStringLiteral("DATAONE"));
        }
        folder = admin::ResolveBackupFolder(folder);
        // The guard lives only inside the try block, so it is destroyed before either catch
        // handler shows its message.
        WaitGuard wait(QStringLiteral("正在备份数据库,请稍候..."));
        admin::BackupProgramDatabase(Db::main(), database,
                                     admin::BackupFileIn(folder, admin::BackupTimeStamp()));
    } catch (const DbLost& e) {
        LogFailure(admin::BackupFailureText(e), e);
        if (quitWithoutBackup(e.reason(), this))
            accept();
        return;
    } catch (const std::exception& e) {
        // Returning without accept() keeps the program running after an unexplained backup
        // failure.
        ShowFixedFailure(admin::BackupFailureText(e), e, this, QStringLiteral("错误！"), QMessageBox::Critical);
        return;
    }
    accept();
}

void Tt_tcxt::quitNow()
{
    accept();
}

}  // namespace syt::ui
