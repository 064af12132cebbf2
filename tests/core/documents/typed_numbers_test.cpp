// Every core function that takes a typed figure refuses what is no finite number within the
// books' range, and writes nothing when it does: texts from the boxes ("nan", "1e308", "1,5",
// full-width digits...) and figures handed over as doubles (NaN, infinities, 1e20).
#include "core/admin/attendance.h"
#include "core/admin/import.h"
#include "core/documents/lineedit.h"
#include "core/documents/opening_stock.h"
#include "core/documents/price_adjustment.h"
#include "core/documents/purchase_receipt.h"
#include "core/finance/accounts.h"
#include "core/finance/settlement.h"
#include "core/finance/vouchers.h"
#include "core/masterdata/employees.h"
#include "core/masterdata/goods.h"
#include "core/masterdata/pricestrategy.h"
#include "core/pos/cart.h"
#include "core/pos/cashbox.h"
#include "core/pos/gifts.h"
#include "core/pos/member_levels.h"
#include "core/pos/member_ops.h"
#include "core/pos/possettings.h"
#include "core/pos/promotion.h"
#include "core/pos/retail_return.h"
#include "core/pos/retail_sale.h"
#include "core/pos/settlement.h"
#include "core/stock/otherstock.h"
#include "core/stock/stocklines.h"
#include "posting_fixture.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::test;

namespace {

// Store named on every work line and retail line these tests add, so they all draw on one
// warehouse's stock of A.
const QString kOne = QStringLiteral("一号仓");
// Fixed time handed to the member and gift operations, so their results never depend on the clock.
const QDateTime kNow(QDate(2025, 3, 2), QTime(9, 0));

// Texts no box may take as a figure; each text entry is run once per text, except the empty one
// where that entry's emptyIsFigure flag is set.
const char* const kBadTexts[] = {"nan", "inf", "-inf", "1e308", "1e20", "", "-", "1,5", "１２"};
// Doubles handed straight to the entry points that take a figure as a number; every entry of the
// figure test must refuse each of the five.
const double kBadFigures[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 1e308, 1e20};

// The refusal of whatever an entry point throws or returns; empty when it took the figure.
QString Refused(const std::function<QString()>& run)
{
    // An entry point may refuse either by throwing or by returning a message; catching here folds
    // both into one string, so a test checks for a refusal the same way whatever form it takes.
    try {
        return run();
    } catch (const std::exception& e) {
        // The caught exception becomes the refusal text, which the fraction test compares word for
        // word against the box name plus the whole-cents message.
        return ErrorText(e);
    }
}

// Bridges a pass/fail result into the Refused convention: empty when ok, otherwise the message,
// with a fixed placeholder when the message is empty so a silent refusal still reads as non-empty.
QString Unless(bool ok, const QString& message)
{
    return ok ? QString() : (message.isEmpty() ? QStringLiteral("(refused without a message)") : message);
}

}  // namespace

// The setup leaves one open payable bill, a member card, a gift, a user number and a price
// strategy, each of which some entry below refers to by key.
class TypedNumbersTest : public PostingTest {
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        // Card A001 with 100 in its wallet is checked again at the end of the figure test; 保温杯 is
        // the gift redeemed, user 0007 is approved for overtime, and strategy 3 is the one 商品 策略价格
        // adds a price under.
        db().execScript(R"(
insert into t_member(memberid,card,member,jf,dzqb) values(1,'A001','甲',100,100);
insert into t_zp_detail(zpmc,xfjf,cb) values('保温杯',10,5);
update t_user_info set userbh='0007' where name='张三';
insert into t_price_cl(jgclid, jgcl) values(3, '批发价');
)");
        // An open payable bill of 100 to settle, stock of A to sell and return.
        line(WorkTable::BuyRk, goodsA, 10, 10);
        // The receipt creates the payable bill and stock of A; without it the settlement entries
        // would have no bill to act on.
        ASSERT_GT(PostPurchaseReceipt(db(), entry()), 0);
        // Only one payable row exists at this point, so the scalar picks it; its ID is the bill
        // 应付结算 tries to settle.
        bill = db().scalar(QStringLiteral("select ID from t_yfjs_detail")).toLongLong();
        ASSERT_GT(bill, 0);
    }

    // Every row of the database as text; equal texts before and after a refused call show the call
    // wrote nothing.
    QString everything() { return EveryRow(db()); }

    // Adds 2 pieces of A at 3 into the given work table and returns the new line's ID, read as
    // max(ID) since the latest line carries the largest ID.
    qint64 workLine(WorkTable table)
    {
        line(table, goodsA, 2, 3, kOne);
        return db().scalar(QStringLiteral("select max(ID) from %1").arg(WorkTableName(table))).toLongLong();
    }

    // Zero until SetUp finds the open bill.
    qint64 bill = 0;
};

