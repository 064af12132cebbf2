// Amounts in Chinese capital figures, on their own and through DAXIE() in a template.
#include "core/printing/capitals.h"
#include "core/printing/expr.h"

#include <gtest/gtest.h>

using namespace syt::printing;

// Each case pairs an amount with its expected capital text. The cases cover a zero inside a
// section (10500 gives 壹万零伍佰) and a run of zeros across a whole section (100000001 gives 壹亿零壹).
// They also cover jiao with no fen (1005.30), fen with no jiao (10.05), a negative amount, and a
// negative amount that rounds to zero, which prints with no sign.
TEST(MoneyInCapitals, AsWrittenOnVouchers)
{
    const struct {
        double amount;
        const char* text;
    } cases[] = {
        {0, "零元整"},
        {1000, "壹仟元整"},
        {1005.30, "壹仟零伍元叁角"},
        {10.05, "壹拾元零伍分"},
        {0.5, "伍角"},
        {0.05, "伍分"},
        {0.005, "壹分"},  // the half cent rounds up
        {16, "壹拾陆元整"},
        {100000, "壹拾万元整"},
        {105000, "壹拾万伍仟元整"},
        {100005, "壹拾万零伍元整"},
        {10500, "壹万零伍佰元整"},
        {100010, "壹拾万零壹拾元整"},
        {100000001, "壹亿零壹元整"},
        {100010000, "壹亿零壹万元整"},
        {123456789.12, "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分"},
        {-230, "负贰佰叁拾元整"},
        {-0.001, "零元整"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoneyInCapitals(c.amount), QString::fromUtf8(c.text)) << c.amount;
}

TEST(MoneyInCapitals, ThroughTheTemplateExpression)
{
    ReportData rows(QStringList{QStringLiteral("amount")});
    rows.addRow({500});
    rows.addRow({505.5});
    // The column rows sum to 500 + 505.5 = 1005.5, the same as the named value hjje. So the
    // aggregate call and the value call must print the same text.
    const NameScope scope(rows.columns(), {{QStringLiteral("hjje"), 1005.5}});
    EvalContext ctx;
    ctx.data = &rows;
    ctx.scope = &scope;
    // The range ends after the last row, so SUM takes both added rows.
    ctx.rangeEnd = rows.rowCount();
    // The lower-case daxie shows that function names ignore letter case.
    for (const auto& [source, text] : {std::pair{"DAXIE(SUM(amount))", "壹仟零伍元伍角"}, {"daxie(hjje)", "壹仟零伍元伍角"},
                                       {"DAXIE(100)", "壹佰元整"}}) {
        const CompiledExpr e = CompiledExpr::compile(QString::fromUtf8(source), scope);
        ASSERT_TRUE(e.ok()) << source << e.error().toStdString();
        bool ok = false;
        EXPECT_EQ(e.evaluate(ctx, &ok).format(), QString::fromUtf8(text)) << source;
        EXPECT_TRUE(ok);
    }
    // An unclosed call and a call with no argument are both compile errors.
    EXPECT_FALSE(CompiledExpr::compile(QStringLiteral("DAXIE(amount"), scope).ok());
    EXPECT_FALSE(CompiledExpr::compile(QStringLiteral("DAXIE()"), scope).ok());
}
