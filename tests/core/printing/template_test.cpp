/*
 * Tests the report template file format: conversion to and from JSON text, saving and loading
 * files, which values stay out of the file, how bands are ordered, and how missing, corrupt or
 * unwritable files are reported. richTemplate builds one template with each property set away from
 * its default. The round-trip tests compare the template read back with the one written, and they
 * also check that serializing again gives identical bytes. The corrupt-file cases all go through
 * one loop, which checks the load status, the error prefix, a key part of the reason, that no
 * English appears, and that the target template is untouched.
 */
#include "core/printing/template.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace syt::printing;

namespace {

// Every band kind, every object kind and every property away from its default, so a
// property that is not written or not read shows up as a difference.
ReportTemplate richTemplate()
{
    ReportTemplate t;
    t.title = QStringLiteral("销售明细");
    t.page.paper = Paper::Custom;
    t.page.landscape = true;
    t.page.width = 241.3;
    t.page.height = 139.7;
    t.page.marginLeft = 5.5;
    t.page.marginTop = 6;
    t.page.marginRight = 7.25;
    t.page.marginBottom = 8;
    // Eight band kinds, each holding the same four objects (text, line, rect, image), so each band
    // kind and object kind is serialized at least once.
    const BandKind kinds[] = {BandKind::ReportTitle, BandKind::PageHeader, BandKind::ColumnHeader,
                              BandKind::GroupHeader, BandKind::MasterData, BandKind::GroupFooter,
                              BandKind::ReportSummary, BandKind::PageFooter};
    for (BandKind k : kinds) {
        Band b;
        b.kind = k;
        b.height = 7.3;
        // Only the two group band kinds get a group key, and both use the same one.
        if (k == BandKind::GroupHeader || k == BandKind::GroupFooter)
            b.group = QStringLiteral("companyinfo");
        ReportObject text;
        text.x = 1.1;
        text.y = 0.1 + 0.2;  // binary noise must survive the text form
        text.w = 33.3;
        text.h = 5;
        // The embedded quotes and square brackets have to come back unchanged through JSON
        // escaping.
        text.text = QStringLiteral("合计：[SUM(amount)|#,##0.00] \"引号\" [[x]");
        text.format = QStringLiteral("0.00");
        text.font = FontSpec{QStringLiteral("Noto Sans"), 12.5, true, true, true};
        text.halign = HAlign::Right;
        text.valign = VAlign::Bottom;
        // The frame sides mix true and false, so a side that is dropped or swapped changes the
        // result.
        text.frame = Frame{true, false, true, true, 0.5};
        text.wordWrap = true;
        text.stretch = true;
        b.objects.push_back(text);
        ReportObject line;
        line.kind = ObjectKind::Line;
        line.w = 100;
        line.h = 0;
        line.lineWidth = 0.6;
        b.objects.push_back(line);
        ReportObject rect;
        rect.kind = ObjectKind::Rect;
        rect.frame.setAll(true);
        b.objects.push_back(rect);
        ReportObject image;
        image.kind = ObjectKind::Image;
        // The length is given explicitly because the bytes contain a NUL, where the const char*
        // constructor alone would stop. The count is 17: eight header bytes, the NUL, 0xff, a
        // space and six letters.
        image.image = QByteArray("\x89PNG\r\n\x1a\n\0\xff binary", 17);
        image.keepAspect = false;
        b.objects.push_back(image);
        t.bands.push_back(b);
    }
    return t;
}

}  // namespace

