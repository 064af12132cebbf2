// The settlement dialog's figures and its checks, in the order they refuse.
#include "core/pos/settlement.h"
#include "till_fixture.h"

using namespace syt;
using namespace syt::pos;
using namespace syt::test;

TEST(SettlementFiguresTest, DueWriteOffAndChange)
{
    struct Due {
        double total, discount;
        const char* text;
    };
    const Due dues[] = {
        {12.50, 93, "11.63"},  // 1162.5 rounds up
        {12.50, 100, "12.5"},  // the shortest text
        {100, 100, "100"},     {99.99, 50, "50"},  // 4999.5 rounds up
        {0.01, 50, "0.01"},    {10.05, 90, "9.05"},  // 904.5
    };
    for (const Due& d : dues)
        EXPECT_EQ(AmountDueText(d.total, d.discount), QString::fromUtf8(d.text)) << d.total << " at " << d.discount;

    for (const auto& [typed, left] : {std::pair{"", "100"}, {"0", "100"}, {"150", "100"}, {"101", "100"}, {"93", "93"}, {"100", "100"}})
        EXPECT_EQ(DiscountOnLeave(QString::fromUtf8(typed)), QString::fromUtf8(left)) << typed;

    // 实收 shows the cash still due until it is typed: a card-only sale leaves none, and a
    // card part beyond the due leaves none rather than a negative cash.
    struct StillDue {
        double due, writeOff, bank, stored;
        const char* cash;
    };
    const StillDue stillDue[] = {
        {100, 0.5, 0, 0, "99.50"}, {11.63, 0, 0, 0, "11.63"},  {217.9, 0, 217.9, 0, "0.00"},
        {100, 0, 20, 0, "80.00"},  {100, 0, 30, 50, "20.00"},  {100, 0, 120, 0, "0.00"},
        {12.5, 0.5, 2, 5, "5.00"}, {10.69, 0, 0, 5.01, "5.68"}, {60, 0, 0, 60, "0.00"},
        // A cart below zero is paid back in cash, less what the write-off keeps.
        {-25, 0, 0, 0, "-25.00"}, {-25.05, -0.05, 0, 0, "-25.00"}, {-5, 0, 0, 0, "-5.00"},
    };
    for (const StillDue& c : stillDue)
        EXPECT_EQ(CashStillDue(c.due, c.writeOff, c.bank, c.stored), QString::fromUtf8(c.cash))
            << c.due << " - " << c.writeOff << " - " << c.bank << " - " << c.stored;
    struct Change {
        double cash, bank, stored, writeOff, due;
        const char* text;
    };
    const Change changes[] = {
        {80, 20, 0, 0, 100, "0.00"}, {200, 0, 0, 0, 150, "50.00"}, {99.5, 0, 0, 0.5, 100, "0.00"},
        {50, 0, 30, 0, 100, "-20.00"}, {10, 0, 60, 0, 60, "10.00"},
        // Change is the cash handed over less the cash still due: a card beyond the due makes
        // none (银联卡 100 on 58.80, 充值卡 60 on 55).
        {0, 100, 0, 0, 58.8, "0.00"}, {0, 0, 60, 0, 55, "0.00"}, {20, 100, 0, 0, 58.8, "20.00"},
        // Paid back: -25 on a due of -25 leaves none; -20 handed back leaves 5 to hand back.
        {-25, 0, 0, 0, -25, "0.00"}, {-20, 0, 0, 0, -25, "5.00"}, {-25, 0, 0, -0.05, -25.05, "0.00"},
    };
    for (const Change& c : changes)
        EXPECT_EQ(ChangeText(c.cash, c.bank, c.stored, c.writeOff, c.due), QString::fromUtf8(c.text));

    EXPECT_EQ(TenderBoxValue(QStringLiteral("")), 0.0);
    EXPECT_EQ(TenderBoxValue(QStringLiteral(" 12.5 ")), 12.5);
    EXPECT_FALSE(TenderBoxValue(QStringLiteral("-")));
    EXPECT_FALSE(TenderBoxValue(QStringLiteral("1.2.3")));
}

