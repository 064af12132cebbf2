#include "core/printing/layout.h"

#include <gtest/gtest.h>

using namespace syt::printing;

namespace {

// Every character 2 mm wide, every line 4 mm high (4.6 with the padding, inside a 5 mm
// row): page breaks become plain arithmetic.
class GridMeasurer : public TextMeasurer {
public:
    QStringList lines(const QString& text, const FontSpec&, double widthMm, bool wordWrap) override
    {
        return WrapText(text, widthMm, wordWrap, [](QStringView) { return 2.0; });
    }
    double lineHeight(const FontSpec&) override { return 4.0; }
};

ReportObject text(const QString& t, double x = 0, double w = 60, double h = 5)
{
    ReportObject o;
    o.text = t;
    o.x = x;
    o.w = w;
    o.h = h;
    return o;
}

Band band(BandKind kind, double height, std::initializer_list<ReportObject> objects, const QString& group = {})
{
    Band b;
    b.kind = kind;
    b.height = height;
    b.group = group;
    b.objects = objects;
    return b;
}

// 100 x 100 mm page, 10 mm margins, 10 mm page header and footer: the body runs from
// y 20 to 80, twelve 5 mm rows a page.
ReportTemplate smallPage()
{
    ReportTemplate t;
    t.page.paper = Paper::Custom;
    t.page.width = t.page.height = 100;
    t.bands.push_back(band(BandKind::PageHeader, 10, {text(QStringLiteral("页眉"))}));
    t.bands.push_back(band(BandKind::PageFooter, 10, {text(QStringLiteral("第[PAGE]页 共[PAGES]页"))}));
    return t;
}

ReportData rows(int n, const std::function<QString(int)>& store = {})
{
    ReportData d({QStringLiteral("no"), QStringLiteral("store"), QStringLiteral("amount"), QStringLiteral("memo")});
    for (int i = 0; i < n; ++i)
        d.addRow({i + 1, store ? store(i) : QStringLiteral("总仓"), (i + 1) * 1.5, QString()});
    return d;
}

// Texts of one page below the page header and above the page footer.
QStringList body(const LaidOutReport& r, int page)
{
    QStringList t = PageTexts(r, page);
    t.removeAll(QStringLiteral("页眉"));
    t.removeIf([](const QString& s) { return s.startsWith(u'第'); });
    return t;
}

double lowestBottom(const LaidOutReport& r, int page)
{
    double y = 0;
    for (const PlacedObject& p : r.pages[size_t(page)].objects)
        if (!p.lines.join(QString()).startsWith(u'第'))
            y = std::max(y, p.rect.bottom());
    return y;
}

}  // namespace

TEST(ReportLayout, RowsFillPagesAndEveryPageKnowsTheCount)
{
    ReportTemplate t = smallPage();
    t.bands.push_back(band(BandKind::ColumnHeader, 5, {text(QStringLiteral("序号"))}));
    t.bands.push_back(band(BandKind::MasterData, 5, {text(QStringLiteral("[no]"))}));
    SortBands(t.bands);
    GridMeasurer m;
    const LaidOutReport r = LayoutReport(t, rows(25), {}, m);
    ASSERT_TRUE(r.error.isEmpty());
    // Eleven rows a page under the repeated column header: 11 + 11 + 3.
    ASSERT_EQ(r.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        const QStringList texts = PageTexts(r, p);
        EXPECT_EQ(texts.first(), QStringLiteral("页眉"));
        EXPECT_EQ(texts[1], QStringLiteral("序号"));
        EXPECT_EQ(texts.last(), QStringLiteral("第%1页 共3页").arg(p + 1));
        EXPECT_LE(lowestBottom(r, p), 80.0 + 1e-9);
    }
    EXPECT_EQ(body(r, 0).mid(1).first(), QStringLiteral("1"));
    EXPECT_EQ(body(r, 0).last(), QStringLiteral("11"));
    EXPECT_EQ(body(r, 1).mid(1).first(), QStringLiteral("12"));
    EXPECT_EQ(body(r, 2).last(), QStringLiteral("25"));
    // The page footer sits at the bottom margin.
    EXPECT_DOUBLE_EQ(r.pages[2].objects.back().rect.top(), 80);
}

