// The shared print helpers: the print-or-preview switch, missing and unreadable templates,
// the designer entry and a posted document through its shipped template.
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/pos/possettings.h"
#include "core/printing/template.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/kit/designer/report_designer.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_preview.h"
#include "ui/kit/report_print.h"
#include "support/waits.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::printing;
using namespace syt::ui;

namespace {

// Creates the parent folders, then replaces the file's content. A failed ASSERT returns only from
// this helper, so the test is marked failed but carries on.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Answers the print dialog while it lives: records each call and prints into a PDF when
// asked to.
class DialogCapture {
public:
    // confirm is the hook's answer: true acts as an accepted dialog, false as a cancelled one. An
    // empty pdf leaves the printer's output unchanged.
    explicit DialogCapture(bool confirm = false, QString pdf = {}) : m_confirm(confirm), m_pdf(std::move(pdf)) {}
    // How many times the print dialog was asked for.
    int calls = 0;

private:
    bool answer(QPrinter& printer)
    {
        ++calls;
        if (!m_pdf.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_pdf);
        }
        return m_confirm;
    }

    bool m_confirm;
    QString m_pdf;
    // Declared after the fields that answer reads, so it is installed once they hold their values
    // and removed before they are destroyed. The hook lives exactly as long as the capture.
    ScopedHook<PrintDialogHook> m_hook{&SetPrintDialogHook, [this](QPrinter& printer) { return answer(printer); }};
};

// One band holding one 100-wide text object: the smallest template that prints a field such as
// [company] or [firm].
ReportTemplate oneFieldTemplate(const QString& text)
{
    ReportTemplate t;
    Band b;
    ReportObject o;
    o.text = text;
    o.w = 100;
    b.objects.push_back(o);
    t.bands.push_back(b);
    return t;
}

// Two rows with columns goodsid and company, the data for every print here.
ReportData someRows()
{
    ReportData d({QStringLiteral("goodsid"), QStringLiteral("company")});
    d.addRow({1, QStringLiteral("马可波罗")});
    d.addRow({2, QStringLiteral("东鹏")});
    return d;
}

class PrintHelpers : public ::testing::Test {
protected:
    // Points the program folder at the temporary one, where these tests place templates and
    // config.ini. TearDown clears it again.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppPaths::setProgramDir(dir.path());
    }
    void TearDown() override { AppPaths::setProgramDir(QString()); }
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(PrintHelpers, SwitchChoosesDialogOrPreviewAndDefaultsToTheDialog)
{
    // The template "测试" exists in every case, so only the switch decides between dialog and
    // preview.
    ASSERT_TRUE(SaveTemplateFile(TemplatePath(QStringLiteral("测试")), oneFieldTemplate(QStringLiteral("[company]")), nullptr));
    // Only an explicit PRINTS=0 picks the preview; a missing file, section or key all mean the
    // dialog.
    const struct {
        const char* name;
        const char* ini;  // nullptr: no config.ini at all
        bool dialog;
    } cases[] = {
        {"no config.ini", nullptr, true},  // used to print nothing at all
        {"no section", "[CONFIG]\r\nDAOCHULUJING=/tmp\r\n", true},
        {"no key", "[PRINTS]\r\nBUYDDPRINTS=0\r\n", true},
        {"true", "[prints]\r\nprints=1\r\n", true},
        {"false", "[PRINTS]\r\nPRINTS=0\r\n", false},
    };
    for (const auto& c : cases) {
        // Removed first so no case inherits the previous case's file.
        QFile::remove(file(QStringLiteral("config.ini")));
        if (c.ini)
            writeFile(file(QStringLiteral("config.ini")), c.ini);
        EXPECT_EQ(PrintOrPreviewSwitch(), c.dialog) << c.name;
        DialogCapture dialog;
        int pages = -1;
        // Accepts every dialog at once, and records a preview's page count on the way.
        OpenCapture opened([&](QDialog& d) {
            if (auto* p = qobject_cast<ReportPreview*>(&d))
                pages = p->pageCount();
            return int(QDialog::Accepted);
        });
        PrintReportTemplate(QStringLiteral("测试"), someRows(), nullptr);
        EXPECT_EQ(dialog.calls, c.dialog ? 1 : 0) << c.name;
        // The dialog path opens no other window. The preview path opens only a ReportPreview, one
        // page long because both rows fit, and never asks the print dialog.
        EXPECT_EQ(opened.opened(), c.dialog ? QStringList() : QStringList(QStringLiteral("ReportPreview"))) << c.name;
        if (!c.dialog) {
            EXPECT_EQ(pages, 1) << c.name;
        }
    }
}

