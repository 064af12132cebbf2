// Data initialisation, the workbook import and attendance, driven as a user would on a real
// database: boxes answered by MsgCapture, files chosen through FileDialogCapture.
#include "core/admin/attendance.h"
#include "core/admin/import.h"
#include "core/admin/transfer.h"
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/data/inifile.h"
#include "core/login/login.h"
#include "core/shell/passwords.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/admin/f_csh.h"
#include "ui/admin/f_qcdr.h"
#include "ui/admin/f_ygkq.h"
#include "ui/kit/datebox.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/screens.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/waitwindow.h"
#include "../../core/admin/xlsx_writer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>

using namespace syt;
using namespace syt::ui;
using syt::test::child;
using syt::test::click;
using syt::test::text;

namespace {

// Pinned "now" for the clock hook. 08:00:30 falls thirty seconds after the default 08:00 shift
// start, and the screens' default date ranges are derived from 2024-06-03.
const QDateTime kNow(QDate(2024, 6, 3), QTime(8, 0, 30));

QString fixture(const char* name)
{
    // SYT_SOURCE_DIR is joined to the literal at compile time, so the build must define it as a
    // quoted path.
    return QStringLiteral(SYT_SOURCE_DIR "/tests/fixtures/import/") + QString::fromUtf8(name);
}

// Each admin screen test runs signed in as user 1 under the administrator's name, with the clock
// pinned to kNow.
class AdminScreenTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the session is filled only after the shop database exists.
        test::ShopTest::SetUp();
        Session::current().userid = 1;
        Session::current().name = Session::administratorName();
    }
    // The where clause is spliced in as text, not bound. For example, count("t_log",
    // "czzy='[零售]'") runs "select count(*) from t_log where czzy='[零售]'", so callers quote values
    // themselves.
    int count(const QString& table, const QString& where = QString())
    {
        return db().scalar(QStringLiteral("select count(*) from ") + table +
                           (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
            .toInt();
    }
    // The key goes to the screen widget itself, which is how the F7, F9, F10 and F11 shortcuts are
    // reached.
    void key(QWidget& w, Qt::Key k) { QTest::keyClick(&w, k); }

    // As a member, the hook is installed before each test body and removed when the fixture is
    // destroyed, so every time read through the clock hook is kNow.
    ScopedHook<ClockHook> clock{&SetClock, [] { return kNow; }};
};

// ---------------------------------------------------------------- Tt_csh

TEST_F(AdminScreenTest, InitialisationAsksRunsUnderTheWaitWindowAndSaysHowItWent)
{
    // One goods row and one old log row exist before the screen opens. The log grid then shows
    // exactly one row, and initialisation has goods to clear.
    db().exec(QStringLiteral("insert into t_goods_info(goodsid, company) values(1, '金雅陶')"));
    db().exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2024-06-01 10:00:00', 1, '[旧]')"));
    Tt_csh f;
    f.show();
    EXPECT_EQ(f.logGrid()->rowCount(), 1);
    EXPECT_EQ(f.logGrid()->footerText(0), QStringLiteral("记录:1"));
    // dtp1 and dtp8 default to the whole of today, from 00:00:00 to 23:59:59.
    EXPECT_EQ(child<QDateTimeEdit>(f, "dtp1")->dateTime(), QDateTime(kNow.date(), QTime(0, 0)));
    EXPECT_EQ(child<QDateTimeEdit>(f, "dtp8")->dateTime(), QDateTime(kNow.date(), QTime(23, 59, 59)));
    {
        // MsgCapture answers the boxes in order from its list. Answering No to the first question
        // must leave both tables as they were.
        MsgCapture cap({QMessageBox::No});
        click(f, "rzbtbtn2");
        ASSERT_EQ(cap.count(), 1);
        EXPECT_EQ(cap.last().text, QStringLiteral("确定进行商品信息初始化操作吗(请慎重操作)?"));
        EXPECT_EQ(cap.last().caption, QStringLiteral("小提示"));
        EXPECT_EQ(count(QStringLiteral("t_goods_info")), 1);
        EXPECT_EQ(count(QStringLiteral("t_log")), 1);
    }
    {
        MsgCapture cap({QMessageBox::Yes});
        click(f, "rzbtbtn2");
        // Answering Yes shows the question and then the success box, in that order, and the goods
        // table ends up empty.
        EXPECT_EQ(cap.texts(), (QStringList{QStringLiteral("确定进行商品信息初始化操作吗(请慎重操作)?"),
                                            QStringLiteral("数据初始化成功！")}));
        EXPECT_EQ(count(QStringLiteral("t_goods_info")), 0);
        EXPECT_TRUE(TFrmWait::history().contains(QStringLiteral("正在处理商品信息初始化，请稍候...")));
        // The wait window must be hidden again once the work is done.
        EXPECT_FALSE(TFrmWait::instance()->isVisible());
    }
    // The log tab shows what it read when the screen opened.
    EXPECT_EQ(f.logGrid()->rowCount(), 1);
    // Initialisation writes exactly one log row of its own, while the grid keeps the count it read
    // at opening.
    EXPECT_EQ(count(QStringLiteral("t_log"), QStringLiteral("czzy='[商品信息初始化]'")), 1);

    // A range backwards is refused before the question.
    child<QDateTimeEdit>(f, "dtp3")->setDateTime(QDateTime(kNow.date().addDays(1), QTime(0, 0)));
    {
        // dtp3 is set to tomorrow, past today's end. With no answers queued, the only box expected
        // is the refusal.
        MsgCapture cap;
        click(f, "rzbtbtn7");
        EXPECT_EQ(cap.texts(), QStringList{QStringLiteral("起止日期不能晚于终止日期，请重新选择")});
    }
    // A failure takes everything back and says so without the database's words.
    db().exec(QStringLiteral("drop table t_member_gz"));
    // The member row exists only to show the rollback: after the run fails on the dropped table,
    // t_member must still hold 1 row.
    db().exec(QStringLiteral("insert into t_member(memberid, card) values(1, '8001')"));
    {
        MsgCapture cap({QMessageBox::Yes});
        click(f, "rzbtbtn5");
        EXPECT_EQ(cap.last().text, QStringLiteral("数据初始化失败！"));
        EXPECT_EQ(count(QStringLiteral("t_member")), 1);
    }
    f.close();
}

// ---------------------------------------------------------------- Tt_qcdr

class ImportScreenTest : public AdminScreenTest {
protected:
    // The path button must open exactly one dialog with the Excel title, answered with path. The
    // stage button then reads that file while the capture is still alive.
    void stage(Tt_qcdr& f, const QString& path, const char* pathButton, const char* stageButton)
    {
        FileDialogCapture files({path});
        click(f, pathButton);
        EXPECT_EQ(files.requests().value(0).title, QStringLiteral("请选择相应的Excel文件"));
        click(f, stageButton);
    }
};

TEST_F(ImportScreenTest, WorkbooksAreStagedAndBadOnesSayWhy)
{
    Tt_qcdr f;
    f.show();
    // The label names the import kind of the current tab.
    EXPECT_EQ(text(f, "cxlbl5"), QStringLiteral("商品导入"));
    {
        MsgCapture cap;
        click(f, "btn11");  // an empty path does nothing
        EXPECT_EQ(cap.count(), 0);
    }
    {
        MsgCapture cap;
        // goods.xlsx stages three rows. The success box carries the caption 警告.
        stage(f, fixture("goods.xlsx"), "btn4", "btn11");
        ASSERT_EQ(cap.count(), 1);
        EXPECT_EQ(cap.last().text, QStringLiteral("商品批量导入EXCEL成功!"));
        EXPECT_EQ(cap.last().caption, QStringLiteral("警告"));
        EXPECT_TRUE(TFrmWait::history().contains(QStringLiteral("正在导入商品信息，请稍候...")));
    }
    Grid* goods = f.grid(admin::ImportKind::Goods);
    EXPECT_EQ(goods->rowCount(), 3);
    EXPECT_EQ(goods->footerText(0), QStringLiteral("记录:3"));
    // The kcsx value is shown with two decimals, so 500 reads "500.00".
    EXPECT_EQ(goods->rows()->text(0, goods->rows()->columnOf(QStringLiteral("kcsx"))), QStringLiteral("500.00"));
    {
        MsgCapture cap;
        stage(f, fixture("bad-truncated.xls"), "btn4", "btn11");
        // Only the fixed prefix is compared, because the reader's own detail follows the colon.
        EXPECT_TRUE(cap.last().text.startsWith(QStringLiteral("商品批量导入EXCEL失败!\nExcel文件已损坏，无法读取：")))
            << cap.last().text.toStdString();
    }
    // A refused workbook leaves the three rows staged earlier.
    EXPECT_EQ(goods->rowCount(), 3);

    child<QTabWidget>(f, "rzpgcntrl1")->setCurrentIndex(1);
    // Tab 1 is the member import, and the label follows the tab.
    EXPECT_EQ(text(f, "cxlbl5"), QStringLiteral("会员导入"));
    {
        MsgCapture cap;
        stage(f, fixture("members.xls"), "btn7", "btn6");
        EXPECT_EQ(cap.last().text, QStringLiteral("会员批量导入EXCEL成功!"));
    }
    EXPECT_EQ(f.grid(admin::ImportKind::Members)->rowCount(), 2);
    // 作废 on the member tab empties the member list only; F9 does nothing there.
    {
        MsgCapture cap({QMessageBox::Yes});
        // Yes is queued, but F9 shows no box on the member tab.
        key(f, Qt::Key_F9);
        EXPECT_EQ(cap.count(), 0);
        key(f, Qt::Key_F11);
        EXPECT_EQ(cap.texts(), QStringList{QStringLiteral("确定作废本次导入数据吗？")});
    }
    EXPECT_EQ(f.grid(admin::ImportKind::Members)->rowCount(), 0);
    // Voiding on the member tab leaves the goods tab's three rows.
    EXPECT_EQ(goods->rowCount(), 3);

    // F10 on the goods tab asks by the row's brand.
    child<QTabWidget>(f, "rzpgcntrl1")->setCurrentIndex(0);
    {
        MsgCapture cap({QMessageBox::Yes});
        key(f, Qt::Key_F10);
        // The question names the brand of the current goods row, 金雅陶 from the first staged row.
        EXPECT_EQ(cap.texts(), QStringList{QStringLiteral("确定删除品牌:金雅陶吗？")});
    }
    // One of the three rows is deleted.
    EXPECT_EQ(goods->rowCount(), 2);
    f.close();
}

// 会员导入 filled in a spreadsheet program with the wallet typed as =100+50 and saved as
// .xls stages the wallet the sheet showed; a goods sheet whose 进价 shows #DIV/0! is
// refused naming the cell, and nothing of it is staged.
TEST_F(ImportScreenTest, FormulasOfASpreadsheetProgramsXlsAreStagedAsShown)
{
    Tt_qcdr f;
    f.show();
    // Member tab, so btn7 and btn6 below are the member path and stage buttons.
    child<QTabWidget>(f, "rzpgcntrl1")->setCurrentIndex(1);
    {
        MsgCapture cap;
        stage(f, fixture("written/members.calc.xls"), "btn7", "btn6");
        EXPECT_EQ(cap.texts(), QStringList{QStringLiteral("会员批量导入EXCEL成功!")});
    }
    Grid* members = f.grid(admin::ImportKind::Members);
    ASSERT_EQ(members->rowCount(), 1);
    EXPECT_EQ(members->rows()->text(0, members->rows()->columnOf(QStringLiteral("card"))), QStringLiteral("9001"));
    // The wallet cell's formula =100+50 is staged as its shown value, 150.00.
    EXPECT_EQ(members->rows()->text(0, members->rows()->columnOf(QStringLiteral("dzqb"))), QStringLiteral("150.00"));
    EXPECT_EQ(members->rows()->text(0, members->rows()->columnOf(QStringLiteral("jf"))), QStringLiteral("120.00"));

    child<QTabWidget>(f, "rzpgcntrl1")->setCurrentIndex(0);
    {
        MsgCapture cap;
        stage(f, fixture("written/goods-error.gnumeric.xls"), "btn4", "btn11");
        // The refusal names the row (3) and the column header (进价) of the error cell.
        EXPECT_EQ(cap.texts(),
                  QStringList{QStringLiteral("商品批量导入EXCEL失败!\n第3行“进价”列：单元格是错误值#DIV/0!")});
    }
    // The goods grid stays empty, showing that nothing of the refused sheet was staged.
    EXPECT_EQ(f.grid(admin::ImportKind::Goods)->rowCount(), 0);
    f.close();
}

// The workbook is read on a thread of its own under a progress bar: the screen's thread
// stays free and the database unlocked, so a till posting on its own connection meanwhile
// is not kept waiting (here it may not wait at all); 取消 stops the read and writes nothing;
// a hostile workbook is refused with the bound it passed.
TEST_F(ImportScreenTest, WorkbooksAreReadOffTheScreenThreadAndCanBeCancelled)
{
    QStringList headers;
    // Headers come from the goods import spec, in its order, so the generated sheet has the
    // columns the goods import reads.
    for (const admin::ImportColumn& c : admin::ImportSpecOf(admin::ImportKind::Goods).columns)
        headers << c.header;
    const QString big = shop->file(QStringLiteral("big.xlsx"));
    {
        // Writes 40000 data rows after the header row. Row i+2 has only cell F with a brand; for
        // example, i = 0 gives F2 = "金雅陶0号".
        test::WriteRawXlsx(big, QStringLiteral("商品导入"),
                           test::RepeatedPart(test::InlineRow(1, headers), 40000,
                                              [](qint64 i) {
                                                  const QByteArray r = QByteArray::number(i + 2);
                                                  return "<row r=\"" + r + "\">" +
                                                         test::InlineCell("F" + r, QStringLiteral("金雅陶%1号").arg(i)) + "</row>";
                                              },
                                              QByteArray()));
    }
    Db till(QStringLiteral("till"));
    // A second connection named till on the same database file, standing for another program
    // posting sales.
    till.ConnectDatabase(shop->dbPath());
    sqlite3_busy_timeout(till.raw(), 0);  // a locked file fails at once

    // While the progress window is up: the till posts, or 取消 is clicked.
    enum class During { Post, Cancel };
    // The timer fires on each pass of the event loop until a visible top-level widget named
    // frmImportProgress appears. It then records that window's label and either clicks 取消 or posts
    // one log row on the till connection.
    auto whileReading = [&](During what, QStringList& seen) {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [&seen, what, timer, &till] {
            QWidget* progress = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("frmImportProgress") && w->isVisible())
                    progress = w;
            if (!progress)
                return;
            // Stopped before acting, so the cancel or the post happens once even if the event loop
            // runs again inside click or the transaction.
            timer->stop();
            seen << child<QLabel>(*progress, "lbl1")->text();
            if (what == During::Cancel) {
                click(*progress, "btnCancel");
                return;
            }
            // With a zero busy timeout, a lock held by the read would throw DbError here. Its
            // message then lands in seen instead of "posted", and the expected list no longer
            // matches.
            try {
                Transaction t(till);
                till.exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2024-06-03 08:01:00', 1, '[零售]')"));
                t.commit();
                seen << QStringLiteral("posted");
            } catch (const DbError& e) {
                seen << e.message();
            }
        });
        timer->start(0);
        // The caller owns the timer. Each block declares seen before the timer, so the timer is
        // destroyed first and its captured reference never outlives seen.
        return std::unique_ptr<QTimer>(timer);
    };

    Tt_qcdr f;
    f.show();
    {
        QStringList seen;
        const auto timer = whileReading(During::Post, seen);
        MsgCapture cap;
        stage(f, big, "btn4", "btn11");
        // Both entries together show the progress window was up and the till committed while the
        // workbook was still being read.
        EXPECT_EQ(seen, (QStringList{QStringLiteral("正在导入商品信息，请稍候..."), QStringLiteral("posted")}));
        EXPECT_EQ(cap.texts(), QStringList{QStringLiteral("商品批量导入EXCEL成功!")});
    }
    EXPECT_EQ(count(QStringLiteral("t_log"), QStringLiteral("czzy='[零售]'")), 1);
    // All 40000 rows are staged.
    EXPECT_EQ(count(QStringLiteral("t_goods_dr")), 40000);
    {
        QStringList seen;
        // Cancel run: one label is seen, and no box is shown.
        const auto timer = whileReading(During::Cancel, seen);
        MsgCapture cap;
        click(f, "btn11");
        EXPECT_EQ(seen.size(), 1);
        EXPECT_EQ(cap.count(), 0);
    }
    // The cancelled read changed nothing: the earlier 40000 staged rows are still in the table and
    // in the grid.
    EXPECT_EQ(count(QStringLiteral("t_goods_dr")), 40000);
    EXPECT_EQ(f.grid(admin::ImportKind::Goods)->rowCount(), 40000);

    const QString longText = shop->file(QStringLiteral("long.xlsx"));
    // A single cell of 40000 characters, beyond the 32767-character bound named in the message.
    test::WriteRawXlsx(longText, QStringLiteral("商品导入"),
                       test::FixedPart(test::InlineRow(1, headers) +
                                       "<row r=\"2\">" + test::InlineCell("F2", QString(40000, u'砖')) + "</row>"));
    {
        MsgCapture cap;
        stage(f, longText, "btn4", "btn11");
        // The refusal names the bound, row 2 and column F.
        EXPECT_EQ(cap.last().text.toStdString(), "商品批量导入EXCEL失败!\n单元格的文字超过32767个字符（导入的上限）：第2行第F列");
    }
    // The refused workbook left the staged rows untouched.
    EXPECT_EQ(count(QStringLiteral("t_goods_dr")), 40000);
    f.close();
}