TEST(ReportLayout, GroupsSumTheirOwnRowsAndTheSummaryAll)
{
    ReportTemplate t = smallPage();
    t.bands.push_back(band(BandKind::ReportTitle, 5, {text(QStringLiteral("标题 [COUNT()]"))}));
    t.bands.push_back(band(BandKind::GroupHeader, 5, {text(QStringLiteral("仓库：[store]"))}, QStringLiteral("store")));
    t.bands.push_back(band(BandKind::MasterData, 5, {text(QStringLiteral("[no]"))}));
    t.bands.push_back(band(BandKind::GroupFooter, 5,
                           {text(QStringLiteral("[store]小计 [SUM(amount)|0.00] [COUNT()] [MIN(no)]-[MAX(no)]"))},
                           QStringLiteral("store")));
    t.bands.push_back(band(BandKind::ReportSummary, 5, {text(QStringLiteral("合计 [SUM(amount)|0.00] [COUNT()]"))}));
    SortBands(t.bands);
    // Groups follow the order of the rows: a key that comes back starts a new group.
    const QString stores[] = {QStringLiteral("东仓"), QStringLiteral("东仓"), QStringLiteral("西仓"),
                              QStringLiteral("西仓"), QStringLiteral("西仓"), QStringLiteral("东仓")};
    GridMeasurer m;
    const LaidOutReport r = LayoutReport(t, rows(6, [&](int i) { return stores[i]; }), {}, m);
    ASSERT_EQ(r.pageCount(), 2);
    QStringList all = body(r, 0) + body(r, 1);
    EXPECT_EQ(all, QStringList({
                       QStringLiteral("标题 6"),
                       QStringLiteral("仓库：东仓"), QStringLiteral("1"), QStringLiteral("2"),
                       QStringLiteral("东仓小计 4.50 2 1-2"),
                       QStringLiteral("仓库：西仓"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                       QStringLiteral("西仓小计 18.00 3 3-5"),
                       QStringLiteral("仓库：东仓"), QStringLiteral("6"),
                       QStringLiteral("东仓小计 9.00 1 6-6"),
                       QStringLiteral("合计 31.50 6"),
                   }));
}

// A 合计 adds the rows as they print: a column by the decimals its data band object prints it
// with, anything else by the decimals of the 合计's own pattern. 应付汇总's -487.645 and
// 482.38 print -487.65 and 482.38 and add to -5.27 (their doubles make -5.26). A posted
// document's rows add up exactly, to the total it booked.
TEST(ReportLayout, SumsAddTheRowsAsTheyPrint)
{
    ReportTemplate t = smallPage();
    ReportObject amount = text(QStringLiteral("[amounthj]"), 0, 30);
    amount.format = QStringLiteral("0.00");
    t.bands.push_back(band(BandKind::MasterData, 5, {amount, text(QStringLiteral("[boxes|0]"), 30, 20)}));
    t.bands.push_back(band(BandKind::ReportSummary, 5,
                           {text(QStringLiteral("[SUM(amounthj)|0.00] [SUM(boxes)|0.00] [SUM(-amounthj)|0.00] [SUM(amounthj)|0.0]"))}));
    SortBands(t.bands);
    ReportData d({QStringLiteral("amounthj"), QStringLiteral("boxes")});
    d.addRow({-487.645, 0.5});
    d.addRow({482.38, 0.5});
    GridMeasurer m;
    // The boxes print "1" each; a column's sum in a pattern of one decimal still adds the rows
    // as they print, to the cent.
    EXPECT_EQ(body(LayoutReport(t, d, {}, m), 0),
              QStringList({QStringLiteral("-487.65"), QStringLiteral("1"), QStringLiteral("482.38"), QStringLiteral("1"),
                           QStringLiteral("-5.27 2.00 5.27 -5.3")}));
    ReportData lines({QStringLiteral("amounthj"), QStringLiteral("boxes")});
    lines.addRow({1.005, 0.5});
    lines.addRow({1.005, 0.5});
    lines.setSumsStored(true);
    EXPECT_EQ(body(LayoutReport(t, lines, {}, m), 0).last(), QStringLiteral("2.01 1.00 -2.01 2.0"));
}

TEST(ReportLayout, NestedGroupsCloseInnerFirst)
{
    ReportTemplate t = smallPage();
    t.page.height = 1000;
    t.bands.push_back(band(BandKind::GroupHeader, 5, {text(QStringLiteral("A[store]"))}, QStringLiteral("store")));
    t.bands.push_back(band(BandKind::GroupHeader, 5, {text(QStringLiteral("B[memo]"))}, QStringLiteral("memo")));
    t.bands.push_back(band(BandKind::GroupFooter, 5, {text(QStringLiteral("b[SUM(amount)]"))}, QStringLiteral("memo")));
    t.bands.push_back(band(BandKind::GroupFooter, 5, {text(QStringLiteral("a[SUM(amount)]"))}, QStringLiteral("store")));
    SortBands(t.bands);
    ReportData d({QStringLiteral("store"), QStringLiteral("memo"), QStringLiteral("amount")});
    d.addRow({QStringLiteral("东"), QStringLiteral("x"), 1});
    d.addRow({QStringLiteral("东"), QStringLiteral("y"), 2});
    d.addRow({QStringLiteral("西"), QStringLiteral("y"), 4});  // same inner key, new outer group
    GridMeasurer m;
    const LaidOutReport r = LayoutReport(t, d, {}, m);
    EXPECT_EQ(body(r, 0), QStringList({QStringLiteral("A东"), QStringLiteral("Bx"), QStringLiteral("b1"),
                                       QStringLiteral("By"), QStringLiteral("b2"), QStringLiteral("a3"),
                                       QStringLiteral("A西"), QStringLiteral("By"), QStringLiteral("b4"),
                                       QStringLiteral("a4")}));
}

TEST(ReportLayout, GroupFooterThatDoesNotFitMovesWithCorrectSums)
{
    ReportTemplate t = smallPage();
    t.bands.push_back(band(BandKind::GroupHeader, 5, {text(QStringLiteral("组[store]"))}, QStringLiteral("store")));
    t.bands.push_back(band(BandKind::MasterData, 5, {text(QStringLiteral("[no]"))}));
    t.bands.push_back(band(BandKind::GroupFooter, 5, {text(QStringLiteral("小计[SUM(amount)|0.00]"))},
                           QStringLiteral("store")));
    SortBands(t.bands);
    // The header and eleven rows fill the twelve places of page 1 exactly.
    GridMeasurer m;
    const LaidOutReport r = LayoutReport(t, rows(11), {}, m);
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(body(r, 0).size(), 12);
    EXPECT_EQ(body(r, 0).last(), QStringLiteral("11"));
    EXPECT_EQ(PageTexts(r, 1).first(), QStringLiteral("页眉"));
    EXPECT_EQ(body(r, 1), QStringList({QStringLiteral("小计99.00")}));
    EXPECT_EQ(PageTexts(r, 1).last(), QStringLiteral("第2页 共2页"));
}

TEST(ReportLayout, GroupHeaderStaysWithItsFirstRow)
{
    ReportTemplate t = smallPage();
    t.bands.push_back(band(BandKind::GroupHeader, 5, {text(QStringLiteral("组[store]"))}, QStringLiteral("store")));
    t.bands.push_back(band(BandKind::MasterData, 5, {text(QStringLiteral("[no]"))}));
    SortBands(t.bands);
    // Group 1: header + 10 rows = 11 places; group 2's header would take the last place
    // of page 1 alone, so it moves to page 2 with its row.
    GridMeasurer m;
    const LaidOutReport r = LayoutReport(t, rows(12, [](int i) { return i < 10 ? QStringLiteral("甲") : QStringLiteral("乙"); }), {}, m);
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(body(r, 0).size(), 11);
    EXPECT_EQ(body(r, 1).first(), QStringLiteral("组乙"));
    EXPECT_EQ(body(r, 1).mid(1), QStringList({QStringLiteral("11"), QStringLiteral("12")}));
}

TEST(ReportLayout, StretchedTextAtThePageEndMovesWhole)
{
    ReportTemplate t = smallPage();
    ReportObject memo = text(QStringLiteral("[memo]"), 0, 19 + 2 * TextPadX);  // 9 characters a line
    memo.wordWrap = memo.stretch = true;
    memo.frame.setAll(true);
    ReportObject no = text(QStringLiteral("[no]"), 30, 10);
    no.stretch = true;
    t.bands.push_back(band(BandKind::MasterData, 5, {memo, no}));
    SortBands(t.bands);
    ReportData d = rows(11);
    d.addRow({12, QString(), 1.0, QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十")});
    d.addRow({13, QString(), 1.0, QStringLiteral("末")});
    GridMeasurer m;
    const LaidOutReport r = LayoutReport(t, d, {}, m);
    ASSERT_EQ(r.pageCount(), 2);
    // Row 12 takes four lines (16.6 mm) and the last 5 mm of page 1 cannot hold it.
    EXPECT_FALSE(body(r, 0).contains(QStringLiteral("12")));
    const auto& objs = r.pages[1].objects;
    const PlacedObject& longMemo = objs[1];  // after the page header
    EXPECT_EQ(longMemo.lines.size(), 4);
    EXPECT_EQ(longMemo.lines.first(), QStringLiteral("一二三四五六七八九"));
    EXPECT_DOUBLE_EQ(longMemo.rect.top(), 20);
    EXPECT_NEAR(longMemo.rect.height(), 4 * 4 + 2 * TextPadY, 1e-9);
    // The other stretching cell of the row follows to the same height, and the next row
    // starts under it.
    EXPECT_EQ(objs[2].lines, QStringList(QStringLiteral("12")));
    EXPECT_DOUBLE_EQ(objs[2].rect.height(), longMemo.rect.height());
    EXPECT_DOUBLE_EQ(objs[3].rect.top(), longMemo.rect.bottom());
}

TEST(ReportLayout, BandTallerThanAPageSplitsWithoutLosingLines)
{
    ReportTemplate t = smallPage();
    ReportObject memo = text(QStringLiteral("[memo]"), 0, 19 + 2 * TextPadX);
    memo.wordWrap = memo.stretch = true;
    t.bands.push_back(band(BandKind::MasterData, 5, {memo}));
    t.bands.push_back(band(BandKind::ReportSummary, 5, {text(QStringLiteral("完"))}));
    SortBands(t.bands);
    QString longText;
    for (int i = 0; i < 30; ++i)
        longText += QStringLiteral("第%1行内容在这里").arg(i, 2, 10, QChar(u'0'));  // 9 characters each
    ReportData d = rows(1);
    d.addRow({2, QString(), 1.0, longText});
    GridMeasurer m;
    const LaidOutReport r = LayoutReport(t, d, {}, m);
    ASSERT_TRUE(r.error.isEmpty());
    // 30 lines of 4 mm, too many for any page, so the row starts right under row 1:
    // 13 lines on page 1, 14 on page 2, 3 and the summary on page 3.
    ASSERT_EQ(r.pageCount(), 3);
    QStringList printed;
    for (int p = 0; p < r.pageCount(); ++p) {
        for (const PlacedObject& o : r.pages[size_t(p)].objects)
            if (o.lines.size() && o.lines.first().startsWith(QStringLiteral("第")) && o.lines.first().size() == 9)
                printed += o.lines;
        EXPECT_LE(lowestBottom(r, p), 80.0 + 1e-9) << p;
    }
    EXPECT_EQ(r.pages[0].objects[2].lines.size(), 13);
    QStringList expected;
    for (int i = 0; i < 30; ++i)
        expected << QStringLiteral("第%1行内容在这里").arg(i, 2, 10, QChar(u'0'));
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(body(r, 2).last(), QStringLiteral("完"));
}

TEST(ReportLayout, EmptyRowsStillPrintTitleAndSummary)
{
    ReportTemplate t = smallPage();
    t.bands.push_back(band(BandKind::ReportTitle, 5, {text(QStringLiteral("标题[title]"))}));
    t.bands.push_back(band(BandKind::MasterData, 5, {text(QStringLiteral("[no]"))}));
    t.bands.push_back(band(BandKind::ReportSummary, 5, {text(QStringLiteral("合计[SUM(amount)|0.00] 记录[COUNT()]"))}));
    SortBands(t.bands);
    GridMeasurer m;
    const LaidOutReport r = LayoutReport(t, rows(0), {{QStringLiteral("title"), QStringLiteral("日报")}}, m);
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(body(r, 0), QStringList({QStringLiteral("标题日报"), QStringLiteral("合计0.00 记录0")}));
}

TEST(ReportLayout, BrokenTemplatesEndWithoutHanging)
{
    GridMeasurer m;
    {
        // Page header and footer leave no room: an error, no pages.
        ReportTemplate t = smallPage();
        t.bands[0].height = 75;
        t.bands.push_back(band(BandKind::MasterData, 5, {text(QStringLiteral("[no]"))}));
        SortBands(t.bands);
        const LaidOutReport r = LayoutReport(t, rows(100), {}, m);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(r.pageCount(), 0);
    }
    {
        // Rows of height 0 and a stretched page header: every row still lands somewhere.
        ReportTemplate t = smallPage();
        ReportObject tall = text(QStringLiteral("[memo]"), 0, 3);
        tall.stretch = tall.wordWrap = true;
        t.bands[0].objects.push_back(tall);
        t.bands.push_back(band(BandKind::MasterData, 0, {text(QStringLiteral("[no]"))}));
        SortBands(t.bands);
        ReportData d = rows(500);
        const LaidOutReport r = LayoutReport(t, d, {}, m);
        EXPECT_TRUE(r.error.isEmpty());
        EXPECT_EQ(r.pageCount(), 1);
    }
    {
        // Bad fields are listed and print empty; the rest of the text prints.
        ReportTemplate t = smallPage();
        t.bands.push_back(band(BandKind::MasterData, 5, {text(QStringLiteral("号[no] [nosuch] [SUM(]"))}));
        t.bands.push_back(band(BandKind::GroupHeader, 5, {}, QStringLiteral("gone(")));
        SortBands(t.bands);
        const LaidOutReport r = LayoutReport(t, rows(2), {}, m);
        EXPECT_EQ(r.problems.size(), 2);
        EXPECT_EQ(body(r, 0), QStringList({QStringLiteral("号1  "), QStringLiteral("号2  ")}));
    }
    {
        // So are a field and a group nested thousands deep: listed, printed empty, no crash.
        ReportTemplate t = smallPage();
        const QString deep = QStringLiteral("(").repeated(100000) + QStringLiteral("no") + QStringLiteral(")").repeated(100000);
        t.bands.push_back(band(BandKind::MasterData, 5, {text(QStringLiteral("号[no][") + deep + QStringLiteral("]"))}));
        t.bands.push_back(band(BandKind::GroupHeader, 5, {}, deep));
        SortBands(t.bands);
        const LaidOutReport r = LayoutReport(t, rows(2), {}, m);
        ASSERT_EQ(r.problems.size(), 2);
        EXPECT_TRUE(r.problems[0].contains(QStringLiteral("嵌套太深"))) << r.problems[0].left(100).toStdString();
        EXPECT_EQ(body(r, 0), QStringList({QStringLiteral("号1"), QStringLiteral("号2")}));
    }
}

namespace {

// Widths and heights in proportion to the font: a character 0.2 mm a point, a line 0.4 mm
// a point (2 mm and 4 mm at 10 pt).
class ScaledMeasurer : public TextMeasurer {
public:
    QStringList lines(const QString& text, const FontSpec& font, double widthMm, bool wordWrap) override
    {
        const double w = 0.2 * font.size;
        return WrapText(text, widthMm, wordWrap, [w](QStringView) { return w; });
    }
    double lineHeight(const FontSpec& font) override { return 0.4 * font.size; }
};

}  // namespace

// A shrinking text takes the largest half point size, down to 6 pt, at which it fits its
// box (inner width: w - 1 mm; height with the 0.6 mm padding): in a box of one line on one
// line first, then wrapped within the box's height; in a taller box wrapped within its
// height; what still does not fit wraps (or is cut) at 6 pt.
TEST(ReportLayout, ShrinkingTextsFitTheirBoxBeforeTheyWrapOrAreCut)
{
    const struct {
        const char* name;
        QString text;
        double w, h;
        bool wrap, shrink;
        double size;
        QStringList lines;
    } cases[] = {
        {"fits as it is", QStringLiteral("1234"), 15, 5, false, true, 10, {QStringLiteral("1234")}},
        {"number shrinks", QStringLiteral("12345678"), 15, 5, false, true, 8.5, {QStringLiteral("12345678")}},
        {"number never wraps", QStringLiteral("1234567890123456"), 15, 5, false, true, 6,
         {QStringLiteral("1234567890123456")}},
        {"no shrink asked", QStringLiteral("12345678"), 15, 5, false, false, 10, {QStringLiteral("12345678")}},
        {"name shrinks to one line", QStringLiteral("一二三四五六七八九十一二"), 21, 5, true, true, 8,
         {QStringLiteral("一二三四五六七八九十一二")}},
        {"name fills a taller box", QStringLiteral("一二三四五六七八九十").repeated(3), 21, 10, true, true, 7.5,
         {QStringLiteral("一二三四五六七八九十一二三"), QStringLiteral("四五六七八九十一二三四五六"),
          QStringLiteral("七八九十")}},
        {"one line before two", QStringLiteral("一二三四五六七八九十一二三四五六"), 21, 6, true, true, 6,
         {QStringLiteral("一二三四五六七八九十一二三四五六")}},
        {"then wraps at 6 pt", QStringLiteral("一二三四五六七八九十").repeated(3), 21, 5, true, true, 6,
         {QStringLiteral("一二三四五六七八九十一二三四五六"), QStringLiteral("七八九十一二三四五六七八九十")}},
    };
    ScaledMeasurer m;
    for (const auto& c : cases) {
        ReportTemplate t = smallPage();
        ReportObject o = text(QStringLiteral("[memo]"), 0, c.w, c.h);
        o.font.size = 10;
        o.font.bold = true;
        o.wordWrap = c.wrap;
        o.shrink = c.shrink;
        o.stretch = true;
        t.bands.push_back(band(BandKind::MasterData, c.h, {o}));
        SortBands(t.bands);
        ReportData d({QStringLiteral("memo")});
        d.addRow({c.text});
        const LaidOutReport r = LayoutReport(t, d, {}, m);
        ASSERT_EQ(r.pageCount(), 1) << c.name;
        const PlacedObject& p = r.pages[0].objects[1];  // after the page header
        EXPECT_EQ(p.lines, c.lines) << c.name;
        EXPECT_DOUBLE_EQ(p.font.size, c.size) << c.name;
        EXPECT_TRUE(p.font.bold) << c.name;
        EXPECT_DOUBLE_EQ(p.lineHeight, 0.4 * c.size) << c.name;
        // A stretching box still grows to what the lines need.
        EXPECT_NEAR(p.rect.height(), std::max(c.h, c.lines.size() * 0.4 * c.size + 0.6), 1e-9) << c.name;
    }
}

// A label with its value prints only when the value is there; literal text always prints.
TEST(ReportLayout, HideEmptyLeavesOutTextsWhoseFieldsAreAllEmpty)
{
    ReportTemplate t = smallPage();
    auto hidden = [](const QString& s, double x) {
        ReportObject o = text(s, x, 30);
        o.hideEmpty = true;
        o.frame.setAll(true);
        return o;
    };
    t.bands.push_back(band(BandKind::ReportTitle, 5,
                           {hidden(QStringLiteral("查询：[search]"), 0), hidden(QStringLiteral("分类：[classname]"), 30),
                            hidden(QStringLiteral("[search][classname]"), 60), hidden(QStringLiteral("固定"), 0),
                            text(QStringLiteral("条件：[search]"), 0, 30)}));
    SortBands(t.bands);
    GridMeasurer m;
    const LaidOutReport none = LayoutReport(t, rows(0), {{QStringLiteral("search"), QString()},
                                                         {QStringLiteral("classname"), QString()}}, m);
    EXPECT_EQ(body(none, 0), QStringList({QStringLiteral("固定"), QStringLiteral("条件：")}));
    const LaidOutReport one = LayoutReport(t, rows(0), {{QStringLiteral("search"), QString()},
                                                        {QStringLiteral("classname"), QStringLiteral("抛光砖")}}, m);
    EXPECT_EQ(body(one, 0), QStringList({QStringLiteral("分类：抛光砖"), QStringLiteral("抛光砖"), QStringLiteral("固定"),
                                         QStringLiteral("条件：")}));
}

TEST(WrapText, BreaksAtSpacesAndBetweenChineseCharacters)
{
    auto two = [](QStringView) { return 2.0; };
    EXPECT_EQ(WrapText(QStringLiteral("hello big world"), 12, true, two),
              QStringList({QStringLiteral("hello"), QStringLiteral("big"), QStringLiteral("world")}));
    EXPECT_EQ(WrapText(QStringLiteral("abcdefghij"), 8, true, two),
              QStringList({QStringLiteral("abcd"), QStringLiteral("efgh"), QStringLiteral("ij")}));
    // No line starts with a closing mark.
    EXPECT_EQ(WrapText(QStringLiteral("一二三，四"), 6, true, two),
              QStringList({QStringLiteral("一二"), QStringLiteral("三，四")}));
    EXPECT_EQ(WrapText(QStringLiteral("a\nb\r\n"), 100, false, two),
              QStringList({QStringLiteral("a"), QStringLiteral("b"), QString()}));
    EXPECT_EQ(WrapText(QStringLiteral("abc"), 0, true, two), QStringList(QStringLiteral("abc")));
}