// After a change of 整单折扣 the card parts typed stay while they fit the new due (充值卡
// first, 银联卡 in what is left), 实收 making up the rest; one that no longer fits is 0 and named.
TEST(SettlementFiguresTest, TypedCardPartsAfterANewDue)
{
    const struct {
        double due;
        const char* dueText;
        double stored, bank;
        double keptStored, keptBank;
        const char* cash;
        const char* notice;
    } cases[] = {
        {100, "100", 0, 0, 0, 0, "100", ""},
        {100, "100", 30, 20, 30, 20, "50.00", ""},
        {11.63, "11.63", 0, 11.63, 0, 11.63, "0.00", ""},
        {40, "40", 30, 20, 30, 0, "10.00", "应收金额已改为40，银联卡金额超出应收，已改为0，请重新输入"},
        {20, "20", 30, 20, 0, 20, "0.00", "应收金额已改为20，充值卡金额超出应收，已改为0，请重新输入"},
        {6.25, "6.25", 30, 20, 0, 0, "6.25", "应收金额已改为6.25，充值卡、银联卡金额超出应收，已改为0，请重新输入"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dueText);
        const TendersAfterDiscount t = TendersForNewDue(c.due, QString::fromUtf8(c.dueText), c.stored, c.bank);
        EXPECT_EQ(t.storedValue, c.keptStored);
        EXPECT_EQ(t.bankCard, c.keptBank);
        EXPECT_EQ(t.cash, QString::fromUtf8(c.cash));
        EXPECT_EQ(t.notice, QString::fromUtf8(c.notice));
    }
}

class TenderCheckTest : public TillTest {};

