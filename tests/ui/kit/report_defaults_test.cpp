// The templates shipped in resources/prints: readable, stored as the program writes them,
// printable on a fresh install, the document slips only use columns of t_detail and the
// header values of their document, a large shop's figures print whole on one line, and a
// report says what its rows were chosen by.
#include "core/admin/report_list.h"
#include "core/data/db.h"
#include "core/printing/design.h"
#include "core/printing/document.h"
#include "core/printing/expr.h"
#include "core/printing/template.h"
#include "support/fixtures.h"
#include "ui/kit/report_render.h"
#include "support/waits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::printing;

namespace {

QString shippedDir()
{
    return QStringLiteral(SYT_SOURCE_DIR "/resources/prints/");
}

QStringList shippedNames()
{
    QStringList names = QDir(shippedDir()).entryList({QStringLiteral("*.frf")}, QDir::Files, QDir::Name);
    for (QString& n : names)
        n.chop(4);
    return names;
}

ReportTemplate shipped(const QString& name)
{
    ReportTemplate t;
    QString error;
    const LoadStatus st = LoadTemplateFile(shippedDir() + name + QStringLiteral(".frf"), &t, &error);
    EXPECT_EQ(st, LoadStatus::Ok) << name.toStdString() << " " << error.toStdString();
    return t;
}

// The widest values of a large shop, by field: codes and times kept as text, and the
// figures a pattern prints up to 9,999,999.99.
const QHash<QString, QVariant>& wideCodes()
{
    static const QHash<QString, QVariant> codes = {
        {"goodsid", 999999}, {"companyid", 99999}, {"userid", 99999}, {"memberid", 99999}, {"userbh", "99999"},
        {"bseqid", 9999999}, {"jsbseqid", 9999999}, {"jzbseqid", 9999999}, {"age", "999"}, {"jj", "HY8001-02"},
        {"gtbh", "A-01-02"}, {"card", "8800000000001"}, {"xcard", "8800000000001"}, {"tm", "6901234567890"},
        {"zbtm", "6901234567890"}, {"sj", "13912345678"}, {"yddh", "13912345678"}, {"dh", "0571-88889999"},
        {"bgdh", "0571-88889999"}, {"czdh", "0571-88889999"}, {"zzdh", "0571-88889999"},
        {"sfz", "33010219900101123X"}, {"zh", "6222021234567890123"}, {"sh", "91330100MA2B3C4D5E"},
        {"txtime", "2024-12-31 23:59:59"}, {"fsrq", "2024-12-31 23:59:59"}, {"swsb", "23:59:59"},
        {"swxb", "23:59:59"}, {"zwsb", "23:59:59"}, {"zwxb", "23:59:59"}, {"xwsb", "23:59:59"},
        {"xwxb", "23:59:59"},
    };
    return codes;
}

QVariant wideFigure(const QString& format)
{
    if (format == QLatin1String("0.00%"))
        return -9999.99;
    if (format == QLatin1String("0"))
        return 999999;
    if (format == QLatin1String("0.##"))
        return 9999.99;
    if (format == QLatin1String("√;√; "))
        return 1;
    if (format == QLatin1String("yyyy-MM-dd"))
        return QStringLiteral("2024-12-31 00:00:00");
    return -9999999.99;
}

const QStringList& builtIns()
{
    static const QStringList names = {"SUM", "COUNT", "MIN", "MAX", "DAXIE", "PAGE", "PAGES", "DATE", "TIME", "ROW"};
    return names;
}

// Ten rows of a template's fields at their widest, and the named values a screen hands it.
struct WideRows {
    ReportData rows;
    ReportValues values;
};

WideRows wideRows(const ReportTemplate& t)
{
    ReportValues values{{"firm", QStringLiteral("石韵通建材城")}, {"title", t.title},
                        {"period", QStringLiteral("2024-12-01 至 2024-12-31")}, {"search", QStringLiteral("HY8001-02")},
                        {"classname", QStringLiteral("抛光砖")}, {"ck", QStringLiteral("一号仓库")},
                        {"zy", QStringLiteral("年末补货")}, {"czy", QStringLiteral("张三")}};
    for (const char* money : {"hjje", "jsje", "yhje", "wjs"})
        values.insert(QString::fromLatin1(money), -9999999.99);
    QStringList columns;
    QHash<QString, QVariant> cell;
    static const QRegularExpression name(QStringLiteral("[A-Za-z_][A-Za-z0-9_.]*"));
    for (const Band& b : t.bands)
        for (const ReportObject& o : b.objects)
            for (const QString& field : FieldSources(o.text)) {
                const qsizetype bar = field.indexOf(u'|');
                const QString format = bar >= 0 ? field.mid(bar + 1) : o.format;
                for (const auto& m : name.globalMatch(bar >= 0 ? field.left(bar) : field)) {
                    const QString id = m.captured();
                    if (builtIns().contains(id.toUpper()) || values.contains(id) || columns.contains(id))
                        continue;
                    columns << id;
                    cell.insert(id, wideCodes().contains(id) ? wideCodes().value(id)
                                    : format.isEmpty()        ? QVariant(QStringLiteral("石韵通抛光砖"))
                                                              : wideFigure(format));
                }
            }
    WideRows w{ReportData(columns), values};
    QVariantList row;
    for (const QString& c : columns)
        row << cell.value(c);
    for (int i = 0; i < 10; ++i)
        w.rows.addRow(row);
    return w;
}

BandKind bandOf(const LaidOutReport& laid, const ReportObject* o)
{
    for (const Band& b : laid.report->bands)
        for (const ReportObject& x : b.objects)
            if (&x == o)
                return b.kind;
    return BandKind::MasterData;
}

// The template a report screen's print menu prints.
QString templateOf(const reports::ReportDef& def)
{
    return def.templateFile.isEmpty() ? def.templateName : def.templateFile;
}

// The names a template's fields read, less the built-ins: columns of the rows, and the
// values the screen hands.
QStringList fieldNames(const ReportTemplate& t)
{
    static const QRegularExpression name(QStringLiteral("[A-Za-z_][A-Za-z0-9_.]*"));
    QStringList names;
    for (const Band& b : t.bands) {
        if (!b.group.isEmpty() && !names.contains(b.group))
            names << b.group;
        for (const ReportObject& o : b.objects)
            for (const QString& field : FieldSources(o.text)) {
                const qsizetype bar = field.indexOf(u'|');
                for (const auto& m : name.globalMatch(bar >= 0 ? field.left(bar) : field)) {
                    const QString id = m.captured();
                    if (!builtIns().contains(id.toUpper()) && !names.contains(id))
                        names << id;
                }
            }
    }
    return names;
}

}  // namespace

