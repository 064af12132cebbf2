#include "core/util/numbers.h"

#include <QRandomGenerator>
#include <cmath>
#include <iomanip>
#include <limits>
#include <gtest/gtest.h>

using namespace syt;

TEST(RoundHalfUp, HalvesGoAwayFromZero)
{
    struct Case {
        double in;
        qint64 out;
    } cases[] = {
        {0.5, 1}, {0.4999, 0}, {2.5, 3}, {2.4999, 2}, {-0.5, -1}, {-2.5, -3},
        {-1.6, -2}, {-2.7, -3}, {-1.4, -1}, {0.0, 0}, {2.675 * 100, 268}, {1.005 * 100, 101},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfUp(c.in), c.out) << c.in;
}

// Cents are what a "0.00" footer shows: a line of 10246.5 x 973.15 = 9971381.475 is
// 9971381.48 on the screen, where the binary "%.2f" gives .47.
TEST(Cents, RoundAsTheFooterShows)
{
    const struct {
        double in;
        qint64 out;
    } cases[] = {
        {10246.5 * 973.15, 997138148}, {9971381.475, 997138148}, {1.005, 101}, {2.675, 268},
        {-9971381.475, -997138148},    {12.5, 1250},             {0.004, 0},   {-0.005, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cents(c.in), c.out) << c.in;
        EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), c.in), QString::number(c.out / 100.0, 'f', 2)) << c.in;
    }
    EXPECT_EQ(Fmt2(9971381.475), QStringLiteral("9971381.47"));  // why Round2 is not for money compared with a screen
}

// Money to the cent has the grids' one rule, whether a figure is rounded (Shown) or read back
// from a column (FromStored): whole cents read back as they stand, an earlier release's rest
// of half a cent as a "0.00" column shows it.
TEST(Money, ShownAndStoredRoundAsTheGrids)
{
    const struct {
        double v;
        qint64 cents;
    } cases[] = {{118.47, 11847}, {118.46999999999966, 11847}, {0.1 + 0.2, 30}, {1.005, 101}, {2.675, 268},
                 {0.125, 13},     {-0.125, -13},                {-2.675, -268}, {0.004999, 0}, {-1e-17, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Money::Shown(c.v).cents(), c.cents) << c.v;
        EXPECT_EQ(Money::FromStored(c.v).cents(), c.cents) << c.v;
        EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), c.v), FormatFloat(QStringLiteral("0.00"), Money::FromStored(c.v).value())) << c.v;
    }
    EXPECT_EQ(Money::FromStored(std::numeric_limits<double>::quiet_NaN()).cents(), 0);
}

// Money to the cent, as its decimal value reads: sums and differences of such money are,
// though their binary values carry noise (10.69 - 5 is 5.6899999999999995).
TEST(WholeCents, TellsAFractionOfACent)
{
    const struct {
        double v;
        bool whole;
    } cases[] = {
        {5.01, true},   {10.69 - 5, true},  {0.1 + 0.2, true},          {-0.5, true},  {0, true},
        {217.9, true},  {999999999999.99, true}, {5.005, false},        {3.333, false}, {0.001, false},
        {-12.495, false}, {999999999999.995, false}, {1e-9, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WholeCents(c.v), c.whole) << std::setprecision(17) << c.v;
}

// A figure in the units of its pattern's last decimal, as that pattern shows it; the
// decimals a pattern shows.
TEST(ShownUnits, AsThePatternShowsTheFigure)
{
    const struct {
        double in;
        int decimals;
        qint64 out;
        const char* shown;  // the text of a pattern with those decimals
    } cases[] = {
        {-487.645, 2, -48765, "-487.65"}, {482.38, 2, 48238, "482.38"}, {2.675, 2, 268, "2.68"},
        {1.005, 2, 101, "1.01"},           {-0.004, 2, 0, "0.00"},       {0.5, 0, 1, "1"},
        {-2.5, 0, -3, "-3"},               {3.3333335, 6, 3333334, "3.333334"}, {12.345, 1, 123, "12.3"},
    };
    for (const auto& c : cases) {
        const QString pattern = c.decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(c.decimals, u'0');
        EXPECT_EQ(ShownUnits(c.in, c.decimals), c.out) << c.in;
        EXPECT_EQ(FormatFloat(pattern, c.in), QString::fromLatin1(c.shown)) << c.in;
    }
    const struct {
        const char* pattern;
        int decimals;
    } patterns[] = {{"0.00", 2}, {"#,##0.00", 2}, {"0", 0},       {"0.00%", 2},      {"数量:0.00;数量:-0.00", 2},
                    {"0.##", 2}, {"", -1},        {"yyyy-MM-dd", -1}, {"0.000000", 6}};
    for (const auto& p : patterns)
        EXPECT_EQ(PatternDecimals(QString::fromUtf8(p.pattern)), p.decimals) << p.pattern;
}

// Whatever the figure, its units are the digits the pattern shows: figures on exact halves
// (three and seven decimals), near them, and of every size, read back from FormatFloat's text.
TEST(ShownUnits, AreTheDigitsFormatFloatShows)
{
    QRandomGenerator random(2026);
    const auto unitsOfText = [](const QString& t) {
        QString digits = t;
        digits.remove(u'.');
        return digits.toLongLong();
    };
    for (int i = 0; i < 300000; ++i) {
        const qint64 k = qint64(random.bounded(2000000000)) - 1000000000;
        const double v = i % 3 == 0 ? double(k) / 1000 : i % 3 == 1 ? double(k) / 10000000 : double(k) * random.generateDouble();
        for (const int decimals : {0, 2, 6}) {
            const QString pattern = decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
            ASSERT_EQ(ShownUnits(v, decimals), unitsOfText(FormatFloat(pattern, v))) << v << " to " << decimals;
        }
    }
}

// A figure as shown is the double of its shown units: what an export writes for a spreadsheet
// to add. A figure of no fixed decimals, or none at all, stays itself.
TEST(ShownValue, IsTheFigureAsThePatternShowsIt)
{
    struct Case {
        double in;
        int decimals;
        double out;
    };
    const Case cases[] = {
        {3.645, 2, 3.65}, {1.005, 2, 1.01}, {-487.645, 2, -487.65}, {2.5, 0, 3.0}, {4.1625, 3, 4.163},
        {1.215, -1, 1.215}, {9971381.475, 2, 9971381.48},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownValue(c.in, c.decimals), c.out) << c.in << " to " << c.decimals;
    EXPECT_TRUE(std::isinf(ShownValue(std::numeric_limits<double>::infinity(), 2)));
}

// Figures added as shown: the total is the sum of their texts, whatever the doubles add to.
TEST(ShownSum, AddsTheFiguresAsShown)
{
    ShownSum payables(2);
    EXPECT_FALSE(payables.any());
    payables.add(-487.645);  // shows -487.65
    payables.add(482.38);
    EXPECT_TRUE(payables.any());
    EXPECT_EQ(payables.units(), -527);
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), payables.value()), QStringLiteral("-5.27"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), -487.645 + 482.38), QStringLiteral("-5.26"));  // the doubles' sum

    // In millionths (no pattern), each stored figure is itself: 1.005 + 1.005 is 2.01.
    ShownSum stored;
    stored.add(1.005);
    stored.add(1.005);
    EXPECT_EQ(stored.decimals(), 6);
    EXPECT_EQ(stored.units(), 2010000);
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), stored.value()), QStringLiteral("2.01"));

    // Nothing that shows as no figure is added.
    ShownSum odd(2);
    odd.add(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(odd.any());
}