// A template name with no file still prints: the dialog is asked once, no box appears, and a
// non-empty PDF is written.
TEST_F(PrintHelpers, MissingTemplatePrintsTheEmptyReport)
{
    const QString pdf = file(QStringLiteral("out.pdf"));
    DialogCapture dialog(true, pdf);
    MsgCapture msgs;
    EXPECT_TRUE(PrintReportTemplate(QStringLiteral("没有的"), someRows(), nullptr));
    EXPECT_EQ(dialog.calls, 1);
    EXPECT_EQ(msgs.count(), 0);
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
}

TEST_F(PrintHelpers, UnreadableTemplatesAreReportedAndNothingPrints)
{
    // Two files cannot be parsed at all. The third parses, but its 280-high page header leaves the
    // data band no room, so it is reported as "无法打印" rather than "无法读取".
    const struct {
        const char* name;
        QByteArray content;
        const char16_t* text;
    } cases[] = {
        {"garbage", QByteArray("\x01\x02 not a template"), u"报表模板“坏.frf”无法读取："},
        {"truncated", ToJson(oneFieldTemplate(QStringLiteral("x"))).left(40), u"报表模板“坏.frf”无法读取："},
        {"headers fill the page",
         R"({"format":"syt-report","version":1,"bands":[{"kind":"pageHeader","height":280},{"kind":"masterData"}]})",
         u"报表模板“坏.frf”无法打印："},
    };
    for (const auto& c : cases) {
        writeFile(TemplatePath(QStringLiteral("坏")), c.content);
        DialogCapture dialog(true);
        OpenCapture opened;
        MsgCapture msgs;
        // Each case must fail before any dialog or preview opens, with exactly one warning box.
        EXPECT_FALSE(PrintReportTemplate(QStringLiteral("坏"), someRows(), nullptr)) << c.name;
        EXPECT_EQ(dialog.calls, 0) << c.name;
        EXPECT_TRUE(opened.opened().isEmpty()) << c.name;
        ASSERT_EQ(msgs.count(), 1) << c.name;
        EXPECT_TRUE(msgs.last().text.startsWith(QString::fromUtf16(c.text))) << c.name << msgs.last().text.toStdString();
        EXPECT_EQ(msgs.last().caption, QStringLiteral("温馨提示"));
        EXPECT_EQ(msgs.last().icon, QMessageBox::Warning);
    }
}

TEST_F(PrintHelpers, DesignerOpensOnTheFileOrOnAnEmptyReport)
{
    // A missing file: an empty report with the rows' fields offered.
    {
        // With no file, the designer starts with no bands but offers the columns of the rows
        // passed in.
        OpenCapture opened([](QDialog& d) {
            auto* des = qobject_cast<ReportDesigner*>(&d);
            EXPECT_NE(des, nullptr);
            if (des) {
                EXPECT_EQ(des->doc().bandCount(), 0);
                EXPECT_EQ(des->rows().columns(), QStringList({QStringLiteral("goodsid"), QStringLiteral("company")}));
            }
            return int(QDialog::Rejected);
        });
        DesignReportTemplate(QStringLiteral("新报表"), someRows(), nullptr);
        EXPECT_EQ(opened.opened(), QStringList(QStringLiteral("ReportDesigner")));
    }
    // An unreadable file: said so, then an empty report; saving keeps the old file aside.
    const QString path = TemplatePath(QStringLiteral("坏"));
    // Broken JSON triggers the read error. The test then adds one data band, saves and accepts.
    writeFile(path, "{ broken");
    MsgCapture msgs;
    OpenCapture opened([&](QDialog& d) {
        auto* des = qobject_cast<ReportDesigner*>(&d);
        des->addBand(BandKind::MasterData);
        EXPECT_TRUE(des->save());
        return int(QDialog::Accepted);
    });
    DesignReportTemplate(QStringLiteral("坏"), someRows(), nullptr);
    // Two boxes are expected; only the first, the read error, is checked for its text.
    ASSERT_EQ(msgs.count(), 2);
    EXPECT_TRUE(msgs.boxes()[0].text.startsWith(QStringLiteral("报表模板“坏.frf”无法读取：")));
    // Saving over the unreadable file first kept its bytes in path plus ".bak".
    QFile bak(path + QStringLiteral(".bak"));
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
    EXPECT_EQ(bak.readAll(), QByteArray("{ broken"));
    ReportTemplate saved;
    // The new file loads and holds exactly the one band added.
    ASSERT_EQ(LoadTemplateFile(path, &saved, nullptr), LoadStatus::Ok);
    EXPECT_EQ(saved.bands.size(), 1u);
}