TEST(DefaultTemplates, EveryOneLoadsUnchangedAndLaysOut)
{
    const QStringList names = shippedNames();
    ASSERT_GE(names.size(), 80);
    for (const QString& name : names) {
        ReportTemplate t;
        QString error;
        ASSERT_EQ(LoadTemplateFile(shippedDir() + name + QStringLiteral(".frf"), &t, &error), LoadStatus::Ok)
            << name.toStdString() << error.toStdString();
        // Saving an untouched template in the designer rewrites the same bytes.
        QFile f(shippedDir() + name + QStringLiteral(".frf"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> want = f.readAll().split('\n'), got = ToJson(t).split('\n');
        for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
            const QByteArray a = want.value(i), b = got.value(i);
            if (a != b) {
                ADD_FAILURE() << name.toStdString() << " line " << i + 1 << ": file " << a.toStdString() << " | saved "
                              << b.toStdString();
                break;
            }
        }
        const LaidOutReport laid = ui::LayoutWithFonts(t, ReportData(), {});
        EXPECT_TRUE(laid.error.isEmpty()) << name.toStdString();
        EXPECT_GE(laid.pageCount(), 1) << name.toStdString();
    }
}

TEST(DefaultTemplates, DocumentSlipsUseOnlyColumnsOfThePostedLines)
{
    syt::test::TempShop shop;
    const QStringList columns = shop.db().columnNames(QStringLiteral("t_detail"));
    ASSERT_FALSE(columns.isEmpty());
    ReportValues values{{QStringLiteral("firm"), QString()}, {QStringLiteral("title"), QString()}};
    for (const QString& v : DocumentPrintValueNames())  // the header's values
        values.insert(v, QString());
    const NameScope scope(columns, values);
    const QStringList slips = {"购进入库", "购进退货", "销售出库", "销售退回", "零售出库", "零售退回", "采购订单", "销售订单",
                               "购进调价", "库存盈亏", "库存报溢", "异动入库", "异动出库", "异动移入", "异动移出", "期初入库"};
    for (const QString& name : slips) {
        ReportTemplate t;
        ASSERT_EQ(LoadTemplateFile(shippedDir() + name + QStringLiteral(".frf"), &t, nullptr), LoadStatus::Ok)
            << name.toStdString();
        const auto issues = ReportDesignDoc(t).issues(scope);
        EXPECT_TRUE(issues.empty()) << name.toStdString() << ": " << (issues.empty() ? "" : issues[0].message.toStdString());
    }
}

TEST(DefaultTemplates, GeneratorAndFilesAgree)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not installed";
    QProcess p;
    p.start(python, {QStringLiteral(SYT_SOURCE_DIR "/tools/gen_default_prints.py"), QStringLiteral("--check")});
    ASSERT_TRUE(p.waitForFinished(syt::test::kHangGuardMs));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
}