TEST_F(TypedNumbersTest, EveryTextEntryRefusesWhatIsNoFigure)
{
    using Run = std::function<QString(const QString&)>;
    // One entry box: its label, whether an empty text is a valid default there, and a callable
    // that feeds it a text and returns the refusal, empty when the text was taken.
    struct Entry {
        const char* name;
        bool emptyIsFigure;  // "" stands for a default (0, or 1 piece) rather than no number
        Run run;
    };
    // Builds a runner per voucher kind; the typed text goes into the voucher's amount place and a
    // thrown refusal is caught into text.
    auto voucher = [this](finance::VoucherKind kind) {
        return [this, kind](const QString& text) {
            return Refused([&] {
                finance::PostVoucher(db(), {kind, QStringLiteral("华南陶瓷厂"), QStringLiteral("工商银行"),
                                              QStringLiteral("张三"), text, QString(), QDate(2025, 3, 2)});
                return QString();
            });
        };
    };
    const Entry entries[] = {
        {"采购入库 结算金额", true,
         [this](const QString& text) {
             // The posting needs a line to post; the returned ID is not needed here.
             workLine(WorkTable::BuyRk);
             // An empty message to Unless still yields a non-empty refusal through the placeholder
             // when the posting returns no positive number.
             return Refused([&] { return Unless(PostPurchaseReceipt(db(), entry(text)) > 0, {}); });
         }},
        {"采购入库 优惠金额", true,
         [this](const QString& text) {
             workLine(WorkTable::BuyRk);
             return Refused([&] { return Unless(PostPurchaseReceipt(db(), entry(QStringLiteral("0"), text)) > 0, {}); });
         }},
        {"异动入库 结算金额", true,
         [this](const QString& text) {
             workLine(WorkTable::YdRk);
             return Refused([&] {
                 return Unless(stock::PostOtherStockIn(db(), entry(text, QStringLiteral("0"), QStringLiteral("工商银行"))) > 0, {});
             });
         }},
        {"采购调价 结算金额", true,
         [this](const QString& text) {
             workLine(WorkTable::BuyTj);
             return Refused([&] { return Unless(PostPriceAdjustment(db(), entry(text)) > 0, {}); });
         }},
        {"异动入库 数量", true,
         [this](const QString& text) {
             // The typed text fills the quantity place while the price is held at 5; the next
             // entry swaps which of the two is bad.
             return stock::AddStockLine(db(), WorkTable::YdRk, {QString::number(goodsA), kOne, text, QStringLiteral("5")});
         }},
        {"异动入库 单价", true,
         [this](const QString& text) {
             return stock::AddStockLine(db(), WorkTable::YdRk, {QString::number(goodsA), kOne, QStringLiteral("2"), text});
         }},
        {"采购调价 差价", false,
         [this](const QString& text) {
             // A returned refusal means the line was rejected; no value means it was taken.
             const auto r = AddAdjustmentLine(db(), {QString::number(goodsA), kOne, QStringLiteral("2"), text});
             return r ? r->message : QString();
         }},
        {"修改 数量", false,
         [this](const QString& text) {
             // A fresh purchase line gives the editor a real row ID, so only the typed quantity
             // can cause a refusal.
             const qint64 id = workLine(WorkTable::BuyRk);
             LineEditInput in;
             in.price = QStringLiteral("3");
             in.quantity = text;
             return Refused([&] { return Unless(SaveLineEdit(db(), LineEditorMode(1), id, in), {}); });
         }},
        {"修改 单价", false,
         [this](const QString& text) {
             const qint64 id = workLine(WorkTable::BuyRk);
             LineEditInput in;
             in.price = text;
             in.quantity = QStringLiteral("2");
             return Refused([&] { return Unless(SaveLineEdit(db(), LineEditorMode(1), id, in), {}); });
         }},
        {"零售 修改 数量", false,
         [this](const QString& text) {
             // The retail line is added with a valid price and quantity, so the edit that follows
             // is the only thing that can be refused.
             const qint64 id = pos::AddPickedLine(db(), goodsA, kOne, QStringLiteral("5"), QStringLiteral("1"), false).line.id;
             LineEditInput in;
             in.price = QStringLiteral("5");
             in.quantity = text;
             in.remark = QStringLiteral("100");
             return Refused([&] { return Unless(SaveLineEdit(db(), LineEditorMode(7), id, in), {}); });
         }},
        {"零售 数量", true,
         [this](const QString& text) {
             return pos::AddPickedLine(db(), goodsA, kOne, QStringLiteral("5"), text, false).message;
         }},
        {"零售 单价", true,
         [this](const QString& text) {
             return pos::AddPickedLine(db(), goodsA, kOne, text, QStringLiteral("1"), false).message;
         }},
        {"零售退回 数量", true,
         [this](const QString& text) {
             return pos::AddReturnLine(db(), goodsA, kOne, QStringLiteral("5"), text).message;
         }},
        {"零售结算 充值卡", true,
         [](const QString& text) {
             // TenderBoxValue yields no value for text it cannot read; the placeholder message
             // stands for that refusal.
             return Unless(pos::TenderBoxValue(text).has_value(), QStringLiteral("no number"));
         }},
        {"账户存入 金额", false, voucher(finance::VoucherKind::Deposit)},
        {"其它收入 金额", false, voucher(finance::VoucherKind::OtherIncome)},
        {"应付结算 结算金额", false,
         [this](const QString& text) {
             return Refused([&] {
                 finance::SettleBill(db(), {posting::Side::Payable, bill, QStringLiteral("工商银行"), QStringLiteral("张三"),
                                              text, QString(), QDate(2025, 3, 2)});
                 return QString();
             });
         }},
        {"账户 期初金额", true,
         [this](const QString& text) {
             return Refused([&] {
                 finance::AddAccount(db(), {QStringLiteral("农业银行"), text, QString()});
                 return QString();
             });
         }},
        {"商品 零售价格", false,
         [this](const QString& text) {
             GoodsEntry e;
             e.company = QStringLiteral("新砖");
             e.cls = QStringLiteral("全部");
             // Every other numeric field is a valid zero, leaving the retail price as the only
             // figure that can be refused.
             e.hssl = e.kcsx = e.kcxx = e.ckjj = e.cksj = e.jjtc = e.member = QStringLiteral("0");
             e.retail = text;
             const GoodsSave r = SaveGoods(db(), GoodsEditMode::New, 0, e, {});
             // Message and detail are joined so the trace shows the whole refusal.
             return Unless(r.ok(), r.message + r.detail);
         }},
        {"商品 策略价格", false,
         [this](const QString& text) {
             const PriceEdit r = AddGoodsPrice(db(), goodsA, 3, QStringLiteral("批发价"), text, QString());
             return Unless(r.ok(), r.message);
         }},
        {"期初入库 初始进价", true,
         [this](const QString& text) {
             return Refused([&] {
                 PostingTransaction(db(), [&] {
                     BookOpeningStock(db(), goodsB, {text, QStringLiteral("5"), kOne, QString(), QString()});
                 });
                 return QString();
             });
         }},
        {"满额促销 满", false,
         [](const QString& text) {
             // The typed text is the threshold with a fixed second figure; a returned refusal
             // means it was rejected.
             const auto r = pos::CheckPromotion(text, QStringLiteral("1"));
             return r ? r->message : QString();
         }},
        {"积分比例", false,
         [](const QString& text) {
             return Unless(pos::PointsFigure(text).has_value(), QStringLiteral("no figure"));
         }},
        {"加班时间", false,
         [this](const QString& text) {
             const admin::ApprovalResult r = admin::Approve(
                 db(), {admin::ApprovalKind::Overtime, QStringLiteral("0007"), QDate(2025, 3, 2), text, QString(), QStringLiteral("王五")});
             return Unless(r.ok(), r.message);
         }},
        {"导入 数字单元格", true,
         [](const QString& text) {
             admin::Cell c;
             c.kind = text.isEmpty() ? admin::Cell::Empty : admin::Cell::Text;
             c.text = text;
             return Refused([&] {
                 // Only whether staging a number column throws matters; the staged value itself is
                 // discarded.
                 admin::StagedValue(c, admin::ColumnType::Number);
                 return QString();
             });
         }},
    };
    // Every entry meets every bad text, and each run is compared against a snapshot taken just
    // before it.
    for (const Entry& e : entries) {
        for (const char* bad : kBadTexts) {
            const QString text = QString::fromUtf8(bad);
            // Where an empty box stands for a default, accepting it is right, so that case is not
            // run.
            if (text.isEmpty() && e.emptyIsFigure)
                continue;
            SCOPED_TRACE(std::string(e.name) + " \"" + bad + "\"");
            const QString before = everything();
            // The runner may add a work line before its call; those lines are cleared below so the
            // snapshot compares only what the call itself wrote.
            const QString refusal = e.run(text);
            // A work line the entry needed may stand; nothing else may change.
            for (const char* t : {"t_buy_rk", "t_yd_rk", "t_buy_tj", "t_sale"})
                db().exec(QStringLiteral("delete from %1 where ID>0").arg(QLatin1String(t)));
            // An accepted text returns empty, so an empty refusal here means the box took a figure
            // it should not.
            EXPECT_FALSE(refusal.isEmpty());
            EXPECT_EQ(everything(), before) << refusal.toStdString();
        }
    }
    // After all the refusals the books still balance as SetUp left them.
    EXPECT_TRUE(BooksBalance(db()));
}

