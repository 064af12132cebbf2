/*
 * Tests the template expression engine. CompiledText compiles a string of bracketed fields against
 * a NameScope of columns and named values. Evaluation then takes an EvalContext supplying the
 * current row, the aggregate row range, page numbers and the clock. The fixture's three rows and
 * one named value serve every TEST_F; a field's pattern after '|' or the caller's default format
 * shapes the output. The remaining tests cover compile errors that print as empty with a reason,
 * Value conversion, FieldSources and the nesting limit.
 */
#include "core/printing/expr.h"

#include <gtest/gtest.h>

using namespace syt::printing;

namespace {

class ExprTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = ReportData({QStringLiteral("goodsid"), QStringLiteral("company"), QStringLiteral("price"),
                           QStringLiteral("total"), QStringLiteral("amount"), QStringLiteral("fsrq"),
                           QStringLiteral("rate"), QStringLiteral("bz")});
        // price × total per row is 50, 9.999999 and −2469, while amount is 50, 10 and −2469. The
        // aggregate tests rely on that small gap.
        data.addRow({1, QStringLiteral("马可波罗"), 12.5, 4, 50.0, QStringLiteral("2024-03-15 00:00:00"), 12.5, QVariant()});
        data.addRow({2, QStringLiteral("东鹏"), 3.333333, 3, 10.0, QStringLiteral("2024-03-16 00:00:00"), 0.5,
                     QStringLiteral("样品")});
        data.addRow({3, QStringLiteral("诺贝尔"), 1234.5, -2, -2469.0, QStringLiteral("2024-02-01 00:00:00"), 1.0,
                     QString()});
        values.insert(QStringLiteral("firm"), QStringLiteral("石材城"));
        scope = NameScope(data.columns(), values);
        ctx.data = &data;
        ctx.scope = &scope;
        // Row 0 is current and the range spans all three rows. Page 2 of 7 and a fixed clock make
        // PAGE, PAGES, DATE and TIME predictable.
        ctx.row = 0;
        ctx.rangeBegin = 0;
        ctx.rangeEnd = data.rowCount();
        ctx.page = 2;
        ctx.pages = 7;
        ctx.now = QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7));
    }

    // Compiles and evaluates in one go. defaultFormat applies only to fields that carry no pattern
    // of their own.
    QString eval(const QString& text, const QString& defaultFormat = QString())
    {
        const CompiledText t = CompiledText::compile(text, scope);
        return t.evaluate(ctx, defaultFormat);
    }

    ReportData data;
    ReportValues values;
    NameScope scope;
    EvalContext ctx;
};

}  // namespace

