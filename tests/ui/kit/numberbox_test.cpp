// The number box takes only what the number parser reads, keystroke by keystroke and from
// an input method, and hands its figure over.
#include "ui/kit/numberbox.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace syt::ui;

TEST(NumberBox, TypingKeepsOnlyWhatIsAFigure)
{
    NumberBox any(nullptr, "any");
    NumberBox amount(nullptr, "amount", NumberRule::Amount());
    NumberBox whole(nullptr, "whole", NumberRule::Whole(3));
    const struct {
        NumberBox* box;
        const char* typed;
        const char* shown;
    } cases[] = {
        {&any, "nan", ""},
        {&any, "inf", ""},
        {&any, "-inf", "-"},
        {&any, "1e308", "1308"},
        {&any, "1,5", "15"},
        {&any, "-12.50", "-12.50"},
        {&any, "1.2.3", "1.23"},
        {&any, "10000000000000", "1000000000000"},  // 10^12 itself, not one digit more
        {&any, "2000000000000", "200000000000"},
        {&amount, "-5", "5"},
        {&amount, "0.35", "0.35"},
        {&whole, "12.5", "125"},
        {&whole, "-1000", "100"},
    };
    for (const auto& c : cases) {
        c.box->clear();
        QTest::keyClicks(c.box, QString::fromUtf8(c.typed));
        EXPECT_EQ(c.box->text(), QString::fromUtf8(c.shown)) << c.typed;
    }

    // Full-width digits from an input method are refused whole.
    any.clear();
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("１２"));
    QApplication::sendEvent(&any, &commit);
    EXPECT_EQ(any.text(), QString());
}

TEST(NumberBox, ReadsAndWritesItsFigure)
{
    NumberBox box(nullptr, "b", NumberRule::Money());
    EXPECT_EQ(box.number(), 0.0);  // empty
    box.setText(QStringLiteral("-"));
    EXPECT_FALSE(box.number().has_value());
    EXPECT_TRUE(std::isnan(box.figure()));
    box.setText(QStringLiteral(" 12.5 "));
    EXPECT_EQ(box.number(), 12.5);
    box.setNumber(1234.5);
    EXPECT_EQ(box.text(), QStringLiteral("1234.50"));

    // A text put there by the program is read as strictly as a typed one.
    NumberBox amount(nullptr, "a", NumberRule::Amount());
    for (const char* t : {"-10", "nan", "1e20"}) {
        amount.setText(QString::fromUtf8(t));
        EXPECT_FALSE(amount.number().has_value()) << t;
    }
    NumberBox plain(nullptr, "p");
    plain.setNumber(0.1 + 0.2);
    EXPECT_EQ(plain.text(), QStringLiteral("0.3"));
}