// F9 opens the goods editor on the focused staged goods; its save corrects the row.
TEST_F(ImportScreenTest, AStagedGoodsIsCorrectedInTheGoodsEditor)
{
    // ImportWorkbook stages the file straight into the database, without the screen's buttons.
    ImportWorkbook(db(), admin::ImportKind::Goods, fixture("goods.xls"));
    Tt_qcdr f;
    f.show();
    // Row index 2 is the third staged row, whose brand the editor is expected to show as 林之语.
    f.grid(admin::ImportKind::Goods)->setCurrentRowIndex(2);
    {
        MsgCapture cap;
        // OpenCapture hands the editor to this lambda in place of the real opening. The lambda
        // edits the brand, saves with btn1 and returns the dialog's result.
        OpenCapture open([](QDialog& editor) {
            editor.show();
            EXPECT_EQ(child<QComboBox>(editor, "cbb5")->currentText(), QStringLiteral("林之语"));
            child<QComboBox>(editor, "cbb5")->setEditText(QStringLiteral("林之语实木"));
            click(editor, "btn1");
            editor.close();
            return editor.result();
        });
        QTest::keyClick(&f, Qt::Key_F9);
        // F9 opens exactly one screen, Tt_goods_wh.
        EXPECT_EQ(open.opened(), QStringList{QStringLiteral("Tt_goods_wh")});
        EXPECT_EQ(cap.texts(), QStringList{QStringLiteral("保存成功！")});
    }
    // The saved brand shows in the staged row, and the focus stays on row 2.
    EXPECT_EQ(f.grid(admin::ImportKind::Goods)->currentValue(QStringLiteral("company")).toString(), QStringLiteral("林之语实木"));
    EXPECT_EQ(f.grid(admin::ImportKind::Goods)->currentRowIndex(), 2);
    f.close();
}

