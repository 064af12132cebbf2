// Posting driver for the crash-safety tests: posts documents of random size into a shop
// database in a loop, as a clerk would (lines stored one by one in the work table, then the
// posting), settles open bills and books money vouchers, until it is killed or its time is
// up.
//
//   posting_driver <database> <kinds> <seed> [stop] [program folder]
//
// database: a file, or a server's address ("postgresql://user@127.0.0.1:5432/shop").
// kinds: a comma-separated list of the kinds below (documents buy_rk, buy_th, buy_dd, sale_dd,
// buy_tj, sale_ck, sale_th; settlements yfjs, ysjs; voucher; opening stock qc), taken in turn.
// stop: "N" stops cleanly after N seconds (a soak run), "Np" after N postings (with a clerk's
// pause between them when started together), "Nt" after N turns, whatever they did; 0 or
// missing: run until killed. program folder: the folder
// whose config.ini names the workstation (the till) the driver works at; missing: the
// driver's own. Each posting is
// handed the lines as the driver read them before it, as a screen shows them, so lines that
// another program changed meanwhile are refused. A document's remark is "第<seed>-<turn>单", so a test
// can tell whose postings interleave. The database must hold goods, warehouses, partners
// and employees. Prints "posted N refused M" at a clean end. Exit code
// 0, or 1 when a posting failed (anything but a refusal of its checks or a lost server
// connection, which it reports as "lost: <what the user is told>" and posts again).
//
// SYT_DRIVER_PAUSE: the first purchase receipt stops the driver (SIGSTOP) inside its
// transaction, at its first line, after saying "paused 第<seed>-<turn>单" on standard error.
// SYT_DRIVER_IDLE_LIMIT_MS: the server ends a transaction of the driver's that waits between
// its statements that long (the program's limit is longer).
//
// A later posting joins the drivers by adding its business kind and posting to kKinds. The till's kind "pos"
// rings up a cart whose lines carry the sale's mark ("第N单") in their remark and whose
// header remark is "零售N", so that a test can tell the cart of a sale that was not posted
// from the lines of one that was, and whose lines a sale posted (N is the run's seed and the
// turn).

#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/data/failurelog.h"
#include "core/documents/opening_stock.h"
#include "core/documents/orders.h"
#include "core/documents/price_adjustment.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/purchase_return.h"
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "core/finance/settlement.h"
#include "core/finance/vouchers.h"
#include "core/pos/cart.h"
#include "core/pos/retail_sale.h"
#include "core/posting/worktable.h"
#include "core/shell/keys.h"
#include "core/shell/session.h"
#include "core/stock/otherstock.h"
#include "core/stock/stocktaking.h"
#include "core/stock/transfer.h"
#include "core/util/numbers.h"
#include "support/waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;

namespace {

// Stock-taking and surplus: the document's warehouse and handler, each rule in turn.
stock::CountEntry countEntry(const DocumentEntry& e)
{
    stock::CountEntry c;
    c.warehouse = e.warehouse;
    c.handler = e.handler;
    c.date = e.date;
    c.remark = e.remark;
    c.rule = e.remark.size() % 2 ? stock::CostRule::AverageCost : stock::CostRule::LatestPurchase;
    c.shown = e.shown;
    return c;
}

// A business kind with a work table posts a document of its lines: the till's cart is
// settled at random (retailTurn), a kind of either sign (the price adjustment) gets price
// differences of either sign, each line in a warehouse. A kind without one (opening stock)
// enters a new goods with its stock. The others (settlements and vouchers) book an amount,
// entry.settled, choosing what they need by pick.
struct DriverKind {
    const char* name;
    std::optional<BusinessKind> kind;
    std::function<qint64(Db&, const DocumentEntry&, unsigned pick)> post;

