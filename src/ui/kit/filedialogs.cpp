/*
 * Shows the program's save, open and folder dialogs, or lets a test answer or run them in their
 * place. RunFileDialog asks the answerer when one is set; otherwise it builds a Qt widget dialog
 * through MakeFileDialog, which calls PrepareFileDialog, and runs it through the runner or exec.
 * Either way the chosen path then goes through refusedAsDatabase, which turns down the open
 * database's files unless the request is the database chooser. InstallFileDialogGuard applies the
 * same preparation, through an application-wide event filter, to file dialogs Qt builds by itself.
 * The answerer and runner are function-local statics shared by every caller; FileDialogCapture
 * swaps its own answerer in for its lifetime and puts the previous one back.
 */
#include "ui/kit/filedialogs.h"

#include "core/data/db.h"
#include "core/data/dbfiles.h"
#include "ui/kit/msg.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QStringList>

namespace syt::ui {

namespace {

// The process's one answerer, made on first use and empty until SetFileDialogAnswerer gives it a
// function.
FileDialogAnswerer& answerer()
{
    static FileDialogAnswerer a;
    return a;
}

// The process's one runner, made on first use; while it is empty RunFileDialog uses the dialog's
// own exec.
FileDialogRunner& runner()
{
    static FileDialogRunner r;
    return r;
}

// Icons and type texts from the name alone. Qt's own provider, and the desktop's behind it,
// read a file whose name does not tell its type.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    // Overriding the QFileInfo overload hides this one by name, so it is redeclared to keep the
    // kind-based icons reachable unchanged.
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    // Only three generic icons, chosen from isRoot and isDir, so nothing inside the file or folder
    // is looked at.
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    // The order is drive, folder, the MIME comment matched from the name, and then the upper-cased
    // suffix; a name with no suffix and no match shows "文件".
    QString type(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return QStringLiteral("驱动器");
        if (info.isDir())
            return QStringLiteral("文件夹");
        // mimeTypesForFileName matches name patterns only, never content; the first match's
        // comment is used when it has one.
        const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(info.fileName());
        if (!types.isEmpty() && !types.constFirst().comment().isEmpty())
            return types.constFirst().comment();
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
    }
};

// The provider is static, so it outlives every dialog that points at it, and the guard compares a
// dialog's provider against this address to tell whether the dialog is already prepared.
NameOnlyIconProvider* nameOnlyProvider()
{
    static NameOnlyIconProvider provider;
    return &provider;
}

// Prepares file dialogs that Qt makes by itself before they list a folder: a dialog fills its
// list from the event loop, which runs only once it is shown.
class FileDialogGuard : public QObject {
public:
    using QObject::QObject;
    // Polish and Show may both reach the same dialog; the provider check below keeps it from being
    // prepared twice.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // At its polish, and again at its show in case its list was made only then.
        if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
            // A dialog that already has the shared provider, whether from MakeFileDialog or an
            // earlier event, is left alone.
            if (auto* d = qobject_cast<QFileDialog*>(watched); d && d->iconProvider() != nameOnlyProvider())
                PrepareFileDialog(*d);
        }
        // The filter only watches: every event still goes on to its receiver.
        return false;
    }
};

// Returns true after a warning box when chosen is a file that IsDatabaseFile matches to the main
// database.
bool refusedAsDatabase(const FileDialogRequest& r, const QString& chosen, QWidget* parent)
{
    // Folder requests, empty (cancelled) answers and the login's database chooser are never
    // refused, and the database is consulted only after these cheaper checks.
    if (r.databaseChoice || r.kind == FileDialogRequest::Folder || chosen.isEmpty()
        || !IsDatabaseFile(Db::main(), chosen))
        return false;
    Msg(QStringLiteral("“%1”是正在使用的数据库文件，不能在这里选择它，请另选文件。").arg(QFileInfo(chosen).fileName()),
        QStringLiteral("温馨提示"), QMessageBox::Warning, QMessageBox::Ok, parent);
    return true;
}

}  // namespace

// Reads the text in label, pattern pairs. For example "Excel文件 (*.xlsx)|*.xlsx|所有文件|*.*" gives
// "Excel文件 (*.xlsx);;所有文件 (*)".
QString QtFilter(const QString& filter)
{
    // An odd last part has no pattern to pair with and is dropped by the i + 1 bound below.
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        QString patterns = parts[i + 1];
        // Several patterns in one part, such as "*.jpg;*.png", become "*.jpg *.png", the separator
        // Qt's filter expects.
        patterns.replace(u';', u' ');
        // "*.*" means every file on Windows; here a name need not have a dot.
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        // Qt filters by the text in the last parentheses of the label.
        const int open = int(label.lastIndexOf(u'('));
        // Trailing parentheses already in the label are removed, so the patterns are not shown
        // twice. The parentheses added below are then the only ones Qt reads.
        if (open >= 0 && label.endsWith(u')'))
            label = label.left(open).trimmed();
        out << QStringLiteral("%1 (%2)").arg(label, patterns);
    }
    return out.join(QStringLiteral(";;"));
}