// From the workbooks to goods, receipt lines, members and customers.
TEST_F(ImportScreenTest, StagedRowsAreTransferredWithTheirMessages)
{
    ImportWorkbook(db(), admin::ImportKind::Goods, fixture("goods.xls"));
    ImportWorkbook(db(), admin::ImportKind::Members, fixture("members.xlsx"));
    ImportWorkbook(db(), admin::ImportKind::Customers, fixture("customers.xlsx"));
    // Purchase receipt mode, which offers the receipt transfer on btn17.
    Tt_qcdr f(admin::ImportMode::PurchaseReceipt);
    f.show();
    {
        // Before the goods transfer there is nothing to take into the receipt.
        MsgCapture cap({QMessageBox::Yes});
        click(f, "btn17");
        // No goods have been transferred yet, so the receipt transfer reports that there is
        // nothing to take.
        EXPECT_EQ(cap.last().text, admin::ReceiptTransferNothingText());
    }
    {
        // The blank row stops the goods transfer; nothing is made.
        MsgCapture cap({QMessageBox::Yes, QMessageBox::Yes});
        click(f, "btn15");
        EXPECT_EQ(cap.texts().value(1), admin::GoodsPriceQuestion());
        // The staged row with no brand, row 2, stops the whole goods transfer.
        EXPECT_TRUE(cap.last().text.contains(QStringLiteral("草拟库第2行没有品牌品名"))) << cap.last().text.toStdString();
        EXPECT_EQ(count(QStringLiteral("t_goods_info")), 0);
        EXPECT_FALSE(TFrmWait::instance()->isVisible());
    }
    // Removing the brandless row lets the next transfer run.
    db().exec(QStringLiteral("delete from t_goods_dr where company is null"));
    {
        MsgCapture cap({QMessageBox::Yes, QMessageBox::Yes});
        click(f, "btn15");
        EXPECT_EQ(cap.last().text, QStringLiteral("导入成功,请打开[商品信息],查看导入基本信息"));
        EXPECT_TRUE(TFrmWait::history().contains(QStringLiteral("正在处理数据:金雅陶！请稍候...")));
    }
    EXPECT_EQ(count(QStringLiteral("t_goods_info")), 2);
    // After the transfer, the current staged row carries the new goods id 1.
    EXPECT_EQ(f.grid(admin::ImportKind::Goods)->currentValue(QStringLiteral("goodsid")).toInt(), 1);
    {
        // Answering No to the price question shows nothing at the end.
        MsgCapture cap({QMessageBox::Yes, QMessageBox::No});
        click(f, "btn15");
        // Answering No to the price question leaves two boxes: the two questions, with no closing
        // message.
        EXPECT_EQ(cap.count(), 2);
    }
    {
        MsgCapture cap({QMessageBox::Yes});
        click(f, "btn17");
        EXPECT_EQ(cap.last().text, QStringLiteral("导入成功,请打开[采购入库],进行\"入库审核\""));
    }
    // Each transferred goods row gives one receipt line: 2 lines, 2 rows in t_buy_rk.
    EXPECT_EQ(f.receiptLinesAdded(), 2);
    EXPECT_EQ(count(QStringLiteral("t_buy_rk")), 2);
    {
        MsgCapture cap({QMessageBox::Yes});
        click(f, "btn28");
        EXPECT_EQ(cap.texts(), (QStringList{QStringLiteral("确定把草拟库会员信息导入[会员管理]吗？"),
                                            QStringLiteral("导入成功,请打开[会员管理],查看导入信息")}));
        EXPECT_EQ(count(QStringLiteral("t_member")), 2);
    }
    {
        MsgCapture cap({QMessageBox::Yes});
        click(f, "btn31");
        EXPECT_EQ(cap.last().text, QStringLiteral("导入成功,请打开[客户管理],查看导入信息"));
        // Each staged customer becomes one t_company_info row.
        EXPECT_EQ(count(QStringLiteral("t_company_info")), 2);
    }
    {
        // Twice would make every customer twice: refused, nothing more made.
        MsgCapture cap({QMessageBox::Yes});
        click(f, "btn31");
        // Repeating the customer transfer is refused with a message containing 已经存在, and the count
        // stays at 2.
        EXPECT_TRUE(cap.last().text.contains(QStringLiteral("已经存在"))) << cap.last().text.toStdString();
        EXPECT_EQ(count(QStringLiteral("t_company_info")), 2);
    }
    f.close();
}