    std::optional<WorkTable> table() const { return kind ? KindOf(*kind).table : std::nullopt; }
    bool opening() const { return kind && !table(); }
    bool till() const { return table() && WorkTablePerWorkstation(*table()); }
    bool adjustment() const { return kind && KindOf(*kind).sign == 0; }
};

// Settles part or all of an open bill of the side: 0 when there is none.
qint64 SettleSome(Db& db, posting::Side side, const DocumentEntry& e, unsigned pick)
{
    const QString table = side == posting::Side::Payable ? QStringLiteral("t_yfjs_detail") : QStringLiteral("t_ysjs_detail");
    const int bills = db.scalar(QStringLiteral("select count(*) from ") + table).toInt();
    if (bills == 0)
        return 0;
    finance::SettlementEntry s;
    double open = 0;
    {
        // Read and ended before the settlement's write lock: an open read would hold an old
        // snapshot that the other program's commits make impossible to write from.
        Query q(db, QStringLiteral("select ID, wjs from ") + table + QStringLiteral(" order by ID limit 1 offset :n"));
        q.bind(QStringLiteral(":n"), int(pick % unsigned(bills))).exec();
        if (!q.next())
            return 0;
        s.billId = q.toInt64(QStringLiteral("ID"));
        open = std::fabs(q.dbl(QStringLiteral("wjs")));
    }
    s.side = side;
    const double part = std::min(open, e.settled.toDouble());
    s.amount = pick % 3 == 0 ? QString::number(open, 'f', 6) : QString::number(std::floor(part * 100) / 100, 'f', 2);
    s.account = e.account.isEmpty() ? posting::CashAccountName() : e.account;
    s.handler = e.handler;
    s.remark = e.remark;
    const std::optional<finance::SettlementDone> done = finance::SettleBill(db, s);
    return done ? done->jsbseqid : 0;
}

qint64 PostSomeVoucher(Db& db, const DocumentEntry& e, unsigned pick)
{
    finance::VoucherEntry v;
    v.kind = finance::VoucherKind(pick % 8);
    v.partner = e.partner;
    v.account = e.account.isEmpty() ? posting::CashAccountName() : e.account;
    v.handler = e.handler;
    v.amount = e.settled;
    v.remark = e.remark;
    return finance::PostVoucher(db, v).jsbseqid;
}

// The line progress of the purchase receipts: where SYT_DRIVER_PAUSE stops the driver.
LineProgress gReceiptProgress;

using K = BusinessKind;

const DriverKind kKinds[] = {
    {"buy_rk", K::PurchaseReceipt, [](Db& db, const DocumentEntry& e, unsigned) { return PostPurchaseReceipt(db, e, gReceiptProgress); }},
    {"buy_th", K::PurchaseReturn, [](Db& db, const DocumentEntry& e, unsigned) { return PostPurchaseReturn(db, e); }},
    {"buy_dd", K::PurchaseOrder, [](Db& db, const DocumentEntry& e, unsigned) { return PostOrder(db, OrderKind::Purchase, e); }},
    {"sale_dd", K::SalesOrder, [](Db& db, const DocumentEntry& e, unsigned) { return PostOrder(db, OrderKind::Sales, e); }},
    {"buy_tj", K::PriceAdjustment, [](Db& db, const DocumentEntry& e, unsigned) { return PostPriceAdjustment(db, e); }},
    {"yfjs", std::nullopt,
     [](Db& db, const DocumentEntry& e, unsigned pick) { return SettleSome(db, posting::Side::Payable, e, pick); }},
    {"ysjs", std::nullopt,
     [](Db& db, const DocumentEntry& e, unsigned pick) { return SettleSome(db, posting::Side::Receivable, e, pick); }},
    {"voucher", std::nullopt, [](Db& db, const DocumentEntry& e, unsigned pick) { return PostSomeVoucher(db, e, pick); }},
    {"sale_ck", K::SalesDelivery, [](Db& db, const DocumentEntry& e, unsigned) { return PostSalesDelivery(db, e); }},
    {"sale_th", K::SalesReturn, [](Db& db, const DocumentEntry& e, unsigned) { return PostSalesReturn(db, e); }},
    {"qc", K::OpeningStock, {}},
    {"yd_rk", K::OtherStockIn, [](Db& db, const DocumentEntry& e, unsigned) { return stock::PostOtherStockIn(db, e); }},
    {"yd_ck", K::OtherStockOut, [](Db& db, const DocumentEntry& e, unsigned) { return stock::PostOtherStockOut(db, e); }},
    {"check_ck", K::StockCount, [](Db& db, const DocumentEntry& e, unsigned) { return stock::PostStockCount(db, countEntry(e)); }},
    {"check_rk", K::StockSurplus, [](Db& db, const DocumentEntry& e, unsigned) { return stock::PostStockSurplus(db, countEntry(e)); }},
    // Both halves of the transfer, from one work table.
    {"store_yd", K::TransferOut,
     [](Db& db, const DocumentEntry& e, unsigned) {
         // Into the next warehouse after the document's own.
         stock::TransferEntry t;
         t.source = e.warehouse;
         t.target = db.scalar(QStringLiteral("select coalesce((select store from t_store_info where IsBase=0 and store>:w "
                                             "order by store limit 1), (select store from t_store_info where IsBase=0 "
                                             "and store<>:w order by store limit 1))"),
                              {{QStringLiteral(":w"), e.warehouse}})
                        .toString();
         t.handler = e.handler;
         t.date = e.date;
         t.shown = e.shown;
         return stock::PostTransfer(db, t).moveOut;
     }},
    {"pos", K::RetailSale, {}},
};


// A new goods with its opening stock, in one transaction as the goods editor saves it.
void EnterOpeningStock(Db& db, const QString& warehouse, double cost, double quantity)
{
    Transaction t(db);
    const int goodsid = NextGoodsId(db);
    db.exec(QStringLiteral("insert into t_goods_info(goodsid,company,class) values(:g,:c,'全部')"),
            {{QStringLiteral(":g"), goodsid}, {QStringLiteral(":c"), QStringLiteral("期初商品%1").arg(goodsid)}});
    OpeningStockEntry e;
    e.cost = QString::number(cost, 'f', 2);
    e.quantity = QString::number(quantity, 'f', 2);
    e.warehouse = warehouse;
    e.maker = QStringLiteral("佛山");
    BookOpeningStock(db, goodsid, e);
    t.commit();
}

// With SYT_DRIVER_PROGRESS set, each turn is said on standard error as it begins ("turn N")
// and as its posting begins ("post N"): a test kills the driver by what it has done.
void say(const char* what, int turn)
{
    static const bool progress = qEnvironmentVariableIsSet("SYT_DRIVER_PROGRESS");
    if (progress) {
        std::fprintf(stderr, "%s %d\n", what, turn);
        std::fflush(stderr);
    }
}

class Random {
public:
    explicit Random(unsigned seed) : m_engine(seed) {}
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_engine); }
    double money(double lo, double hi) { return std::round(std::uniform_real_distribution<double>(lo, hi)(m_engine) * 100) / 100; }
    template <class T>
    const T& pick(const QList<T>& list) { return list[between(0, int(list.size()) - 1)]; }

