#include "core/util/numbers.h"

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