// Money between the shop and a partner or an account is whole cents: every box of it
// refuses a fraction of a cent in words, naming the box, and writes nothing.
TEST_F(TypedNumbersTest, EveryMoneyEntryOfAPartnerOrAnAccountRefusesAFractionOfACent)
{
    struct Entry {
        const char* name;
        const char* refusal;
        std::function<QString(const QString&)> run;
    };
    // Suffix expected after the box name in each cent refusal, e.g. "结算金额" followed by this text.
    const QString whole = QStringLiteral("只能精确到分（最多两位小数），请重新输入");
    const Entry entries[] = {
        {"采购入库 结算金额", "结算金额",
         [this](const QString& text) {
             workLine(WorkTable::BuyRk);
             return Refused([&] { return Unless(PostPurchaseReceipt(db(), entry(text)) > 0, {}); });
         }},
        {"采购入库 优惠金额", "优惠金额",
         [this](const QString& text) {
             workLine(WorkTable::BuyRk);
             return Refused([&] { return Unless(PostPurchaseReceipt(db(), entry(QStringLiteral("0"), text)) > 0, {}); });
         }},
        {"异动入库 结算金额", "结算金额",
         [this](const QString& text) {
             workLine(WorkTable::YdRk);
             return Refused([&] {
                 return Unless(stock::PostOtherStockIn(db(), entry(text, QStringLiteral("0"), QStringLiteral("工商银行"))) > 0, {});
             });
         }},
        {"采购调价 结算金额", "结算金额",
         [this](const QString& text) {
             workLine(WorkTable::BuyTj);
             return Refused([&] { return Unless(PostPriceAdjustment(db(), entry(text)) > 0, {}); });
         }},
        {"应付结算 结算金额", "结算金额",
         [this](const QString& text) {
             return Refused([&] {
                 finance::SettleBill(db(), {posting::Side::Payable, bill, QStringLiteral("工商银行"), QStringLiteral("张三"),
                                              text, QString(), QDate(2025, 3, 2)});
                 return QString();
             });
         }},
        {"账户存入 金额", "金额",
         [this](const QString& text) {
             return Refused([&] {
                 finance::PostVoucher(db(), {finance::VoucherKind::Deposit, QString(), QStringLiteral("工商银行"),
                                               QStringLiteral("张三"), text, QString(), QDate(2025, 3, 2)});
                 return QString();
             });
         }},
        {"账户 期初金额", "期初金额",
         [this](const QString& text) {
             return Refused([&] {
                 finance::AddAccount(db(), {QStringLiteral("农业银行"), text, QString()});
                 return QString();
             });
         }},
    };
    for (const Entry& e : entries) {
        // Each figure carries a third decimal; the last is negative, so a box that takes no
        // negative may refuse it for its sign first.
        for (const char* typed : {"12.345", "0.001", "-3.141"}) {
            SCOPED_TRACE(std::string(e.name) + " " + typed);
            const QString before = everything();
            const QString refusal = e.run(QString::fromLatin1(typed));
            for (const char* t : {"t_buy_rk", "t_yd_rk", "t_buy_tj"})
                db().exec(QStringLiteral("delete from %1 where ID>0").arg(QLatin1String(t)));
            // A negative figure is refused as such where the box takes none.
            if (typed[0] != '-' || refusal.contains(whole)) {
                // Where the cent rule is what refused, the refusal must be exactly the box name
                // then the whole-cents text.
                EXPECT_EQ(refusal, QString::fromUtf8(e.refusal) + whole);
            }
            // Every typed figure must be refused, whichever rule refused it.
            EXPECT_FALSE(refusal.isEmpty());
            EXPECT_EQ(everything(), before) << refusal.toStdString();
        }
    }
    EXPECT_TRUE(BooksBalance(db()));
}