TEST_F(PrintHelpers, MenuPairCarriesTheCaptionsAndTheFile)
{
    QMenu menu;
    int rowsAsked = 0;
    // Wires a design action and a print action to the file "日统计汇总" under the caption "日销售统计汇总".
    // The rows come from a callback that counts its calls.
    AddReportTemplateMenu(&menu, QStringLiteral("日销售统计汇总"), [&] { ++rowsAsked; return someRows(); }, nullptr,
                          QStringLiteral("mniN1"), QStringLiteral("mniN3"), QStringLiteral("日统计汇总"));
    auto* design = menu.findChild<QAction*>(QStringLiteral("mniN1"));
    auto* print = menu.findChild<QAction*>(QStringLiteral("mniN3"));
    ASSERT_TRUE(design && print);
    EXPECT_EQ(design->text(), QStringLiteral("<日销售统计汇总>设计"));
    EXPECT_EQ(print->text(), QStringLiteral("<日销售统计汇总>打印"));
    EXPECT_TRUE(menu.actions()[1]->isSeparator());

    QString path;
    OpenCapture opened([&](QDialog& d) {
        path = qobject_cast<ReportDesigner*>(&d)->path();
        return int(QDialog::Rejected);
    });
    design->trigger();
    // The designer opens the file name, not the caption.
    EXPECT_EQ(path, TemplatePath(QStringLiteral("日统计汇总")));
    DialogCapture dialog;
    print->trigger();
    EXPECT_EQ(dialog.calls, 1);
    // Each trigger fetched the rows afresh, once for design and once for print.
    EXPECT_EQ(rowsAsked, 2);
}

// GridRows copies every field, hidden ones included, in the row order shown after sorting. Sorting
// company descending gives c, b, a, so row 0 is "c" and row 2 has goodsid 3. Taking the snapshot
// leaves the current row where it was.
TEST(GridRows, SnapshotKeepsTheShownOrderEveryFieldAndTheCurrentRow)
{
    Grid grid;
    grid.setColumns({{QStringLiteral("品名"), QStringLiteral("company")}});  // goodsid is not shown
    grid.setRows({QStringLiteral("goodsid"), QStringLiteral("company")},
                 {{1, QStringLiteral("b")}, {2, QStringLiteral("c")}, {3, QStringLiteral("a")}});
    grid.rows()->sort(0, Qt::DescendingOrder);
    grid.setCurrentRowIndex(1);
    const ReportData d = GridRows(grid);
    EXPECT_EQ(d.columns(), QStringList({QStringLiteral("goodsid"), QStringLiteral("company")}));
    ASSERT_EQ(d.rowCount(), 3);
    EXPECT_EQ(d.cell(0, 1).text, QStringLiteral("c"));
    EXPECT_EQ(d.cell(2, 0).num, 3);
    EXPECT_EQ(grid.currentRowIndex(), 1);
}

class PrintDocumentTest : public syt::test::ShopTest {};