TEST(ReportTemplate, RoundTripsThroughTextUnchanged)
{
    const ReportTemplate t = richTemplate();
    const QByteArray json = ToJson(t);
    ReportTemplate back;
    QString error;
    ASSERT_TRUE(FromJson(json, &back, &error)) << error.toStdString();
    // Comparing the whole template means any field that is not written or not read shows up here.
    EXPECT_EQ(back, t);
    // Serializing the reloaded template must give the same bytes, so the output depends only on
    // the template's contents.
    EXPECT_EQ(ToJson(back), json);

    // The file is text a person can read: the Chinese is not escaped.
    EXPECT_TRUE(json.contains(QStringLiteral("销售明细").toUtf8()));

    QTemporaryDir dir;
    // The "prints" folder does not exist yet, so a successful save also has to create it.
    const QString path = dir.filePath(QStringLiteral("prints/销售明细.frf"));
    ASSERT_TRUE(SaveTemplateFile(path, t, &error)) << error.toStdString();
    ReportTemplate fromFile;
    ASSERT_EQ(LoadTemplateFile(path, &fromFile, &error), LoadStatus::Ok) << error.toStdString();
    EXPECT_EQ(fromFile, t);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved file is exactly the ToJson output, with nothing added around it.
    EXPECT_EQ(f.readAll(), json);
}

// An object with default settings writes neither its wrap flag nor its font, yet still reads back
// equal.
TEST(ReportTemplate, DefaultsStayOutOfTheFile)
{
    ReportTemplate t;
    Band b;
    ReportObject o;
    o.text = QStringLiteral("[goodsid]");
    b.objects.push_back(o);
    t.bands.push_back(b);
    const QByteArray json = ToJson(t);
    EXPECT_FALSE(json.contains("wordWrap"));
    EXPECT_FALSE(json.contains("font"));
    ReportTemplate back;
    ASSERT_TRUE(FromJson(json, &back, nullptr));
    EXPECT_EQ(back, t);
}

TEST(ReportTemplate, BandsComeBackInPrintOrder)
{
    ReportTemplate t;
    // The bands are listed out of print order, and the two groups' headers and footers are
    // interleaved.
    for (auto [kind, group] : {std::pair{BandKind::PageFooter, ""}, {BandKind::GroupFooter, "store"},
                               {BandKind::MasterData, ""}, {BandKind::GroupHeader, "store"},
                               {BandKind::GroupFooter, "class"}, {BandKind::GroupHeader, "class"},
                               {BandKind::ReportTitle, ""}}) {
        Band b;
        b.kind = kind;
        b.group = QString::fromLatin1(group);
        t.bands.push_back(b);
    }
    ReportTemplate back;
    ASSERT_TRUE(FromJson(ToJson(t), &back, nullptr));
    QStringList order;
    for (const Band& b : back.bands)
        order << BandKindKey(b.kind) + (b.group.isEmpty() ? QString() : u':' + b.group);
    // Outer group first in the headers, inner group first in the footers.
    EXPECT_EQ(order.join(u' ').toStdString(),
              "reportTitle groupHeader:store groupHeader:class masterData groupFooter:class groupFooter:store pageFooter");
}

TEST(ReportTemplate, MissingFileLeavesTheReportAlone)
{
    QTemporaryDir dir;
    ReportTemplate t;
    t.title = QStringLiteral("原有");
    QString error;
    // A missing file gets its own status, separate from Corrupt, and the target keeps its old
    // title.
    EXPECT_EQ(LoadTemplateFile(dir.filePath(QStringLiteral("无.frf")), &t, &error), LoadStatus::Missing);
    EXPECT_EQ(t.title, QStringLiteral("原有"));
}

