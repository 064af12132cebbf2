// Every file dialog of the program, shown on the folder of data.db while the program holds the
// database in WAL mode, leaves SQLite's locks in place: another process still cannot take the
// file for itself (and so cannot checkpoint and delete the WAL under us).
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "ui/admin/f_bfhf.h"
#include "ui/admin/f_qcdr.h"
#include "ui/kit/designer/report_designer.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/grid.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/masterdata/f_goods_wh.h"
#include "ui/shell/f_login.h"
#include "support/waits.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace syt;
using namespace syt::ui;

namespace {

// POSIX locks this process holds on the file, as /proc/locks lists them.
int LocksHeldOn(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    QFile f(QStringLiteral("/proc/locks"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    const QByteArray inode = QByteArray::number(qulonglong(st.st_ino));
    int n = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> p = line.simplified().split(' ');
        // "1: POSIX  ADVISORY  READ 4242 08:01:1234 128 128"; waiters carry "->" first.
        if (p.size() < 8 || p[1] != "POSIX" || p[4] != pid)
            continue;
        if (p[5].split(':').value(2) == inode)
            ++n;
    }
    return n;
}

// Whether a child process can lock the whole file for writing: it cannot while this process
// holds any SQLite lock on it.
bool ChildLocksWholeFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDWR);
        if (fd < 0)
            ::_exit(2);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        ::_exit(::fcntl(fd, F_SETLK, &fl) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "the child could not open " << path.toStdString();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class FileDialogLocksTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        test::ShopTest::SetUp();
        folder = QFileInfo(shop->dbPath()).absolutePath();
        // A write, so that the WAL and its index are there to be listed.
        db().exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2024-01-01 00:00:00', 1, 'x')"));
        IniFile config(AppPaths::configIni());
        config.WriteString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF"), folder);
        config.WriteString(QStringLiteral("CONFIG"), QStringLiteral("DAOCHULUJING"), folder);
        config.WriteString(QStringLiteral("DATA"), QStringLiteral("DATAONE"), shop->dbPath());
        ASSERT_TRUE(QFileInfo::exists(wal()) && QFileInfo::exists(shm()));
        dbLocks = LocksHeldOn(shop->dbPath());
        shmLocks = LocksHeldOn(shm());
        ASSERT_GT(dbLocks + shmLocks, 0);
        ASSERT_FALSE(ChildLocksWholeFile(shop->dbPath()));
    }

    QString wal() const { return shop->dbPath() + QStringLiteral("-wal"); }
    QString shm() const { return shop->dbPath() + QStringLiteral("-shm"); }

    // Shows the dialog on the database's folder in its detail view, waits for the list to be
    // read and drawn with every file's icon and type, and cancels it.
    void browse(QFileDialog& d)
    {
        ++shown;
        auto* model = d.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        d.setViewMode(QFileDialog::Detail);
        d.show();
        d.setDirectory(folder);
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        const bool done = QTest::qWaitFor(
            [&] {
                for (const QList<QVariant>& args : loaded)
                    if (QFileInfo(args.value(0).toString()).canonicalFilePath() == canonical)
                        return true;
                return false;
            },
            syt::test::kHangGuardMs);
        EXPECT_TRUE(done) << d.windowTitle().toStdString();
        // The database's files that the model lists, each with its type: what the dialog asks
        // of a file has been asked of it.
        const bool typed = QTest::qWaitFor(
            [&] {
                for (const QString& f : {shop->dbPath(), wal(), shm()})
                    if (const QModelIndex i = model->index(f); i.isValid() && model->type(i).isEmpty())
                        return false;
                return true;
            },
            syt::test::kHangGuardMs);
        EXPECT_TRUE(typed) << d.windowTitle().toStdString();
        d.grab();
        // What the view asks of the rows the filter lets through.
        for (const QString& f : {shop->dbPath(), wal(), shm()}) {
            if (const QModelIndex i = model->index(f); i.isValid()) {
                model->type(i);
                model->fileIcon(i);
            }
        }
        d.reject();
    }

    void expectLocksKept(const char* what)
    {
        // Closing a descriptor of the file would drop every lock on it, which is what this
        // guards against. A read of the program's own (a timer's) may have held one more when
        // they were counted, or hold one more now: one lock left is enough to show none dropped.
        EXPECT_GE(LocksHeldOn(shop->dbPath()), std::min(dbLocks, 1)) << what;
        EXPECT_GE(LocksHeldOn(shm()), std::min(shmLocks, 1)) << what;
        EXPECT_FALSE(ChildLocksWholeFile(shop->dbPath())) << what;
        EXPECT_FALSE(ChildLocksWholeFile(shm())) << what;
    }

    QString folder;
    int dbLocks = 0;
    int shmLocks = 0;
    int shown = 0;
    MsgCapture msgs;
};

}  // namespace