TEST_F(ImportScreenTest, TemplatesOpenAndTheStagingListPrints)
{
    QDir().mkpath(AppPaths::docDir());
    // The goods template and the print layout are copied into the application's folders. The
    // member template is not copied, so btn5 has none.
    QFile::copy(QStringLiteral(SYT_SOURCE_DIR "/resources/doc/商品导入.xls"), AppPaths::docDir() + QStringLiteral("商品导入.xls"));
    QDir().mkpath(AppPaths::printsDir());
    QFile::copy(QStringLiteral(SYT_SOURCE_DIR "/resources/prints/商品导入信息.frf"),
                AppPaths::printsDir() + QStringLiteral("商品导入信息.frf"));
    ImportWorkbook(db(), admin::ImportKind::Goods, fixture("goods.xls"));
    Tt_qcdr f;
    f.show();
    QStringList started;
    {
        // Records each program and its arguments and reports a successful start, without launching
        // anything.
        const ScopedHook starter(&SetProgramStarter, [&](const QString& program, const QStringList& args) {
            started << program << args;
            return true;
        });
        MsgCapture cap;
        click(f, "btn3");
        EXPECT_EQ(cap.count(), 0);
        // Opening the goods template shows no box, and the started command names 商品导入.xls.
        EXPECT_TRUE(started.join(u' ').contains(QStringLiteral("商品导入.xls"))) << started.join(u' ').toStdString();
        click(f, "btn5");  // the member template is not there
        EXPECT_TRUE(cap.last().text.startsWith(QStringLiteral("找不到模板文件：")));
    }
    const QString pdf = shop->file(QStringLiteral("goods.pdf"));
    {
        // Turns the print dialog into a PDF written to pdf and accepts it, so the printed list can
        // be read back.
        const ScopedHook dialog(&SetPrintDialogHook, [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        // The print action is found by object name N1 and triggered directly.
        QAction* print = f.findChild<QAction*>(QStringLiteral("N1"));
        ASSERT_NE(print, nullptr);
        EXPECT_EQ(print->text(), QStringLiteral("<商品导入表>打印"));
        print->trigger();
    }
    // The brand staged from goods.xls appears in the printed PDF's text.
    EXPECT_TRUE(test::PdfText(pdf).contains(QStringLiteral("金雅陶")));
    f.close();
}

// ---------------------------------------------------------------- Tt_ygkq

class AttendanceScreenTest : public AdminScreenTest {
protected:
    void SetUp() override
    {
        AdminScreenTest::SetUp();
        // Login failures are reset in each test, so an earlier wrong password cannot affect this
        // one.
        ResetLoginFailures();
        // Static, so the hash is computed once for all tests of this fixture and then bound as :p.
        static const QString hash = HashPassword(QStringLiteral("abc"));
        db().exec(QStringLiteral("insert into t_user_info(userid, userbh, name, pass) values(5, '005', '店员甲', :p)"),
                  {{QStringLiteral(":p"), hash}});
    }
    // Fills the number and the password only; callers click btn25 themselves.
    void signIn(Tt_ygkq& f, const QString& password)
    {
        child<QComboBox>(f, "cbb1")->setEditText(QStringLiteral("005"));
        child<QLineEdit>(f, "cxtxtdt1")->setText(password);
    }
    // Login delays become no-ops, so a wrong password does not make the test wait.
    ScopedHook<LoginDelay> noWait{&SetLoginDelay, [](int) {}};
};

TEST_F(AttendanceScreenTest, ClockingWithTheRightPasswordRecordsTheTimeOnce)
{
    Tt_ygkq f;
    f.show();
    // btn4 stays hidden until F7.
    EXPECT_FALSE(child<QPushButton>(f, "btn4")->isVisible());
    // The banner shows kNow with the hour unpadded (8:00:30).
    EXPECT_EQ(text(f, "lbl20"), QStringLiteral("当前时间是：2024-06-03 8:00:30"));
    // The start date defaults to seven days before today, 2024-05-27.
    EXPECT_EQ(child<DateBox>(f, "dtp5")->date(), kNow.date().addDays(-7));
    EXPECT_EQ(child<QTimeEdit>(f, "dtp1")->time(), QTime(8, 0));  // no config.ini: the defaults
    {
        MsgCapture cap;
        signIn(f, QStringLiteral("abd"));
        click(f, "btn25");
        EXPECT_EQ(cap.texts(), QStringList{QStringLiteral("密码错误,请重新输入")});
        EXPECT_EQ(cap.last().caption, QStringLiteral("温馨提示"));
        // A wrong password clears the password field.
        EXPECT_TRUE(text(f, "cxtxtdt1").isEmpty());
    }
    {
        MsgCapture cap({QMessageBox::Yes});
        signIn(f, QStringLiteral("abc"));
        click(f, "btn25");
        // With the default shifts, 08:00:30 is the morning shift's start, so the question names
        // 早班上班.
        EXPECT_EQ(cap.texts(), (QStringList{QStringLiteral("确认进行早班上班登记吗？"), QStringLiteral("登记成功！")}));
    }
    Grid* daily = f.grid(admin::AttendanceList::Daily);
    ASSERT_EQ(daily->rowCount(), 1);
    // The clocking time is stored to the second, as 08:00:30.
    EXPECT_EQ(daily->currentValue(QStringLiteral("swsb")).toString(), QStringLiteral("08:00:30"));
    EXPECT_EQ(daily->footerText(1), QStringLiteral("1"));  // late by thirty seconds
    {
        MsgCapture cap({QMessageBox::Yes});
        signIn(f, QStringLiteral("abc"));
        click(f, "btn25");
        // A second clocking for the same shift that day is refused, though Yes is queued.
        EXPECT_EQ(cap.last().text, QStringLiteral("早班考勤已经登记"));
    }
    // A changed shift time is kept in config.ini at once.
    child<QTimeEdit>(f, "dtp4")->setTime(QTime(21, 30));
    // The new time is written to config.ini as soon as the edit changes, as "21:30:00".
    EXPECT_EQ(Config().ReadString(QStringLiteral("USERKQ"), QStringLiteral("XWXB")), QStringLiteral("21:30:00"));
    f.close();
}

TEST_F(AttendanceScreenTest, ThePickerFillsTheNumberAndTheBannerUntilTheNextAction)
{
    Tt_ygkq f;
    f.show();
    {
        // Stands in for the Tt_user_info name picker, which the test expects to be opened in mode
        // 24, and picks 店员甲.
        ScopedNamePicker picker(QStringLiteral("Tt_user_info"), [](int mode, QWidget*) -> std::optional<QString> {
            EXPECT_EQ(mode, 24);
            return QStringLiteral("店员甲");
        });
        click(f, "btn3");
    }
    // The number 005 is filled in from the picked name.
    EXPECT_EQ(text(f, "cbb1"), QStringLiteral("005"));
    EXPECT_EQ(text(f, "lbl18"), QStringLiteral("店员甲"));
    EXPECT_TRUE(child<QLabel>(f, "lbl21")->isVisible());
    EXPECT_EQ(text(f, "lbl21"), QStringLiteral("员工:店员甲正在进行考勤操作..."));

    child<QTabWidget>(f, "rzpgcntrl1")->setCurrentIndex(1);
    // The password field is not visible on tab 1.
    EXPECT_FALSE(child<QLineEdit>(f, "cxtxtdt1")->isVisible());
    child<QLineEdit>(f, "cxtxtdt5")->setText(QStringLiteral("0"));
    child<QComboBox>(f, "cbb2")->setEditText(QStringLiteral("王经理"));
    {
        MsgCapture cap;
        click(f, "btn20");
        // Zero hours is refused, and nothing is recorded.
        EXPECT_EQ(cap.texts(), QStringList{QStringLiteral("加班时间必须是大于0的小时数，请重新输入")});
    }
    child<QLineEdit>(f, "cxtxtdt5")->setText(QStringLiteral("2.5"));
    {
        MsgCapture cap;
        click(f, "btn20");
        // 2.5 hours is accepted without any box.
        EXPECT_EQ(cap.count(), 0);
    }
    // The banner hides after the overtime is recorded.
    EXPECT_FALSE(child<QLabel>(f, "lbl21")->isVisible());
    EXPECT_EQ(f.grid(admin::AttendanceList::Overtime)->rowCount(), 1);

    // 删除 appears with F7 and removes the focused record with a log row.
    QTest::keyClick(&f, Qt::Key_F7);
    // F7 shows btn4.
    EXPECT_TRUE(child<QPushButton>(f, "btn4")->isVisible());
    {
        MsgCapture cap({QMessageBox::Yes});
        click(f, "btn4");
        EXPECT_EQ(cap.texts(), QStringList{QStringLiteral("确定删除本条加班记录吗？")});
    }
    EXPECT_EQ(count(QStringLiteral("t_jbkq")), 0);
    // Deleting writes one log row naming the employee and the date of the removed record.
    EXPECT_EQ(count(QStringLiteral("t_log"), QStringLiteral("czzy='删除员工店员甲2024-06-03的加班记录'")), 1);
    f.close();
}

}  // namespace