// Printed with a large shop's figures (9,999,999.99 on every line, ten lines summed), every
// shipped template keeps each number and code whole on one line: the lines at the table's
// own type size, the sums smaller where they must, never wrapped and never cut.
TEST(DefaultTemplates, LargeFiguresPrintWholeOnOneLine)
{
    ui::QtTextMeasurer measure;
    static const QRegularExpression figure(QStringLiteral("[-0-9A-Za-z.%:]"));
    for (const QString& name : shippedNames()) {
        const ReportTemplate t = shipped(name);
        const WideRows wide = wideRows(t);
        const LaidOutReport laid = ui::LayoutWithFonts(t, wide.rows, wide.values);
        ASSERT_TRUE(laid.error.isEmpty()) << name.toStdString();
        EXPECT_TRUE(laid.problems.isEmpty()) << name.toStdString() << ": " << laid.problems.join(u' ').toStdString();
        for (int page = 0; page < laid.pageCount(); ++page)
            for (const PlacedObject& p : laid.pages[size_t(page)].objects) {
                if (p.object->kind != ObjectKind::Text || p.lines.isEmpty())
                    continue;
                const std::string where = name.toStdString() + " " + p.lines.join(u'/').toStdString();
                // No line break between two characters of a figure or a code.
                for (qsizetype i = 1; i < p.lines.size(); ++i) {
                    const QString& a = p.lines[i - 1];
                    const QString& b = p.lines[i];
                    EXPECT_FALSE(!a.isEmpty() && !b.isEmpty() && figure.match(a.right(1)).hasMatch() &&
                                 figure.match(b.left(1)).hasMatch())
                        << where;
                }
                const QString joined = p.lines.join(QString());
                if (!joined.contains(QRegularExpression(QStringLiteral("[0-9]"))) || p.object->wordWrap)
                    continue;
                // A figure on one line is not cut at the cell's edge.
                for (const QString& line : p.lines)
                    EXPECT_EQ(measure.lines(line, p.font, p.rect.width() - 2 * TextPadX, true).size(), 1) << where;
                // The lines of a table print at the table's size.
                if (bandOf(laid, p.object) == BandKind::MasterData) {
                    EXPECT_EQ(p.font.size, p.object->font.size) << where;
                }
            }
    }
}