TEST_F(TypedNumbersTest, EveryFigureEntryRefusesWhatTheBooksCannotHold)
{
    // One retail line of A is put in place before any entry runs and stays for every run that
    // follows.
    pos::AddPickedLine(db(), goodsA, kOne, QStringLiteral("5"), QStringLiteral("1"), false);
    using Run = std::function<QString(double)>;
    struct Entry {
        const char* name;
        Run run;
    };
    // With money false the bad figure is the first amount and the second is 0; with money true the
    // first is held at 5 and the bad figure goes second.
    auto memberOp = [this](pos::MemberMoneyOpMode mode, bool money) {
        return [this, mode, money](double v) {
            pos::MemberMoneyOp op{mode, QStringLiteral("A001"), money ? 5.0 : v, money ? v : 0.0, QString()};
            const pos::MemberOpResult r = pos::RunMemberMoneyOp(db(), op, 1, kNow);
            return Unless(r.ok(), r.message);
        };
    };
    const Entry entries[] = {
        {"会员充值", memberOp(pos::MemberMoneyOpMode::Recharge, false)},
        {"会员积分调整", memberOp(pos::MemberMoneyOpMode::PointsAdjust, false)},
        {"会员现金奖励", memberOp(pos::MemberMoneyOpMode::CashReward, false)},
        {"会员积分转换 钱包", memberOp(pos::MemberMoneyOpMode::PointsConvert, true)},
        {"零售结算 充值卡",
         [this](double v) {
             pos::RetailSaleEntry e;
             e.card = QStringLiteral("A001");
             // The bad figure takes the fifth place of the tender while the other places stay
             // fixed.
             e.tender = {5, 100, 5, 0, v, 0, 5, 0};
             // The test expects CheckTender to flag the tender; only then is the posting's refusal
             // returned, so an unflagged tender yields empty and fails the check below.
             const auto check = pos::CheckTender(db(), e.tender, e.card);
             const QString posted = Refused([&] {
                 pos::PostRetailSale(db(), e);
                 return QString();
             });
             EXPECT_TRUE(check.has_value());
             return check ? posted : QString();
         }},
        {"赠品 消耗积分",
         [this](double v) {
             const pos::GiftSaveResult r = pos::AddGift(db(), {0, QStringLiteral("雨伞"), v, 3});
             return Unless(r.ok(), r.message);
         }},
        {"赠品兑换 数量",
         [this](double v) {
             const pos::RedeemResult r = pos::RedeemGift(db(), {QStringLiteral("A001"), QStringLiteral("保温杯"), 10, v}, 1, kNow);
             return Unless(r.ok(), r.message);
         }},
        {"会员等级 等级积分",
         [this](double v) {
             pos::MemberLevel l;
             l.hydj = QStringLiteral("金卡");
             l.djjf = v;
             l.djzk = 90;
             const pos::LevelSaveResult r = pos::AddMemberLevel(db(), l);
             // Only a Saved status counts as taking the figure.
             return Unless(r.status == pos::LevelSaveResult::Saved, r.message);
         }},
        {"员工 基本工资",
         [this](double v) {
             Employee e;
             e.name = QStringLiteral("赵六");
             e.bm = QStringLiteral("全部");
             e.userbh = QStringLiteral("0100");
             e.jbgz = v;
             const EmployeeSaveResult r = AddEmployee(db(), e, QStringLiteral("x"));
             return Unless(r.ok(), r.message);
         }},
        {"钱箱结款 本次出款",
         [this](double v) {
             return Refused([&] {
                 // The cash box is read as it stands and the bad figure given as the amount handed
                 // out.
                 pos::HandOverCashBox(db(), {pos::ReadCashBox(db()), v, 0, QString()});
                 return QString();
             });
         }},
        {"单据明细 数量",
         [this](double v) {
             return Refused([&] {
                 // The bad figure fills the fourth place of the work line, after goods, store and
                 // 2.
                 AddWorkLine(db(), WorkTable::BuyRk, {goodsA, kOne, 2, v});
                 return QString();
             });
         }},
        {"收银设置 积分比例",
         [this](double v) {
             pos::PosSettings s;
             s.zhengdanjifen = v;
             return Refused([&] {
                 pos::SavePosSettingsPage(db(), pos::SettingsPage::Till, s);
                 return QString();
             });
         }},
    };
    for (const Entry& e : entries) {
        for (const double v : kBadFigures) {
            // QString::number renders NaN and the infinities as text, so each case is named in the
            // trace.
            SCOPED_TRACE(std::string(e.name) + " " + QString::number(v).toStdString());
            const QString before = everything();
            EXPECT_FALSE(e.run(v).isEmpty());
            // The snapshot must match even for entries that refuse by throwing part way through.
            EXPECT_EQ(everything(), before);
        }
    }
    // The wallet and the balances the issue saw turned into NULL are as they were.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select dzqb from t_member where card='A001'")).toDouble(), 100);
    // The figures refused here leave the books balanced as before.
    EXPECT_TRUE(BooksBalance(db()));
}
