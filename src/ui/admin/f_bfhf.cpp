/*
 * Runs the backup-and-restore screen. The constructor lays out three operation buttons, a
 * backup-folder picker and read-only path fields, and FormShow fills them from the open database
 * and the CONFIG/DATABFHF setting of config.ini. Backup, restore and compact each resolve the
 * backup folder through core/admin, ask for a file where needed, show the wait window while
 * core/admin does the file work, and turn its exceptions into messages. The folder is written back
 * to config.ini quietly when the field changes, but a failed write after the picker is reported. A
 * successful restore lists what was mended, opens the exit dialog and ends the program.
 */
#include "ui/admin/f_bfhf.h"

#include "core/admin/backup.h"
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/data/inifile.h"
#include "ui/admin/f_tcxt.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/program.h"
#include "ui/kit/waitwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

namespace {

// Section and key of config.ini that hold the backup folder.
const QString kSection = QStringLiteral("CONFIG");
const QString kFolderKey = QStringLiteral("DATABFHF");

// Pairs of description and pattern separated by '|': database copies first, then every file.
QString backupFilter()
{
    return QStringLiteral("数据库备份文件 (*.db)|*.db|所有文件 (*)|*");
}

// The buttons of the operation groups are tall.
void makeTall(std::initializer_list<QPushButton*> buttons)
{
    for (QPushButton* b : buttons)
        b->setMinimumHeight(36);
}

// The fields only show paths, so their text changes only through setText, from FormShow or the
// folder picker.
QLineEdit* field(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

// Remembers a value where nobody asked for it (showing the screen, typing in the field):
// when config.ini cannot be written the value is still used for this run.
void rememberQuietly(const QString& section, const QString& key, const QString& value)
{
    try {
        Config().WriteString(section, key, value);
    } catch (const std::exception&) {
    }
}

}  // namespace

Tt_bfhf::Tt_bfhf(QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("Tt_bfhf"));
    setWindowTitle(QStringLiteral("备份恢复"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 12);
    col->setSpacing(12);

    auto* ops = new QGroupBox(QStringLiteral("数据库操作"), this);
    ops->setObjectName(QStringLiteral("rzgrpbx1"));
    QPushButton *b1 = nullptr, *b2 = nullptr, *b3 = nullptr;
    // ButtonBar stores each button it creates through the given pointer, which is how makeTall can
    // reach b1 to b3 afterwards.
    ops->setLayout(ButtonBar(ops, {{"rzbtbtn1", QStringLiteral("备份"), &b1, [this] { backup(); }},
                                   {"rzbtbtn2", QStringLiteral("恢复"), &b2, [this] { restore(); }},
                                   {"rzbtbtn3", QStringLiteral("优化"), &b3, [this] { compact(); }}}));
    makeTall({b1, b2, b3});
    col->addWidget(ops);

    auto* path = new QGroupBox(QStringLiteral("备份路径"), this);
    path->setObjectName(QStringLiteral("rzgrpbx2"));
    auto* pathRow = new QHBoxLayout(path);
    // Made by hand rather than through ButtonBar because it shares its row with the folder field,
    // which takes the stretch.
    auto* b4 = named(new QPushButton(QStringLiteral("备份路径"), path), "rzbtbtn4");
    b4->setAutoDefault(false);
    makeTall({b4});
    OnClick(b4, [this] { pickBackupFolder(); });
    m_backupFolder = field(path, "cxtxtdt2");
    pathRow->addWidget(b4);
    pathRow->addWidget(m_backupFolder, 1);
    col->addWidget(path);

    auto* other = new QGroupBox(QStringLiteral("其它"), this);
    other->setObjectName(QStringLiteral("rzgrpbx3"));
    FormRows rows(other);
    m_database = rows.add(QStringLiteral("数据库位置"), field(other, "cxtxtdt1"));
    m_programFolder = rows.add(QStringLiteral("程序位置"), field(other, "cxtxtdt3"));
    col->addWidget(other);
    col->addStretch();

    QPushButton* b5 = nullptr;
    col->addLayout(ButtonBar(this, {{"rzbtbtn5", QStringLiteral("退出(Esc)"), &b5, [this] { close(); }}}));
    makeTall({b5});

    // Connected last, so the setup above writes nothing; from here on FormShow's setText also
    // passes through backupFolderChanged.
    connect(m_backupFolder, &QLineEdit::textChanged, this, &Tt_bfhf::backupFolderChanged);
}

void Tt_bfhf::FormShow()
{
    // One read of config.ini serves the whole method.
    const IniFile config = Config();
    // The open database is the one a backup copies; the setting names it before login.
    const QString database = Db::main().connected() ? Db::main().path()
                                                     : config.ReadString(QStringLiteral("DATA"), QStringLiteral("DATAONE"));
    // A server is named as the login and the status bar name it; the address stays in config.ini.
    m_database->setText(DatabaseDisplayName(database));
    // With config.ini present its stored folder is shown even when empty, and the textChanged
    // handler writes the same value back. Without it, backupFolderChanged writes nothing, so the
    // default root and the database path are remembered here.
    if (config.exists()) {
        m_backupFolder->setText(config.ReadString(kSection, kFolderKey));
    } else {
        m_backupFolder->setText(admin::DefaultBackupRoot());
        rememberQuietly(kSection, kFolderKey, m_backupFolder->text());
        rememberQuietly(QStringLiteral("DATA"), QStringLiteral("DATAONE"), database);
    }
    m_programFolder->setText(AppPaths::programDir());
}

// Read from config.ini on every call, not taken from the connection, so the backup is told the
// path the DATAONE setting names.
QString Tt_bfhf::databasePath() const
{
    return Config().ReadString(QStringLiteral("DATA"), QStringLiteral("DATAONE"));
}

void Tt_bfhf::backupFolderChanged()
{
    // Only when config.ini exists; FormShow writes the first value itself in the other case.
    if (Config().exists())
        rememberQuietly(kSection, kFolderKey, m_backupFolder->text());
}

void Tt_bfhf::pickBackupFolder()
{
    FileDialogRequest req;
    req.kind = FileDialogRequest::Folder;
    req.title = QStringLiteral("选择备份文件夹");
    // Trimmed so stray spaces in the field do not give the dialog a folder that does not exist.
    req.initialDir = m_backupFolder->text().trimmed();
    const QString chosen = RunFileDialog(req, this);
    // A cancelled picker keeps the folder.
    if (chosen.isEmpty())
        return;
    m_backupFolder->setText(chosen);
    // Asked for: a folder that cannot be remembered is reported.
    Config().WriteString(kSection, kFolderKey, chosen);
}

void Tt_bfhf::backup()
{
    try {
        // Resolved before the dialog opens, so a folder that cannot be used fails at once and is
        // reported through BackupFailureText.
        const QString folder = admin::ResolveBackupFolder(m_backupFolder->text());
        FileDialogRequest req;
        req.kind = FileDialogRequest::Save;
        req.title = QStringLiteral("备份数据库");
        req.filter = backupFilter();
        req.defaultExt = QStringLiteral("db");
        req.initialDir = folder;
        // Only the file name of the suggested path is kept; the dialog starts in the folder
        // through initialDir.
        req.fileName = QFileInfo(admin::BackupFileIn(folder, admin::BackupTimeStamp())).fileName();
        const QString chosen = RunFileDialog(req, this).trimmed();
        if (chosen.isEmpty())
            return;
        WaitGuard wait(QStringLiteral("正在备份名称：") + admin::BackupTimeStamp()
                       + QStringLiteral("的数据库，请稍候... ..."));
        // The chosen path passes through WithDbExtension before the copy is written.
        admin::BackupProgramDatabase(Db::main(), databasePath(), admin::WithDbExtension(chosen));
    } catch (const std::exception& e) {
        ShowFixedFailure(admin::BackupFailureText(e), e, this, QStringLiteral("错误！"), QMessageBox::Critical);
        return;
    }
    // Reached only when nothing threw; a cancelled dialog returns earlier without any message.
    Msg(QStringLiteral("成功备份数据！"), QStringLiteral("提示！"), QMessageBox::Information, QMessageBox::Ok, this);
}

void Tt_bfhf::restore()
{
    // Declared outside the try so the success message below can list what the restore mended.
    QStringList mended;
    try {
        // Before a file is chosen: the restore asks again when it starts.
        admin::RefuseRestoreWhileInUse(Db::main());
        const QString folder = admin::ResolveBackupFolder(m_backupFolder->text());
        FileDialogRequest req;
        req.kind = FileDialogRequest::Open;
        req.title = QStringLiteral("选择恢复文件");
        req.filter = backupFilter();
        req.initialDir = folder;
        const QString chosen = RunFileDialog(req, this).trimmed();
        if (chosen.isEmpty())
            return;
        // The copy of the current data taken before it is replaced goes into the same folder, with
        // 恢复前的备份 in its name.
        const QString safety = admin::BackupFileIn(folder, admin::BackupTimeStamp(), QStringLiteral("恢复前的备份"));
        // Maps each stage of the restore to a wait text; Commit and Committed leave whatever the
        // window already shows.
        const auto step = [](admin::RestoreStep s) {
            switch (s) {
            case admin::RestoreStep::Check:
                ShowWait(QStringLiteral("正在检查所选的备份文件，请稍候... ..."));
                break;
            case admin::RestoreStep::SafetyCopy:
                ShowWait(QStringLiteral("正在处理恢复前的备份数据库，请稍候... ..."));
                break;
            case admin::RestoreStep::Replace:
                ShowWait(QStringLiteral("正在恢复数据库，请稍候... ..."));
                break;
            case admin::RestoreStep::Commit:
            case admin::RestoreStep::Committed:
                break;
            }
        };
        // A copy of an earlier release has no record to check it by: the user decides.
        const auto confirmUnchecked = [this] {
            // The wait window is cleared first so the question is not shown behind it.
            ShowWait(QString());
            return Msg(admin::UncheckedCopyText(), QStringLiteral("警告"), QMessageBox::Warning,
                       QMessageBox::Yes | QMessageBox::No, this)
                   == QMessageBox::Yes;
        };
        // The inner catch clears the wait window and rethrows, so each outer handler shows its
        // message with no wait window left open.
        try {
            mended = admin::RestoreDatabase(Db::main(), chosen, safety, step, confirmUnchecked);
        } catch (...) {
            ShowWait(QString());
            throw;
        }
        ShowWait(QString());
    } catch (const admin::RestoreCancelled&) {
        // A cancelled restore ends with no message.
        return;
    } catch (const admin::RestoreRefused& e) {
        ShowMessage(QStringLiteral("恢复失败：%1。\n当前的数据没有改动。").arg(e.message()), this);
        return;
    } catch (const admin::BackupNeedsAction& e) {
        // Only the first line of the message is shown in the text; the whole exception still goes
        // to ShowFixedFailure.
        ShowFixedFailure(QStringLiteral("恢复失败：%1。\n当前的数据没有改动。").arg(e.message().section(u'\n', 0, 0)), e, this);
        return;
    } catch (const std::exception& e) {
        // Whatever failed, the restore was one transaction: nothing of it stayed.
        ShowFixedFailure(QStringLiteral("恢复失败，请重试!\n当前的数据没有改动。"), e, this);
        return;
    }
    // What the copy held otherwise than this program makes it, and was put right, is the
    // shop's to know (it is in 操作日志 too).
    QString done = QStringLiteral("系统恢复成功，请重新登录系统!");
    if (!mended.isEmpty())
        done += QStringLiteral("\n\n恢复时已整理所选文件（已记入操作日志）：\n") + mended.join(u'\n');
    ShowMessage(done, this);
    // The exit dialog is modal, so the program ends only after the user has closed it.
    Tt_tcxt exitDialog(this);
    OpenModal(exitDialog);
    // The operator and every open screen belong to the old data: the program ends.
    accept();
    QuitProgram();
}

void Tt_bfhf::compact()
{
    // The screen is disabled and the wait cursor set by hand, so done must run on both the failure
    // and the success path to undo them.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto done = [this] {
        QApplication::restoreOverrideCursor();
        setEnabled(true);
    };
    QStringList counted;
    try {
        // A folder that cannot be resolved throws here, before any wait window is shown.
        const QString folder = admin::ResolveBackupFolder(m_backupFolder->text());
        const QString compacting = QStringLiteral("正在优化数据库,请稍候...");
        WaitGuard wait(compacting);
        // The check of the kept totals and their count anew say how far they are.
        counted = admin::CompactDatabase(Db::main(),
                                         admin::BackupFileIn(folder, admin::BackupTimeStamp(), QStringLiteral("优化前的备份")),
                                         [&compacting](const QString& text) { ShowWait(text.isEmpty() ? compacting : text); });
    } catch (const std::exception& e) {
        done();
        ShowFixedFailure(QStringLiteral("优化数据库失败！"), e, this, QStringLiteral("错误！"), QMessageBox::Critical);
        return;
    }
    done();
    // The heading goes first and each line CompactDatabase returned follows on its own line.
    counted.prepend(QStringLiteral("优化数据库完毕！"));
    Msg(counted.join(u'\n'), QStringLiteral("成功！"), QMessageBox::Information, QMessageBox::Ok, this);
}

}  // namespace syt::ui