TEST_F(FileDialogLocksTest, EveryFileDialogOnTheDatabaseFolderKeepsTheLocks)
{
    ScopedHook runner(&SetFileDialogRunner, FileDialogRunner([this](QFileDialog& d) {
                          browse(d);
                          return int(QDialog::Rejected);
                      }));
    struct Opening {
        const char* what;
        std::function<void()> open;
    };
    Grid grid;
    const std::vector<Opening> openings = {
        {"备份", [] { Tt_bfhf f; f.show(); f.findChild<QPushButton*>(QStringLiteral("rzbtbtn1"))->click(); }},
        {"恢复", [] { Tt_bfhf f; f.show(); f.findChild<QPushButton*>(QStringLiteral("rzbtbtn2"))->click(); }},
        {"备份路径", [] { Tt_bfhf f; f.show(); f.findChild<QPushButton*>(QStringLiteral("rzbtbtn4"))->click(); }},
        {"数据导入", [] { Tt_qcdr f; f.show(); f.pathClick(admin::ImportKind::Goods); }},
        {"导出", [&grid] { ExportGridWithDialog(grid); }},
        {"商品图片", [] { Tt_goods_wh f(GoodsEditMode::New); f.show(); f.choosePhoto(); }},
        {"报表图片",
         [this] {
             ReportDesigner d(shop->file(QStringLiteral("prints/x.frf")), printing::ReportTemplate(), printing::ReportData(),
                              {});
             d.show();
             d.findChild<QAction*>(QStringLiteral("actImage"))->trigger();
             d.findChild<QPushButton*>(QStringLiteral("btnPickImage"))->click();
         }},
        {"选择数据库",
         [] {
             OpenCapture chooser([](QDialog& d) {
                 d.show();
                 d.findChild<QPushButton*>(QStringLiteral("btnFile"))->click();
                 return int(QDialog::Rejected);
             });
             Tt_login f;
             f.show();
             f.findChild<QPushButton*>(QStringLiteral("rzbtbtn1"))->click();
         }},
    };
    for (const Opening& o : openings) {
        const int before = shown;
        o.open();
        EXPECT_GT(shown, before) << o.what << ": no file dialog was shown";
        expectLocksKept(o.what);
    }
}

TEST_F(FileDialogLocksTest, ThePrintDialogsFileBrowserKeepsTheLocks)
{
    InstallFileDialogGuard();
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(shop->file(QStringLiteral("报表.pdf")));
    const std::unique_ptr<QPrintDialog> dialog = MakePrintDialog(printer);
    dialog->show();
    auto* browser = dialog->findChild<QToolButton*>(QStringLiteral("fileBrowser"));
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->isEnabled());
    // Qt opens its own file dialog modally from the button: it is driven from the event loop.
    QTimer::singleShot(0, [this] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        EXPECT_NE(d, nullptr);
        if (d)
            browse(*d);
    });
    browser->click();
    EXPECT_EQ(shown, 1);
    dialog->reject();
    expectLocksKept("打印到文件");
}

TEST_F(FileDialogLocksTest, TheDatabaseFilesAreRefusedAsChoices)
{
    // Importing, exporting to, or picturing data.db would open it outside SQLite.
    for (const QString& chosen : {shop->dbPath(), wal(), shm(), folder + QStringLiteral("/./data.db"),
                                  shop->dbPath() + QStringLiteral(".open")}) {
        FileDialogCapture files({chosen});
        MsgCapture boxes;
        FileDialogRequest r;
        r.kind = FileDialogRequest::Open;
        EXPECT_EQ(RunFileDialog(r), QString()) << chosen.toStdString();
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("正在使用的数据库文件"))) << boxes.boxes()[0].text.toStdString();
    }
    const QString other = shop->file(QStringLiteral("货品.xlsx"));
    FileDialogCapture files({other, shop->dbPath()});
    MsgCapture boxes;
    FileDialogRequest r;
    EXPECT_EQ(RunFileDialog(r), other);
    // The login only keeps the path of the database it is to open.
    r.databaseChoice = true;
    EXPECT_EQ(RunFileDialog(r), shop->dbPath());
    EXPECT_TRUE(boxes.boxes().isEmpty());
    expectLocksKept("选择");
}

TEST_F(FileDialogLocksTest, AnImportOfTheDatabaseTypedIntoThePathBoxIsRefused)
{
    Tt_qcdr f;
    f.show();
    for (const QString& typed : {shop->dbPath(), wal(), shm()}) {
        MsgCapture boxes;
        f.findChild<QLineEdit*>(QStringLiteral("cxtxtdt1"))->setText(typed);
        f.stageClick(admin::ImportKind::Goods);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("正在使用的数据库文件，不能导入"))) << boxes.last().text.toStdString();
        expectLocksKept("导入");
    }
}