// A second workstation whose config.ini holds no firm name prints the shop's own (基础设置's
// 单位名称) on its reports and documents; a folder's own name comes first.
TEST_F(PrintDocumentTest, AWorkstationWithoutAFirmNameInItsConfigPrintsTheShops)
{
    // A shipped slip and a [firm]-only template are each printed into their own PDF.
    QDir().mkpath(AppPaths::printsDir());
    ASSERT_TRUE(QFile::copy(QStringLiteral(SYT_SOURCE_DIR "/resources/prints/购进入库.frf"), TemplatePath(QStringLiteral("购进入库"))));
    ASSERT_TRUE(SaveTemplateFile(TemplatePath(QStringLiteral("测试")), oneFieldTemplate(QStringLiteral("[firm]")), nullptr));
    // This config.ini holds no firm name, so the shop's 单位名称, set just below, is the one that must
    // print.
    writeFile(shop->file(QStringLiteral("config.ini")), "[PRINTS]\r\nPRINTS=1\r\n[SALE]\r\nJIAGECELUE=零售价\r\n");
    db().exec(QStringLiteral("update t_jbsz set DANWEIMINGCHEN='石韵建材总店'"));
    db().exec(QStringLiteral("insert into t_goods_info(goodsid, company) values (1, '马可波罗')"));
    db().exec(QStringLiteral("insert into t_bill_detail(bseqid, goodsid, ywlx, price, total, amount, store, fsrq) values "
                             "(7, 1, '购进入库', 35.5, 10, 355, '总仓', '2024-03-15 00:00:00')"));
    const struct {
        const char* folder;  // the folder's own name; empty: none
        const char* printed;
    } cases[] = {{"", "石韵建材总店"}, {"佛山石韵陶瓷", "佛山石韵陶瓷"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        // The second case writes a firm name into the folder's config, which must then win over
        // the shop's.
        if (*c.folder) {
            IniFile config = Config();
            pos::WriteFirmName(config, QString::fromUtf8(c.folder));
        }
        const QString report = shop->file(QStringLiteral("report.pdf"));
        const QString slip = shop->file(QStringLiteral("slip.pdf"));
        {
            // Each capture lives in its own block, so its hook is gone before the next one is
            // installed.
            DialogCapture dialog(true, report);
            ASSERT_TRUE(PrintReportTemplate(QStringLiteral("测试"), someRows(), nullptr));
        }
        {
            DialogCapture dialog(true, slip);
            ASSERT_TRUE(PrintDocument(db(), QStringLiteral("购进入库"), 7, nullptr));
        }
        for (const QString& pdf : {report, slip})
            EXPECT_TRUE(test::PdfText(pdf).contains(QString::fromUtf8(c.printed))) << test::PdfText(pdf).toStdString();
    }
}

TEST_F(PrintDocumentTest, PostedLinesPrintThroughTheShippedTemplate)
{
    // The shipped slip, as a fresh install has it.
    const QString shipped = QStringLiteral(SYT_SOURCE_DIR "/resources/prints/购进入库.frf");
    QDir().mkpath(AppPaths::printsDir());
    ASSERT_TRUE(QFile::copy(shipped, TemplatePath(QStringLiteral("购进入库"))));
    // Document 7 has two lines: amounts 355 + 60 = 415 and quantities 10 + 3 = 13, both printed
    // with two decimals. Document 8's 77 must not appear on the slip.
    db().exec(QStringLiteral("insert into t_goods_info(goodsid, company, cc, unit) values (1, '马可波罗', '800x800', '片'), (2, '东鹏', '600x600', '片')"));
    db().exec(QStringLiteral("insert into t_company_info(companyid, companyinfo) values (5, '佛山陶瓷厂')"));
    db().exec(QStringLiteral("insert into t_bill_detail(bseqid, goodsid, ywlx, companyid, price, total, amount, store, fsrq) values "
                             "(7, 1, '购进入库', 5, 35.5, 10, 355, '总仓', '2024-03-15 00:00:00'), "
                             "(7, 2, '购进入库', 5, 20, 3, 60, '总仓', '2024-03-15 00:00:00'), "
                             "(8, 2, '购进入库', 5, 77, 1, 77, '总仓', '2024-03-16 00:00:00')"));
    const QString pdf = shop->file(QStringLiteral("doc.pdf"));
    DialogCapture dialog(true, pdf);
    MsgCapture msgs;
    ASSERT_TRUE(PrintDocument(db(), QStringLiteral("购进入库"), 7, nullptr));
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(u'\n').toStdString();
    const QString text = test::PdfText(pdf);
    for (const QString& s : {QStringLiteral("购进入库单"), QStringLiteral("单号：7"), QStringLiteral("日期：2024-03-15"),
                             QStringLiteral("供货单位：佛山陶瓷厂"), QStringLiteral("马可波罗"), QStringLiteral("东鹏"),
                             QStringLiteral("415.00"), QStringLiteral("13.00"), QStringLiteral("第1页 共1页")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("77.00")));  // document 8 is not on the slip

    // A number without lines prints nothing and asks nothing.
    EXPECT_FALSE(PrintDocument(db(), QStringLiteral("购进入库"), 99, nullptr));
    // Document 99 has no lines, so the call fails and the dialog count stays at the one call made
    // for document 7.
    EXPECT_EQ(dialog.calls, 1);
}