TEST(ReportTemplate, CorruptFilesGiveAChineseReasonAndNoReport)
{
    const struct {
        const char* name;
        QByteArray content;
        const char16_t* reasonPart;
    } cases[] = {
        {"empty", QByteArray(), u"不是有效的报表模板"},
        {"garbage", QByteArray("\x00\x01\x02\xff\xfe binary", 12), u"不是有效的报表模板"},
        {"truncated", ToJson(richTemplate()).left(300), u"不是有效的报表模板"},
        {"array", "[1,2,3]", u"不是有效的报表模板"},
        {"foreign json", R"({"pages": []})", u"不是本程序的报表模板"},
        {"newer version", R"({"format":"syt-report","version":9})", u"更新版本"},
        {"unknown band", R"({"format":"syt-report","version":1,"bands":[{"kind":"sideBar"}]})", u"sideBar"},
        {"negative height", R"({"format":"syt-report","version":1,"bands":[{"kind":"masterData","height":-5}]})",
         u"height"},
        {"huge height", R"({"format":"syt-report","version":1,"bands":[{"kind":"masterData","height":1e300}]})",
         u"height"},
        {"text for number",
         R"({"format":"syt-report","version":1,"bands":[{"kind":"masterData","objects":[{"type":"text","x":"left"}]}]})",
         u"“x”"},
        {"bad object type",
         R"({"format":"syt-report","version":1,"bands":[{"kind":"masterData","objects":[{"type":"chart"}]}]})",
         u"chart"},
        {"objects not a list", R"({"format":"syt-report","version":1,"bands":[{"kind":"masterData","objects":5}]})",
         u"对象列表"},
        {"broken image",
         R"({"format":"syt-report","version":1,"bands":[{"kind":"masterData","objects":[{"type":"image","image":"@@@"}]}]})",
         u"图片"},
        {"two data bands",
         R"({"format":"syt-report","version":1,"bands":[{"kind":"masterData"},{"kind":"masterData"}]})", u"重复"},
        {"margins eat the page",
         R"({"format":"syt-report","version":1,"page":{"paper":"A5","marginLeft":100,"marginRight":100}})",
         u"页边距"},
        // However deep a damaged file nests, the reason is Chinese, never the parser's English.
        {"nested 100000 deep",
         R"({"format":"syt-report","version":1,"bands":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}",
         u"嵌套层数过多"},
        {"missing comma", R"({"format":"syt-report" "version":1})", u"缺少结束的“}”"},
        {"unterminated text", R"({"format":"syt-report)", u"引号"},
        {"trailing garbage", R"({"format":"syt-report","version":1} xyz)", u"多余"},
    };
    // Only the file's own words, quoted, stay as they are written.
    const QRegularExpression english(QStringLiteral("[A-Za-z]{4,}")), quoted(QStringLiteral("“[^”]*”"));
    QTemporaryDir dir;
    // Each case reuses the same path. Truncate removes the previous case's bytes, so the empty
    // case really is a zero-byte file.
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("坏.frf"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        ReportTemplate t;
        t.title = QStringLiteral("原有");
        QString error;
        EXPECT_EQ(LoadTemplateFile(path, &t, &error), LoadStatus::Corrupt) << c.name;
        // The error always names the file inside curly quotes before giving the reason.
        EXPECT_TRUE(error.startsWith(QStringLiteral("报表模板“坏.frf”无法读取："))) << c.name << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf16(c.reasonPart))) << c.name << ": " << error.toStdString();
        // Quoted spans are removed first, so words copied from the file are allowed. For "unknown
        // band", the reason must contain sideBar, which only passes if it appears as “sideBar”.
        EXPECT_FALSE(QString(error).remove(quoted).contains(english))
            << c.name << ": " << error.toStdString();
        // A failed load must not partly fill the target template.
        EXPECT_EQ(t.title, QStringLiteral("原有")) << c.name;
    }
}

TEST(ReportTemplate, SaveReportsAnUnwritablePlace)
{
    QTemporaryDir dir;
    // A plain file named "prints" takes the folder's place, so the save cannot create the
    // directory.
    QFile blocker(dir.filePath(QStringLiteral("prints")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder belongs
    blocker.close();
    QString error;
    EXPECT_FALSE(SaveTemplateFile(dir.filePath(QStringLiteral("prints/x.frf")), ReportTemplate(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ReportTemplate, PaperSizesFollowTheOrientation)
{
    PageSetup p;
    // A default PageSetup is A4 portrait.
    EXPECT_EQ(p.pageSize(), QSizeF(210, 297));
    p.landscape = true;
    EXPECT_EQ(p.pageSize(), QSizeF(297, 210));
    // 277 is 297 minus 20, so the default left and right margins add up to 20 mm.
    EXPECT_DOUBLE_EQ(p.contentWidth(), 277);
    p.paper = Paper::A5;
    // A5 stays landscape here, so its 148 × 210 portrait size comes out swapped.
    EXPECT_EQ(p.pageSize(), QSizeF(210, 148));
}