// Every report window's template prints the search and the class the rows were chosen by,
// under the period where there is one, and nothing of them when the rows were not
// filtered.
TEST(DefaultTemplates, ReportsSayTheSearchAndTheClassUnderThePeriod)
{
    QStringList checked;
    for (const reports::ReportDef* def : reports::AllReports()) {
        const QString file = templateOf(*def);
        if (checked.contains(file))
            continue;
        checked << file;
        const ReportTemplate t = shipped(file);
        ReportValues values{{"firm", QStringLiteral("石韵通")}, {"title", t.title},
                            {"period", QStringLiteral("2024-03-01 至 2024-03-31")}, {"search", QStringLiteral("系列1")},
                            {"classname", QStringLiteral("抛光砖")}};
        const LaidOutReport filtered = ui::LayoutWithFonts(t, ReportData(), values);
        const PlacedObject* period = nullptr;
        const PlacedObject* search = nullptr;
        const PlacedObject* cls = nullptr;
        for (const PlacedObject& p : filtered.pages[0].objects) {
            const QString text = p.lines.join(QString());
            if (text.startsWith(QStringLiteral("起止时间：")))
                period = &p;
            if (text == QStringLiteral("查询：系列1"))
                search = &p;
            if (text == QStringLiteral("分类：抛光砖"))
                cls = &p;
        }
        ASSERT_TRUE(search && cls) << file.toStdString() << ": " << PageTexts(filtered, 0).join(u'|').toStdString();
        if (period) {
            EXPECT_GE(search->rect.top(), period->rect.bottom() - 1e-9) << file.toStdString();
            EXPECT_GE(cls->rect.top(), period->rect.bottom() - 1e-9) << file.toStdString();
        }
        values.insert(QStringLiteral("search"), QString());
        values.insert(QStringLiteral("classname"), QString());
        const QStringList plain = PageTexts(ui::LayoutWithFonts(t, ReportData(), values), 0);
        for (const QString& text : plain)
            EXPECT_FALSE(text.startsWith(QStringLiteral("查询：")) || text.startsWith(QStringLiteral("分类：")))
                << file.toStdString() << ": " << text.toStdString();
    }
    EXPECT_GE(checked.size(), 40);
    // The two report windows of other areas than the reports menu's.
    EXPECT_TRUE(checked.contains(QStringLiteral("钱箱款出入历史")));
    EXPECT_TRUE(checked.contains(QStringLiteral("单据目录")));
}

// The generator writes each report's columns again, beside the definition's: every field
// a report's shipped template reads is a column of its definition (or its grouping field),
// and every column of the definition is printed. A field that is no column prints what the
// screen does not show, or nothing where the statement has no such field.
TEST(DefaultTemplates, ReportTemplatesPrintTheirDefinitionsColumns)
{
    const QStringList windowValues = {"firm", "title", "period", "search", "classname"};
    for (const reports::ReportDef* def : reports::AllReports()) {
        const QString file = templateOf(*def);
        const std::string where = def->screen.toStdString() + " " + file.toStdString();
        ASSERT_TRUE(QFile::exists(shippedDir() + file + QStringLiteral(".frf"))) << where;
        QStringList columns;
        for (const reports::ReportColumn& c : def->columns)
            columns << c.field;
        QStringList printed = fieldNames(shipped(file));
        for (const QString& v : windowValues)
            printed.removeAll(v);
        for (const QString& field : printed)
            EXPECT_TRUE(columns.contains(field) || field == def->grouping.field)
                << where << ": prints " << field.toStdString() << ", no column of the definition";
        for (const QString& column : columns)
            EXPECT_TRUE(printed.contains(column)) << where << ": column " << column.toStdString() << " not printed";
    }
}

// A partner's name of 40 characters prints whole on the slips, in the PDF as printed.
TEST(DefaultTemplates, SlipsPrintALongPartnerNameWhole)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    const QString partner = QStringLiteral("佛山市南海区石韵通陶瓷建材有限公司第一分公司华南区域销售服务中心总部办公室二号楼");
    ASSERT_EQ(partner.size(), 40);
    QTemporaryDir dir;
    for (const QString name : {"购进入库", "购进退货", "销售出库", "销售退回", "异动入库", "异动出库", "采购订单",
                               "销售订单", "购进调价"}) {
        const ReportTemplate t = shipped(name);
        WideRows wide = wideRows(t);
        ReportData rows(wide.rows.columns());
        std::vector<Value> row;
        for (int c = 0; c < rows.columnCount(); ++c)
            row.push_back(rows.columns()[c] == QLatin1String("companyinfo") ? Value::string(partner)
                                                                             : wide.rows.cell(0, c));
        rows.addValues(std::move(row));
        const LaidOutReport laid = ui::LayoutWithFonts(t, rows, wide.values);
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        QString error;
        ASSERT_TRUE(ui::WriteReportPdf(laid, pdf, &error)) << error.toStdString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(syt::test::kHangGuardMs));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains(partner)) << name.toStdString() << "\n" << text.left(400).toStdString();
    }
}