// The old answerer is moved out before the new one goes in, so the caller gets it back and can
// restore it later.
FileDialogAnswerer SetFileDialogAnswerer(FileDialogAnswerer a)
{
    FileDialogAnswerer previous = std::move(answerer());
    answerer() = std::move(a);
    return previous;
}

// Same swap as SetFileDialogAnswerer: the previous runner is returned.
FileDialogRunner SetFileDialogRunner(FileDialogRunner r)
{
    FileDialogRunner previous = std::move(runner());
    runner() = std::move(r);
    return previous;
}

// This has to run before the dialog gets its folder, or the dialog's own provider may already have
// looked at the listed files.
void PrepareFileDialog(QFileDialog& dialog)
{
    // Forces Qt's widgets, so the provider set below is the one that lists the files.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    dialog.setIconProvider(nameOnlyProvider());
}

// Intended to be called once. A second call only sets the attribute again, because the static
// pointer keeps a second filter from being added.
void InstallFileDialogGuard()
{
    // The attribute turns off native dialogs for every dialog of the application, not only for
    // file dialogs.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    static FileDialogGuard* guard = nullptr;
    // Without an application object only the attribute is set; the guard is parented to qApp, so
    // it is deleted with it.
    if (!guard && qApp) {
        guard = new FileDialogGuard(qApp);
        qApp->installEventFilter(guard);
    }
}

// The caller owns the returned dialog. Folder requests ignore filter, defaultExt and fileName.
std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& r, QWidget* parent)
{
    auto dlg = std::make_unique<QFileDialog>(parent, r.title);
    PrepareFileDialog(*dlg);
    if (r.kind == FileDialogRequest::Folder) {
        dlg->setFileMode(QFileDialog::Directory);
        dlg->setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        if (!r.filter.isEmpty())
            dlg->setNameFilter(QtFilter(r.filter));
        dlg->setAcceptMode(r.kind == FileDialogRequest::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Save uses AnyFile, so a name that does not exist yet can be typed; Open accepts only an
        // existing file.
        dlg->setFileMode(r.kind == FileDialogRequest::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!r.defaultExt.isEmpty())
            dlg->setDefaultSuffix(r.defaultExt);
    }
    if (!r.initialDir.isEmpty())
        dlg->setDirectory(r.initialDir);
    // The offered name is applied only to save dialogs, after the start folder, so it is picked
    // within that folder.
    if (r.kind == FileDialogRequest::Save && !r.fileName.isEmpty())
        dlg->selectFile(r.fileName);
    return dlg;
}

// An empty return stands for cancel, for a refused database file, and for a dialog that could not
// be shown.
QString RunFileDialog(const FileDialogRequest& r, QWidget* parent)
{
    QString chosen;
    // With an answerer no dialog, runner or parent lookup is involved; the answer still passes the
    // database check below.
    if (answerer()) {
        chosen = answerer()(r);
    } else {
        // On the offscreen platform with nobody to answer, exec would wait for a user who cannot
        // click, so the dialog counts as cancelled.
        if (!runner() && QGuiApplication::platformName() == QLatin1String("offscreen")) {
            qWarning("File dialog without an answerer: %s", qPrintable(r.title));
            return {};
        }
        if (!parent)
            parent = QApplication::activeWindow();
        const std::unique_ptr<QFileDialog> dlg = MakeFileDialog(r, parent);
        // A runner returns the result in place of the modal loop; the dialog is built the same way
        // either way.
        const int result = runner() ? runner()(*dlg) : dlg->exec();
        // A result other than Accepted, or no selection, counts as cancel; otherwise the first
        // selected file is used.
        if (result != QDialog::Accepted || dlg->selectedFiles().isEmpty())
            return {};
        chosen = dlg->selectedFiles().constFirst();
    }
    // The parent here may still be null when an answerer replied, so the warning box may have no
    // parent.
    if (refusedAsDatabase(r, chosen, parent))
        return {};
    return chosen;
}

// Answers are taken from the queue in order and every request is recorded first. An empty queue
// answers with an empty text, which means cancel.
FileDialogCapture::FileDialogCapture(QVector<QString> answers) : m_answers(std::move(answers))
{
    // The installed answerer holds this object's address, so it is valid only while the capture
    // lives.
    m_previous = SetFileDialogAnswerer([this](const FileDialogRequest& r) {
        m_requests << r;
        return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
    });
}

// The previous answerer goes back, so captures nest correctly when destroyed in the reverse order
// of creation.
FileDialogCapture::~FileDialogCapture()
{
    SetFileDialogAnswerer(std::move(m_previous));
}

}  // namespace syt::ui