TEST_F(ExprTest, FieldsFormatsAndBuiltIns)
{
    const struct {
        const char16_t* text;
        const char16_t* defaultFormat;
        const char16_t* expected;
    } cases[] = {
        {u"[company]", u"", u"马可波罗"},
        {u"品名：[COMPANY]", u"", u"品名：马可波罗"},  // names ignore letter case
        {u"[price]", u"", u"12.5"},
        {u"[price]", u"0.00", u"12.50"},
        {u"[price|0.000]", u"0.00", u"12.500"},  // the field's own pattern wins
        {u"[price*total|0.00]", u"", u"50.00"},
        {u"[amount/total]", u"", u"12.5"},
        {u"[-amount|0.00;(0.00)]", u"", u"(50.00)"},
        {u"[amount*1000|#,##0.00]", u"", u"50,000.00"},
        {u"[rate|0.00%]", u"", u"12.50%"},  // '%' is a literal, as in the grid's footers
        {u"[COUNT()|记录:0]", u"", u"记录:3"},
        {u"[fsrq]", u"", u"2024-03-15 00:00:00"},
        {u"[fsrq|yyyy年MM月dd日]", u"", u"2024年03月15日"},
        {u"[fsrq]", u"yyyy-MM-dd", u"2024-03-15"},
        {u"[fsrq]", u"0.00", u"2024-03-15 00:00:00"},  // a number pattern leaves dates alone
        {u"[firm]", u"", u"石材城"},
        {u"[DATE] [TIME]", u"", u"2024-03-15 09:05:07"},
        {u"[DATE|yyyy/MM/dd]", u"", u"2024/03/15"},
        {u"第[PAGE]页 共[PAGES]页", u"", u"第2页 共7页"},
        {u"[ROW]. [company]", u"", u"1. 马可波罗"},
        {u"[company + '-' + goodsid]", u"", u"马可波罗-1"},
        {u"[total + 1]", u"", u"5"},
        {u"[bz]", u"0.00", u""},  // an empty cell prints nothing
        {u"[[原价]] [price]", u"", u"[原价]] 12.5"},
        {u"['a]b' + \"c\"\"d\"]", u"", u"a]bc\"d"},
        {u"纯文字", u"0.00", u"纯文字"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(QString::fromUtf16(c.text), QString::fromUtf16(c.defaultFormat)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

TEST_F(ExprTest, AggregatesRunOverTheirRange)
{
    // 50 + 10 − 2469 = −2409.
    EXPECT_EQ(eval(QStringLiteral("[SUM(amount)|0.00]")), QStringLiteral("-2409.00"));
    // 50 + 9.999999 − 2469 = −2409.000001, which rounds to −2409.00 under the pattern.
    EXPECT_EQ(eval(QStringLiteral("[SUM(price*total)|0.00]")), QStringLiteral("-2409.00"));
    EXPECT_EQ(eval(QStringLiteral("[COUNT()]")), QStringLiteral("3"));
    EXPECT_EQ(eval(QStringLiteral("[COUNT(bz)]")), QStringLiteral("1"));  // null and empty are not counted
    EXPECT_EQ(eval(QStringLiteral("[MIN(price)]")), QStringLiteral("3.333333"));
    EXPECT_EQ(eval(QStringLiteral("[MAX(price)]")), QStringLiteral("1234.5"));
    EXPECT_EQ(eval(QStringLiteral("[MIN(amount)]")), QStringLiteral("-2469"));
    EXPECT_EQ(eval(QStringLiteral("[MAX(fsrq)|yyyy-MM-dd]")), QStringLiteral("2024-03-16"));
    EXPECT_EQ(eval(QStringLiteral("[MIN(company)]")), QStringLiteral("东鹏"));
    // −2409 / 3 = −803.
    EXPECT_EQ(eval(QStringLiteral("[SUM(amount)/COUNT()|0.00]")), QStringLiteral("-803.00"));

    // A group's range: the first two rows.
    ctx.rangeEnd = 2;
    EXPECT_EQ(eval(QStringLiteral("[SUM(amount)|0.00] [COUNT()] [MIN(total)] [MAX(total)]")),
              QStringLiteral("60.00 2 3 4"));

    // An empty range: sums and counts are 0, MIN and MAX have nothing to show.
    ctx.rangeBegin = ctx.rangeEnd = 0;
    ctx.row = -1;
    EXPECT_EQ(eval(QStringLiteral("[SUM(amount)|0.00]|[COUNT()]|[MIN(price)]|[company]")), QStringLiteral("0.00|0||"));
}

TEST_F(ExprTest, CachedAggregatesKeepTheirRange)
{
    AggregateCache cache;
    // With a cache in place, results must still follow the range. From row 1 the totals give 3 − 2
    // = 1, and back at row 0 the result is 4 + 3 − 2 = 5 again, not the stale value.
    ctx.cache = &cache;
    const CompiledText t = CompiledText::compile(QStringLiteral("[SUM(total)]"), scope);
    EXPECT_EQ(t.evaluate(ctx, QString()), QStringLiteral("5"));
    ctx.rangeBegin = 1;
    EXPECT_EQ(t.evaluate(ctx, QString()), QStringLiteral("1"));
    ctx.rangeBegin = 0;
    EXPECT_EQ(t.evaluate(ctx, QString()), QStringLiteral("5"));
}

TEST_F(ExprTest, BadFieldsPrintEmptyAndSayWhy)
{
    const struct {
        const char16_t* text;
        const char16_t* printed;
        const char16_t* why;  // part of the compile error; empty: a fault only at run time
    } cases[] = {
        {u"品名：[gods]。", u"品名：。", u"gods"},
        {u"[AVG(price)]", u"", u"AVG"},
        {u"[price * ]", u"", u"不完整"},
        {u"[price total]", u"", u"多余"},
        {u"[(price]", u"", u"缺少“)”"},
        {u"[SUM(SUM(price))]", u"", u"嵌套"},
        {u"[SUM()]", u"", u"参数"},
        {u"金额 [amount", u"金额 ", u"缺少“]”"},
        {u"[]", u"", u"为空"},
        {u"['abc]", u"", u""},  // the quote swallows the bracket: no closing ']'
        {u"[1.2.3]", u"", u"1.2.3"},
        {u"[amount/0] ok", u" ok", nullptr},
        {u"[company*2]", u"", nullptr},
        {u"[SUM(company)]", u"", nullptr},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const CompiledText t = CompiledText::compile(text, scope);
        EXPECT_EQ(t.evaluate(ctx, QString()), QString::fromUtf16(c.printed)) << text.toStdString();
        // An empty why still requires a compile error, since any error text contains the empty
        // string.
        if (c.why) {
            EXPECT_FALSE(t.ok()) << text.toStdString();
            EXPECT_TRUE(t.error().contains(QString::fromUtf16(c.why))) << text.toStdString() << " -> "
                                                                        << t.error().toStdString();
        } else {
            EXPECT_TRUE(t.ok()) << text.toStdString() << " -> " << t.error().toStdString();
        }
    }
}

TEST(ReportValue, FromVariantAndPatterns)
{
    // An integer variant takes number patterns, a bool prints 1 and a date with no time prints the
    // date alone.
    EXPECT_EQ(Value::fromVariant(QVariant(qlonglong(7))).format(QStringLiteral("0.00")), QStringLiteral("7.00"));
    EXPECT_EQ(Value::fromVariant(QVariant(true)).format(), QStringLiteral("1"));
    EXPECT_EQ(Value::fromVariant(QVariant(QDate(2024, 1, 2))).format(), QStringLiteral("2024-01-02"));
    EXPECT_EQ(Value::fromVariant(QVariant(QStringLiteral("12.345"))).format(QStringLiteral("0.00")),
              QStringLiteral("12.35"));  // a number kept as text still takes the pattern
    EXPECT_EQ(Value::fromVariant(QVariant(QStringLiteral("A-01"))).format(QStringLiteral("0.00")), QStringLiteral("A-01"));
    EXPECT_TRUE(Value::fromVariant(QVariant()).format(QStringLiteral("0.00")).isEmpty());
    // −0.004 rounds to 0.00 and prints with no minus sign.
    EXPECT_EQ(Value::number(-0.004).format(QStringLiteral("0.00")), QStringLiteral("0.00"));
}

TEST(ReportFieldSources, ListsTheBracketedExpressions)
{
    // The doubled '[' is not a field, and a field's pattern stays part of its source text.
    EXPECT_EQ(FieldSources(QStringLiteral("a [x] [[b] [SUM(y)|0.00]")),
              QStringList({QStringLiteral("x"), QStringLiteral("SUM(y)|0.00")}));
}

// A hand-edited template may nest a field thousands deep; that is a bad field like any
// other (printed empty, with a short reason), not a crash, at every kind of nesting.
TEST_F(ExprTest, FieldsNestedTooDeepAreRefusedNotACrash)
{
    // Each case nests 200000 levels deep, far beyond the limit.
    const int deep = 200000;
    // Around it once, opening repeated, the innermost operand, closing repeated.
    const struct {
        const char* around;
        const char* open;
        const char* inner;
        const char* close;
    } cases[] = {
        {"", "1+", "1", ""},
        {"", "2*", "1", ""},
        {"", "(", "1", ")"},
        {"", "-", "1", ""},
        {"", "+", "1", ""},
        {"", "- (", "price", ")"},
        {"", "(", "SUM(price)", "+1)"},
        {"SUM", "(", "price", ")"},
    };
    for (const auto& c : cases) {
        const QString field = QString::fromLatin1(c.around) + QString::fromLatin1(c.open).repeated(deep) +
                              QString::fromLatin1(c.inner) + QString::fromLatin1(c.close).repeated(deep);
        // Labels failures by the text that repeats.
        const std::string name = std::string(c.around) + c.open;
        const CompiledText t = CompiledText::compile(QStringLiteral("前[") + field + QStringLiteral("]后"), scope);
        EXPECT_FALSE(t.ok()) << name;
        EXPECT_TRUE(t.error().contains(QStringLiteral("嵌套太深"))) << name << " " << t.error().left(80).toStdString();
        EXPECT_LT(t.error().size(), 200) << name;  // the message does not repeat the whole field
        // Only the bad field drops out. The text around it still prints.
        EXPECT_EQ(t.evaluate(ctx, QString()), QStringLiteral("前后")) << name;
    }
    // Nesting a template really uses still works.
    const int fine = 60;
    EXPECT_EQ(eval(QStringLiteral("[") + QStringLiteral("1+").repeated(fine) + QStringLiteral("1]")), QString::number(fine + 1));
    EXPECT_EQ(eval(QStringLiteral("[") + QStringLiteral("(").repeated(fine) + QStringLiteral("price") +
                   QStringLiteral(")").repeated(fine) + QStringLiteral("]")),
              QStringLiteral("12.5"));
    // Sixty minus signs is an even count, so the result stays 1.
    EXPECT_EQ(eval(QStringLiteral("[") + QStringLiteral("-").repeated(fine) + QStringLiteral("1]")), QStringLiteral("1"));
}

// The message's figure is the limit: 100 levels print, 101 are refused, whatever nests.
TEST_F(ExprTest, NestingLimitIsTheOneTheMessageNames)
{
    const struct {
        const char* open;
        const char* inner;
        const char* close;
        const char16_t* at100;
    } cases[] = {
        {"(", "price", ")", u"12.5"},
        {"-", "1", "", u"1"},   // an even number of signs
        {"+", "1", "", u"1"},
        {"1+", "1", "", u"101"},  // a chain of 100 operators
        {"1*", "1", "", u"1"},
    };
    for (const auto& c : cases) {
        auto field = [&](int levels) {
            return QStringLiteral("[") + QString::fromLatin1(c.open).repeated(levels) + QString::fromLatin1(c.inner) +
                   QString::fromLatin1(c.close).repeated(levels) + QStringLiteral("]");
        };
        // At exactly 100 levels, "1+" sums one hundred and one 1s to 101. "1*" stays 1.
        const CompiledText ok = CompiledText::compile(field(100), scope);
        EXPECT_TRUE(ok.ok()) << c.open << " " << ok.error().toStdString();
        EXPECT_EQ(ok.evaluate(ctx, QString()), QString::fromUtf16(c.at100)) << c.open;
        const CompiledText refused = CompiledText::compile(field(101), scope);
        EXPECT_FALSE(refused.ok()) << c.open;
        // The refusal must name the same limit that 100 levels just passed.
        EXPECT_TRUE(refused.error().contains(QStringLiteral("最多 100 层"))) << c.open << refused.error().toStdString();
    }
}