private:
    std::mt19937 m_engine;
};

// What the till's turns choose from.
struct TillPools {
    QStringList goods, stores, cards;
    QString run;  // the seed: marks of one run differ from those of every other
};

// The till: a cart of 1-12 lines (now and then pieces of a box), a member card now and
// then, paid in cash, bank card and stored value. Returns 1 posted, 0 nothing, -1 refused.
int retailTurn(Db& db, Random& rnd, const TillPools& p, int turn)
{
    if (pos::CartLineCount(db) == 0) {
        Transaction fill(db);
        const int n = rnd.between(1, 12);
        for (int i = 0; i < n; ++i) {
            const int goodsid = rnd.pick(p.goods).toInt();
            const bool pieces = rnd.between(0, 5) == 0 && pos::HasConversionUnit(db, goodsid);
            pos::AddPickedLine(db, goodsid, rnd.pick(p.stores), QString::number(rnd.money(1, 120), 'f', 2),
                               QString::number(rnd.money(0.5, 10), 'f', 2), pieces);
        }
        db.exec(QStringLiteral("update t_sale set bz=:b where workstation=:ws"),
                {{QStringLiteral(":b"), QStringLiteral("第%1-%2单").arg(p.run).arg(turn)}, {QStringLiteral(":ws"), db.workstation()}});
        fill.commit();
    }
    pos::RetailSaleEntry e;
    e.card = rnd.between(0, 2) == 0 ? rnd.pick(p.cards) : QString();
    // The mark of the cart's lines: a sale posts the lines of its own cart.
    const QString mark = db.scalar(QStringLiteral("select bz from t_sale where workstation=:ws order by ID limit 1"),
                                   {{QStringLiteral(":ws"), db.workstation()}})
                             .toString();
    e.remark = QStringLiteral("零售") + mark.mid(1, mark.size() - 2);
    const pos::CartTotals shown = pos::ReadCartTotals(db);
    e.shown = ShownLines{shown.lines, shown.amount, shown.quantity};
    pos::Tender& t = e.tender;
    t.total = Cents(shown.amount) / 100.0;  // as the footer shows it
    t.discount = rnd.between(0, 1) == 0 ? 100 : rnd.between(85, 99);
    t.due = pos::AmountDue(t.total, t.discount);
    const double wallet = e.card.isEmpty() ? 0 : db.scalar(QStringLiteral("select dzqb from t_member where card=:c"),
                                                           {{QStringLiteral(":c"), e.card}}).toDouble();
    t.storedValue = wallet > 0 && rnd.between(0, 1) == 0 ? std::min(wallet, std::floor(t.due / 2)) : 0;
    t.bankCard = rnd.between(0, 3) == 0 ? std::floor((t.due - t.storedValue) / 3) : 0;
    t.cash = std::ceil(t.due - t.storedValue - t.bankCard);  // the customer hands over whole yuan
    t.change = StrToFloat(pos::ChangeText(t.cash, t.bankCard, t.storedValue, 0, t.due));
    if (pos::CheckTender(db, t, e.card))
        return -1;
    say("post", turn);
    return pos::PostRetailSale(db, e).bseqid > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: posting_driver <database> <kinds> <seed> [stop] [program folder]\n");
        return 2;
    }
    if (args.size() > 5)
        AppPaths::setProgramDir(args[5]);
    QVector<const DriverKind*> kinds;
    for (const QString& name : args[2].split(u',')) {
        const DriverKind* found = nullptr;
        for (const DriverKind& k : kKinds)
            if (name == QLatin1String(k.name))
                found = &k;
        if (!found) {
            std::fprintf(stderr, "unknown kind %s\n", qPrintable(name));
            return 2;
        }
        kinds << found;
    }
    Random rnd(args[3].toUInt());
    const QString stop = args.size() > 4 ? args[4] : QString();
    const qint64 seconds = stop.endsWith(u'p') || stop.endsWith(u't') ? 0 : stop.toLongLong();
    const int postings = stop.endsWith(u'p') ? stop.chopped(1).toInt() : 0;
    const int turns = stop.endsWith(u't') ? stop.chopped(1).toInt() : 0;

    int posted = 0, refused = 0, busy = 0, lost = 0;
    int status = 0;
    {
        // The program's own connection, which marks the shop open as a till's does.
        Db& db = Db::main();
        if (qEnvironmentVariableIsSet("SYT_DRIVER_IDLE_LIMIT_MS")) {
            ServerLimits limits;
            limits.idleInTransactionMs = qEnvironmentVariableIntValue("SYT_DRIVER_IDLE_LIMIT_MS");
            db.setServerLimits(limits);
        }
        db.ConnectDatabase(args[1]);
        Session::current().userid = 1;
        const QStringList goods = FirstColumn(db, QStringLiteral("select goodsid from t_goods_info"));
        const QStringList stores = FirstColumn(db, QStringLiteral("select store from t_store_info where IsBase=0"));
        const QStringList partners = FirstColumn(db, QStringLiteral("select companyinfo from t_company_info"));
        const QStringList handlers = FirstColumn(db, QStringLiteral("select name from t_user_info"));
        const QStringList accounts = FirstColumn(db, QStringLiteral("select yhname from t_yh_detail"));
        TillPools till{goods, stores, FirstColumn(db, QStringLiteral("select card from t_member")), args[3]};
        if (till.cards.isEmpty())
            till.cards << QString();
        // Connected and its pools read: a kill's delay counts from here, however long a loaded
        // machine took to get this far.
        std::fprintf(stderr, "ready\n");
        std::fflush(stderr);
        // Drivers started together wait for a line on their input, written once all are
        // ready, so that they post at once; the input's end (the test gone) ends the wait too.
        const bool together = qEnvironmentVariableIsSet("SYT_DRIVER_GATE");
        if (together) {
            char go[16];
            if (!std::fgets(go, sizeof go, stdin)) {
                std::fprintf(stderr, "the gate never opened\n");
                return 1;
            }
        }
        QString remark;  // of the posting under way
        if (qEnvironmentVariableIsSet("SYT_DRIVER_PAUSE")) {
            gReceiptProgress = [&remark, paused = false](const QString& line) mutable {
                if (paused || line.isEmpty())
                    return;
                paused = true;
                std::fprintf(stderr, "paused %s\n", qPrintable(remark));
                std::fflush(stderr);
                std::raise(SIGSTOP);
            };
        }
        QElapsedTimer clock;
        clock.start();
        for (int turn = 0; (seconds == 0 || clock.elapsed() < seconds * 1000) && (postings == 0 || posted < postings) &&
                           (turns == 0 || turn < turns);
             ++turn) {
            const DriverKind& kind = *kinds[turn % kinds.size()];
            say("turn", turn);
            // A run of N postings of drivers started together is them taking turns at the
            // file: a pause between postings lets the other's wait for the lock end, as a
            // clerk's typing would. A driver alone has nobody to wait for and does not pause
            // (the pause is drawn all the same, so that a seed makes the same documents).
            const int pause = postings > 0 && turn > 0 ? rnd.between(syt::test::kClerkPauseMinMs, syt::test::kClerkPauseMaxMs) : 0;
            if (together && pause > 0)
                syt::test::LetPass(pause);
            try {
                if (kind.opening()) {
                    say("post", turn);
                    EnterOpeningStock(db, rnd.pick(stores), rnd.money(1, 120), rnd.between(0, 4) == 0 ? 0 : rnd.money(0.5, 80));
                    ++posted;
                    continue;
                }
                if (kind.till()) {
                    const int r = retailTurn(db, rnd, till, turn);
                    posted += r > 0 ? 1 : 0;
                    refused += r < 0 ? 1 : 0;
                    continue;
                }
                DocumentEntry e;
                e.partner = rnd.pick(partners);
                e.handler = rnd.pick(handlers);
                e.warehouse = rnd.pick(stores);
                e.remark = QStringLiteral("第%1-%2单").arg(args[3]).arg(turn);
                remark = e.remark;
                e.account = rnd.between(0, 1) == 0 ? QString() : rnd.pick(accounts);
                const std::optional<WorkTable> table = kind.table();
                if (!table) {
                    e.settled = QString::number(rnd.money(1, 300), 'f', 2);
                } else {
                    if (WorkLineCount(db, *table) == 0) {
                        // One transaction for the lines, or the fill would cost a disk sync per line.
                        Transaction fill(db);
                        const int n = rnd.between(1, 30);
                        for (int i = 0; i < n; ++i) {
                            NewWorkLine l;
                            l.goodsid = rnd.pick(goods).toInt();
                            l.store = rnd.between(0, 2) == 0 && !kind.adjustment() ? QString() : rnd.pick(stores);
                            l.quantity = rnd.money(0.5, 80);
                            l.price = kind.adjustment() ? rnd.money(-20, 20) : rnd.money(1, 120);
                            AddWorkLine(db, *table, l);
                        }
                        fill.commit();
                    }
                    // What a screen would show, and what the posting compares its lines with.
                    e.shown = FiguresOf(ReadWorkLines(db, *table));
                    // A price adjustment down pays back what it lowered: the money is its absolute value.
                    const double total = std::fabs(e.shown->amount);
                    const int pay = rnd.between(0, 3);  // nothing, part, all, all with a discount
                    const double discount = pay == 3 ? rnd.money(0, total / 10) : 0;
                    const double settled = pay == 0 ? 0 : pay == 1 ? rnd.money(0, total) : total - discount;
                    e.settled = QString::number(std::max(0.0, std::floor(settled * 100) / 100), 'f', 2);
                    e.discount = QString::number(discount, 'f', 2);
                }
                say("post", turn);
                if (kind.post(db, e, unsigned(rnd.between(0, 1 << 30))) > 0)
                    ++posted;
            } catch (const InputRefusal&) {
                // Another program changed the lines, settled the bill or spent the member's
                // stored value meanwhile: the posting's own check refused it.
                ++refused;
            } catch (const DbBusy&) {
                ++busy;  // the other program held the file past the wait: try again, as a clerk would
            } catch (const DbLost& lostHere) {
                // Said as the screen says it; the next turn posts the same lines again.
                std::fprintf(stderr, "lost: %s\n", qPrintable(FailureReason(lostHere)));
                std::fflush(stderr);
                ++lost;
            } catch (const std::exception& ex) {
                std::fprintf(stderr, "posting failed: %s\n", qPrintable(ErrorText(ex)));
                status = 1;
                break;
            }
        }
        db.close();
    }
    std::printf("posted %d refused %d busy %d lost %d\n", posted, refused, busy, lost);
    return status;
}