TEST(Round, FixedDecimalRoundTrips)
{
    EXPECT_DOUBLE_EQ(Round2(1.234), 1.23);
    EXPECT_DOUBLE_EQ(Round2(1.236), 1.24);
    EXPECT_DOUBLE_EQ(Round6(0.1234564), 0.123456);
    EXPECT_EQ(Fmt2(3), QStringLiteral("3.00"));
    EXPECT_EQ(Fmt6(2.5), QStringLiteral("2.500000"));
}

TEST(FloatToStr, GeneralFormat)
{
    EXPECT_EQ(FloatToStr(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(FloatToStr(3), QStringLiteral("3"));
    EXPECT_EQ(FloatToStr(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(FloatToStr(-4.25), QStringLiteral("-4.25"));
    EXPECT_EQ(FloatToStr(0), QStringLiteral("0"));
    EXPECT_EQ(FloatToStr(1e20), QStringLiteral("1E20"));
}

TEST(FormatFloat, Patterns)
{
    struct Case {
        const char* pattern;
        double v;
        const char* out;
    } cases[] = {
        {"0.00", 1234.5, "1234.50"},
        {"0.00", 2.675, "2.68"},
        {"0.00", -0.001, "0.00"},
        {"0.00", -3.1, "-3.10"},
        {"0", 12.5, "13"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", 12, "12.00"},
        {"0.00%", 12.345, "12.35%"},
        {"记录:0", 42, "记录:42"},
        {"记录:0", 0, "记录:0"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 2, "2"},
        {"#.00", 0.5, ".50"},
        {"0.00;(0.00);零", -5, "(5.00)"},
        {"0.00;(0.00);零", 0.001, "零"},
        {"0.00;;零", -5, "-5.00"},
        {"\"合计:\"0.00", 3, "合计:3.00"},
        {"", 0.25, "0.25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.pattern), c.v), QString::fromUtf8(c.out)) << c.pattern << " " << c.v;
}

TEST(StrToFloat, ReadsPlainDecimalsUpToTheLimit)
{
    struct Case {
        const char* in;
        double out;
    } cases[] = {
        {"12", 12},           {"-3.5", -3.5},         {" 7 ", 7},        {".5", 0.5},  {"5.", 5},
        {"+2", 2},            {"0", 0},               {"-0", 0},         {"0.000001", 0.000001},
        {"1000000000000", 1e12}, {"-1000000000000", -1e12}, {"999999999999.99", 999999999999.99},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_DOUBLE_EQ(StrToFloat(QString::fromUtf8(c.in), &ok), c.out) << c.in;
        EXPECT_TRUE(ok) << c.in;
    }
}

TEST(StrToFloat, RefusesWhatIsNoFiniteFigure)
{
    for (const char* in : {"nan", "NaN", "inf", "-inf", "1e308", "1e20", "1000000000000.5", "-1000000000001", "1e400",
                           "", " ", "-", ".", "1,5", "１２", "12元", "0x10", "1 000"}) {
        bool ok = true;
        EXPECT_EQ(StrToFloat(QString::fromUtf8(in), &ok), 0) << in;
        EXPECT_FALSE(ok) << in;
        EXPECT_EQ(StrToFloatDef(QString::fromUtf8(in), -1), -1) << in;
    }
    const double inf = std::numeric_limits<double>::infinity();
    for (const double v : {std::nan(""), inf, -inf, 1e12 + 1, -1e13})
        EXPECT_FALSE(NumberInRange(v)) << v;
    for (const double v : {0.0, 1e12, -1e12, 0.01})
        EXPECT_TRUE(NumberInRange(v)) << v;
}