TEST_F(TenderCheckTest, RefusalsInTheirOrder)
{
    level(QStringLiteral("金卡"), 95, true);
    member(QStringLiteral("W30"), QStringLiteral("钱少"), QStringLiteral("金卡"), 0, 30);
    member(QStringLiteral("W60"), QStringLiteral("钱多"), QStringLiteral("金卡"), 0, 60);
    const auto tender = [](double due, double cash, double bank, double stored, double change, double writeOff = 0) {
        Tender t;
        t.total = due;
        t.due = due;
        t.cash = cash;
        t.bankCard = bank;
        t.storedValue = stored;
        t.change = change;
        t.writeOff = writeOff;
        return t;
    };
    struct Case {
        const char* name;
        Tender t;
        const char* card;
        std::optional<TenderRefusal::Field> field;
        const char* message;
        TenderRefusal::Field typedLast = TenderRefusal::BankCard;  // of the card boxes
    };
    const Case cases[] = {
        {"enough cash", tender(100, 100, 0, 0, 0), "", std::nullopt, ""},
        {"cash and card", tender(100, 80, 20, 0, 0), "", std::nullopt, ""},
        {"short", tender(100, 90, 0, 0, -10, 0.5), "", TenderRefusal::Cash, "应收金额:99.50,实收金额不足，请重新输入！"},
        {"negative bank card", tender(100, 120, -20, 0, 0), "", TenderRefusal::BankCard, "银联卡金额不能小于0，请重新输入"},
        {"negative stored value", tender(100, 150, 0, -50, 0), "W60", TenderRefusal::StoredValue,
         "充值卡金额不能小于0，请重新输入"},
        {"stored value without a member", tender(100, 50, 0, 50, 0), "", TenderRefusal::StoredValue,
         "您选择的的是会员充值卡付款,请回到销售窗口选择一个会员"},
        {"unknown card", tender(100, 50, 0, 50, 0), "NOPE", TenderRefusal::StoredValue,
         "您选择的的是会员充值卡无效,请回到销售窗口重新选择消费会员"},
        {"wallet too small", tender(100, 50, 0, 50, 0), "W30", TenderRefusal::StoredValue,
         "您输入的会员充值卡金额超出卡本身余额，请重新输入"},
        {"wallet enough", tender(100, 50, 0, 50, 0), "w60", std::nullopt, ""},
        {"all from the wallet", tender(60, 0, 0, 60, 0), "W60", std::nullopt, ""},
        // Money changes hands in cents: a tender with a third decimal is refused, naming its box.
        {"bank card 5.005", tender(12.5, 7.5, 5.005, 0, 0.01), "", TenderRefusal::BankCard,
         "银联卡金额只能精确到分（最多两位小数），请重新输入"},
        {"stored value 3.333", tender(12.5, 9.17, 0, 3.333, 0), "W60", TenderRefusal::StoredValue,
         "充值卡金额只能精确到分（最多两位小数），请重新输入"},
        {"write-off 0.001", tender(12.5, 12.5, 0, 0, 0, 0.001), "", TenderRefusal::WriteOff,
         "手动抹零金额只能精确到分（最多两位小数），请重新输入"},
        {"cash 12.495", tender(12.5, 12.495, 0, 0, 0), "", TenderRefusal::Cash,
         "实收金额只能精确到分（最多两位小数），请重新输入"},
        {"a cent is fine", tender(10.69, 5.68, 0, 5.01, 0), "W60", std::nullopt, ""},
        // Change is cash only: a card part above what is still due would be paid out over the
        // counter. Named is the box, the one typed last when both hold a part.
        {"stored value above the due", tender(11.88, 0, 0, 12.5, 0.62), "W60", TenderRefusal::StoredValue,
         "充值卡金额12.50超过还应收的11.88，找零只能找现金，请重新输入"},
        {"bank card above the due", tender(11.88, 0, 12.5, 0, 0.62), "", TenderRefusal::BankCard,
         "银联卡金额12.50超过还应收的11.88，找零只能找现金，请重新输入"},
        {"together above, stored value typed last", tender(100, 0, 60, 50, 10), "W60", TenderRefusal::StoredValue,
         "充值卡金额50.00超过还应收的40.00，找零只能找现金，请重新输入", TenderRefusal::StoredValue},
        {"together above, bank card typed last", tender(100, 0, 60, 50, 10), "W60", TenderRefusal::BankCard,
         "银联卡金额60.00超过还应收的50.00，找零只能找现金，请重新输入", TenderRefusal::BankCard},
        {"typed last 0, the other above", tender(11.88, 0, 0, 12.5, 0.62), "W60", TenderRefusal::StoredValue,
         "充值卡金额12.50超过还应收的11.88，找零只能找现金，请重新输入", TenderRefusal::BankCard},
        {"the write-off leaves less", tender(100, 0, 100, 0, 0.5, 0.5), "", TenderRefusal::BankCard,
         "银联卡金额100.00超过还应收的99.50，找零只能找现金，请重新输入"},
        {"cards to the cent of the due", tender(100, 0, 50, 50, 0), "W60", std::nullopt, ""},
        {"cash above, cards within", tender(100, 50, 30, 30, 10), "W60", std::nullopt, ""},
        // 抹零 lies between 0 and the due, and is refused in its own name.
        {"write-off above the due", tender(58.8, 0, 0, 0, 0, 100), "", TenderRefusal::WriteOff,
         "手动抹零金额100.00不在0到应收金额58.80之间，请重新输入"},
        {"write-off below zero", tender(58.8, 68.8, 0, 0, 0, -10), "", TenderRefusal::WriteOff,
         "手动抹零金额-10.00不在0到应收金额58.80之间，请重新输入"},
        {"write-off of the whole due", tender(0.8, 0, 0, 0, 0, 0.8), "", std::nullopt, ""},
        // A cart below zero is paid back in cash: no card has anything to pay, and the
        // write-off lies between the due and 0.
        {"a return paid back", tender(-25, -25, 0, 0, 0), "", std::nullopt, ""},
        {"a return with a write-off", tender(-25.05, -25, 0, 0, 0, -0.05), "", std::nullopt, ""},
        {"a return's write-off above 0", tender(-25, -25.5, 0, 0, 0, 0.5), "", TenderRefusal::WriteOff,
         "手动抹零金额0.50不在0到应收金额-25.00之间，请重新输入"},
        {"a return's write-off beyond the due", tender(-25, 0, 0, 0, 0, -26), "", TenderRefusal::WriteOff,
         "手动抹零金额-26.00不在0到应收金额-25.00之间，请重新输入"},
        // Paid back: exactly the due less the write-off, in the refund's own words otherwise.
        {"a return paid back too much", tender(-25, -30, 0, 0, -5), "", TenderRefusal::Cash,
         "本单是退款：应退顾客25.00，实收-30.00多退了5.00，请把实收改为-25.00"},
        {"a return paid back short", tender(-25, -20, 0, 0, 5), "", TenderRefusal::Cash,
         "本单是退款：应退顾客25.00，实收-20.00只退了20.00，还差5.00：请把实收改为-25.00；只退20.00请在手动抹零金额填-5.00"},
        {"a return paid back short of its write-off", tender(-25.05, -20, 0, 0, 5, -0.05), "", TenderRefusal::Cash,
         "本单是退款：应退顾客25.00，实收-20.00只退了20.00，还差5.00：请把实收改为-25.00；只退20.00请在手动抹零金额填-5.05"},
        {"a return paid back nothing", tender(-25, 0, 0, 0, 25), "", TenderRefusal::Cash,
         "本单是退款：应退顾客25.00，实收0.00只退了0.00，还差25.00：请把实收改为-25.00；只退0.00请在手动抹零金额填-25.00"},
        {"a return typed as cash taken", tender(-25, 25, 0, 0, 50), "", TenderRefusal::Cash,
         "本单是退款：应退顾客25.00，实收应填-25.00（负数，退给顾客的现金），请重新输入"},
        {"a return written off whole", tender(-25, 0, 0, 0, 0, -25), "", std::nullopt, ""},
        {"a bank card on a return", tender(-25, -25, 10, 0, 0), "", TenderRefusal::BankCard,
         "本单应收-25.00，是退给顾客的钱，只能退现金：请把银联卡金额改为0"},
        {"stored value on a return", tender(-25, -25, 0, 10, 0), "W60", TenderRefusal::StoredValue,
         "本单应收-25.00，是退给顾客的钱，只能退现金：请把充值卡金额改为0"},
        {"a gift cart of 0", tender(0, 0, 0, 0, 0), "", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const std::optional<TenderRefusal> r = CheckTender(db(), c.t, QString::fromUtf8(c.card), c.typedLast);
        ASSERT_EQ(r.has_value(), c.field.has_value()) << c.name;
        if (r) {
            EXPECT_EQ(r->field, *c.field) << c.name;
            EXPECT_EQ(r->message, QString::fromUtf8(c.message)) << c.name;
        }
    }
}

// What the dialog says as the cashier types: the write-off outside 0 to the due, a card part
// beyond the due; nothing while the figures can stand (short cash is 结算's to say).
TEST(SettlementFiguresTest, RefusalsAsTyped)
{
    const auto typed = [](double due, double writeOff, double bank, double stored, TenderRefusal::Field last) {
        Tender t;
        t.total = t.due = due;
        t.writeOff = writeOff;
        t.bankCard = bank;
        t.storedValue = stored;
        const std::optional<TenderRefusal> r = TypedTenderRefusal(t, last);
        return r ? r->message : QString();
    };
    EXPECT_EQ(typed(58.8, 0, 100, 0, TenderRefusal::BankCard),
              QStringLiteral("银联卡金额100.00超过还应收的58.80，找零只能找现金，请重新输入"));
    EXPECT_EQ(typed(55, 0, 0, 60, TenderRefusal::StoredValue),
              QStringLiteral("充值卡金额60.00超过还应收的55.00，找零只能找现金，请重新输入"));
    EXPECT_EQ(typed(58.8, 100, 0, 0, TenderRefusal::BankCard), QStringLiteral("手动抹零金额100.00不在0到应收金额58.80之间，请重新输入"));
    EXPECT_EQ(typed(58.8, 0.8, 58, 0, TenderRefusal::BankCard), QString());
    EXPECT_EQ(typed(-25, 0, 0, 0, TenderRefusal::BankCard), QString());
    EXPECT_EQ(typed(-25, 0, 1, 0, TenderRefusal::BankCard), QStringLiteral("本单应收-25.00，是退给顾客的钱，只能退现金：请把银联卡金额改为0"));
}
