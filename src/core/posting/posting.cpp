/*
 * Posts a trade document inside one PostingTransaction. PostTradeDocument reads the work lines and
 * checks them against what the screen showed. It then resolves the partner, handler, warehouse and
 * account names, and refuses through a Refusal tied to the first failing entry field. Once
 * everything is checked, BeginFrame draws the number and dates, a per-kind LineSteps callback
 * posts each line's stock and bill line and returns its amount, and WriteHeaderAndMoney turns the
 * summed DocumentMoney into header, partner, open-bill, ledger, cash-book and account records.
 * Every money figure comes from three values: what is owed (the total as shown), what is settled
 * plus discounted, and their difference, each multiplied by the frame's sign.
 */
#include "core/posting/posting.h"

#include "core/masterdata/codetree.h"
#include "core/posting/stock.h"
#include "core/posting/worktable.h"
#include "core/shell/keys.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/numbers.h"

namespace syt::posting {

// Only the document-wide fields are copied. Price, quantity, amount, store and remark are left for
// TradeLine to fill.
BillLine PostingFrame::line(int goodsid) const
{
    BillLine l;
    l.bseqid = bseqid;
    l.goodsid = goodsid;
    l.ywlx = ywlx;
    l.companyid = companyid;
    l.userid = userid;
    l.jbrid = jbrid;
    l.tjyf = tjyf;
    l.fsrq = fsrq;
    l.czrq = czrq;
    return l;
}

PostingFrame BeginFrame(Db& db, const QString& ywlx, int sign, const QDate& businessDate)
{
    // fsrq is the business day at midnight, and today when the given date is invalid. czrq is the
    // exact moment, and tjyf is the month of now, not of the business date. The number is drawn
    // inside the caller's transaction.
    RequireTransaction(db, QStringLiteral("单据编号"));
    const QDateTime now = Now();
    PostingFrame f;
    f.ywlx = ywlx;
    f.sign = sign;
    const QDate day = businessDate.isValid() ? businessDate : now.date();
    f.fsrq = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    f.czrq = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    f.tjyf = now.toString(QStringLiteral("yyyy-MM"));
    f.userid = Session::current().userid;
    f.bseqid = NextBillSeq(db);
    return f;
}

QVector<WorkLine> ReadWorkLines(Db& db, WorkTable table)
{
    const bool priced = WorkTableHasPrice(table);
    // Price and amount are selected only for priced tables; for the others they keep their
    // WorkLine defaults. Ordering by ID keeps the lines in entry order, which the 1-based line
    // numbers in refusals follow.
    Query q(db, QStringLiteral("select ID, goodsid, goods, company, store, bz, %1 total from %2%3 order by ID")
                    .arg(priced ? QStringLiteral("price, amount,") : QString(), WorkTableName(table), OwnLinesClause(table)));
    q.bind(WorkLinesParams(db, table)).exec();
    QVector<WorkLine> lines;
    while (q.next()) {
        WorkLine l;
        l.id = q.toInt64(QStringLiteral("ID"));
        l.goodsid = q.toInt(QStringLiteral("goodsid"));
        l.goods = q.str(QStringLiteral("goods"));
        l.company = q.str(QStringLiteral("company"));
        l.store = q.str(QStringLiteral("store"));
        l.bz = q.str(QStringLiteral("bz"));
        l.total = q.dbl(QStringLiteral("total"));
        if (priced) {
            l.price = q.dbl(QStringLiteral("price"));
            l.amount = q.dbl(QStringLiteral("amount"));
        }
        lines.append(l);
    }
    return lines;
}

QString ChangedLinesText()
{
    return QStringLiteral("单据内容已变动，请核对后重新过账");
}

void RefuseChangedLines(const ShownLines& read, const std::optional<ShownLines>& shown)
{
    // With no shown figures there is nothing to compare, so the check passes.
    if (!shown)
        return;
    // Cents as the footer shows them: the grid sums in its own order, and a sum on a half
    // cent must not read as a change.
    if (read.count == shown->count && Cents(read.amount) == Cents(shown->amount) && Round6(read.quantity) == Round6(shown->quantity))
        return;
    // Example: the screen showed 3 lines, quantity 5 and 12.35, and the table now has 4 lines. The
    // message lists both sets of figures so the user sees what changed. Quantity is compared to
    // six decimals, amount to the cent.
    throw Refusal(EntryField::Lines, ChangedLinesText()
                                         + QStringLiteral("：\n屏幕上是%1行，数量%2，金额%3；\n现在是%4行，数量%5，金额%6。")
                                               .arg(shown->count)
                                               .arg(FloatToStr(Round6(shown->quantity)), FormatFloat(QStringLiteral("0.00"), shown->amount))
                                               .arg(read.count)
                                               .arg(FloatToStr(Round6(read.quantity)), FormatFloat(QStringLiteral("0.00"), read.amount)));
}

double WorkTableTotal(Db& db, WorkTable table)
{
    // Unpriced tables have no amount column, so their total is 0. coalesce makes an empty priced
    // table 0 as well.
    if (!WorkTableHasPrice(table))
        return 0;
    return db.scalar(QStringLiteral("select coalesce(sum(amount),0) from %1%2").arg(WorkTableName(table), OwnLinesClause(table)),
                     WorkLinesParams(db, table))
        .toDouble();
}

void ClearWorkTable(Db& db, WorkTable table)
{
    // Uses the same clause and parameters as ReadWorkLines, so it deletes the same set of rows
    // that is read for posting.
    RequireTransaction(db, QStringLiteral("清空录入表"));
    db.exec(QStringLiteral("delete from %1%2").arg(WorkTableName(table), OwnLinesClause(table)), WorkLinesParams(db, table));
}

std::optional<PostingGoods> LoadPostingGoods(Db& db, int goodsid)
{
    Query q(db, QStringLiteral("select goodsid, goods, company, bz, hssl, jjtc, dpjfqy, dpjf from t_goods_info "
                               "where goodsid=:a"));
    q.bind(QStringLiteral(":a"), goodsid).exec();
    // An unknown goodsid gives nullopt, and the callers turn that into a refusal that names the
    // line.
    if (!q.next())
        return std::nullopt;
    PostingGoods g;
    g.goodsid = goodsid;
    g.goods = q.str(QStringLiteral("goods"));
    g.company = q.str(QStringLiteral("company"));
    g.bz = q.str(QStringLiteral("bz"));
    g.hssl = q.dbl(QStringLiteral("hssl"));
    g.jjtc = q.dbl(QStringLiteral("jjtc"));
    g.dpjfqy = q.flag(QStringLiteral("dpjfqy"));
    g.dpjf = q.dbl(QStringLiteral("dpjf"));
    return g;
}

void RefuseLinesWithoutGoods(Db& db, const QVector<WorkLine>& lines)
{
    // Checks one line at a time and stops at the first missing goods, reporting its 1-based line
    // number and the name kept on the line.
    for (int i = 0; i < lines.size(); ++i) {
        const WorkLine& l = lines[i];
        if (!db.scalar(QStringLiteral("select 1 from t_goods_info where goodsid=:a"), {{QStringLiteral(":a"), l.goodsid}})
                 .isValid())
            throw Refusal(EntryField::Lines,
                          QStringLiteral("第%1行的商品[%2]%3已被删除，请删除这一行后再审核")
                              .arg(i + 1)
                              .arg(l.goodsid)
                              .arg(l.goods));
    }
}

QVector<PostingGoods> LoadLinesGoods(Db& db, const QVector<WorkLine>& lines)
{
    QVector<PostingGoods> goods;
    goods.reserve(lines.size());
    // The result lines up with lines by index, so goods[i] belongs to lines[i], which
    // PostTradeDocument relies on. A missing goods throws instead of leaving a gap.
    for (int i = 0; i < lines.size(); ++i) {
        const WorkLine& l = lines[i];
        std::optional<PostingGoods> g = LoadPostingGoods(db, l.goodsid);
        if (!g)
            throw Refusal(EntryField::Lines,
                          QStringLiteral("第%1行的商品[%2]%3已被删除，请删除这一行后再审核")
                              .arg(i + 1)
                              .arg(l.goodsid)
                              .arg(l.goods));
        goods.append(*g);
    }
    return goods;
}

HeaderNames FindHeaderNames(Db& db, const QString& partner, const QString& handler, const QString& warehouse,
                            const QString& account)
{
    // A blank name is bound as null, which no row matches.
    const auto name = [](const QString& n) { return n.trimmed().isEmpty() ? QVariant() : QVariant(n.trimmed()); };
    // One query answers all four lookups. A subquery with no match yields null, which toLongLong
    // and toInt turn into 0, the value callers test for. Among duplicate names the lowest id wins.
    Query q(db, QStringLiteral("select (select companyid from t_company_info where companyinfo=:p order by companyid limit 1), "
                               "(select userid from t_user_info_detail where name=:h order by userid limit 1), "
                               "case when %1 then 1 else 0 end, "
                               "case when exists(select 1 from t_yh_detail where yhname=:a) then 1 else 0 end")
                    .arg(WarehouseCondition(QStringLiteral(":w"))));
    q.bind(QStringLiteral(":p"), name(partner))
        .bind(QStringLiteral(":h"), name(handler))
        .bind(QStringLiteral(":w"), name(warehouse))
        .bind(QStringLiteral(":a"), name(account))
        .exec();
    HeaderNames n;
    // If no row comes back, every field keeps its HeaderNames default.
    if (q.next()) {
        n.companyid = q.value(0).toLongLong();
        n.jbrid = q.value(1).toInt();
        n.warehouse = q.value(2).toInt() != 0;
        n.account = q.value(3).toInt() != 0;
    }
    return n;
}

qint64 FindPartner(Db& db, const QString& name)
{
    const QString n = name.trimmed();
    // A blank name returns 0 without a query. Otherwise the result is the lowest companyid with
    // that exact trimmed name, or 0 when there is none.
    if (n.isEmpty())
        return 0;
    return db.scalar(QStringLiteral("select companyid from t_company_info where companyinfo=:a order by companyid limit 1"),
                     {{QStringLiteral(":a"), n}})
        .toLongLong();
}

int FindHandler(Db& db, const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return 0;
    return db.scalar(QStringLiteral("select userid from t_user_info_detail where name=:a order by userid limit 1"),
                     {{QStringLiteral(":a"), n}})
        .toInt();
}

bool WarehouseExists(Db& db, const QString& name, Groups groups)
{
    const QString n = name.trimmed();
    // A blank name is never a warehouse, and IsWarehouse is not asked.
    return !n.isEmpty() && IsWarehouse(db, n, groups);
}

QString WarehouseRefusal(Db& db, const QString& name, const QString& plain)
{
    const QString group = name.trimmed();
    // A name that is not a warehouse group gets the caller's plain text unchanged. Otherwise up to
    // three child warehouses are named, and the count is added when there are more: five children
    // show three names plus the total of 5.
    if (group.isEmpty() || !IsWarehouseGroup(db, group))
        return plain;
    const QStringList under = CodeChildren(db, CodeTable::Warehouses, group);
    QStringList shown;
    for (const QString& w : under.mid(0, 3))
        shown << QStringLiteral("【%1】").arg(w);
    QString text = QStringLiteral("【%1】已成为仓库分类（下有%2%3），不能记入库存")
                       .arg(group, shown.join(QStringLiteral("、")),
                            under.size() > 3 ? QStringLiteral("等%1个仓库").arg(under.size()) : QString());
    // A group that still holds stock is told to move it first. Otherwise the latest transfer out
    // of the group is looked up to say where its stock went.
    if (const std::optional<HeldStock> held = StockHeldBy(db, group)) {
        text += QStringLiteral("；它还有库存（%1），请先用移库调拨移到具体仓库").arg(HeldStockText(*held));
    } else {
        // Its stock left by a transfer (the one written with the add, or one of the clerk's):
        // the latest move-out line of the group and the warehouse its move-in document took.
        Query moved(db, QStringLiteral("select d.bseqid, h.store from t_bill_detail d "
                                       "join t_bill_header h on h.bseqid=d.bseqid+1 and h.ywlx=:in "
                                       "where d.ywlx=:out and d.store=:g order by d.bseqid desc limit 1"));
        // The join takes the move-in document to be the one numbered right after the move-out
        // line's document. When no such pair exists, the text gets no transfer part.
        moved.bind(QStringLiteral(":in"), ywlx::TransferIn())
            .bind(QStringLiteral(":out"), ywlx::TransferOut())
            .bind(QStringLiteral(":g"), group)
            .exec();
        if (moved.next())
            text += QStringLiteral("；它的库存已由移库调拨（单号%1）移到【%2】")
                        .arg(QString::number(moved.value(0).toLongLong()), moved.value(1).toString());
    }
    return text + QStringLiteral("：") + plain;
}

Money MoneyBoxValue(const QString& text, EntryField field)
{
    // An empty box means a zero Money. Checks run in order: parse, sign, cents. For example,
    // "12.345" parses but fails WholeCents, "-1" fails the sign check, and "12.30" gives
    // Money::Shown(12.3).
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QString box = field == EntryField::Discount ? QStringLiteral("优惠金额") : QStringLiteral("结算金额");
    bool ok = false;
    const double v = StrToFloat(t, &ok);
    if (!ok)
        throw Refusal(field, QStringLiteral("%1“%2”不是有效的金额，请重新输入").arg(box, t));
    if (v < 0)
        throw Refusal(field, QStringLiteral("%1不能小于0，请重新输入").arg(box));
    if (!WholeCents(v))
        throw Refusal(field, QStringLiteral("%1只能精确到分（最多两位小数），请重新输入").arg(box));
    return Money::Shown(v);
}

Money OwedAmount(const DocumentMoney& m)
{
    // Example: total 120.00, settled 100.00 and discount 5.00 give an owed 120.00, a settled part
    // of 105.00 and an open 15.00. The total is rounded as the footer shows it before anything is
    // subtracted.
    return Money::Shown(m.total);
}

Money SettledPart(const DocumentMoney& m)
{
    return m.settled + m.discount;
}

Money OpenAmount(const DocumentMoney& m)
{
    return OwedAmount(m) - SettledPart(m);
}

BillHeader TradeHeader(const PostingFrame& f, const DocumentMoney& m)
{
    // Every money field takes the frame's sign, so a sign of -1 records them all as negative.
    // store is written as an empty string, not null.
    const double s = f.sign;
    BillHeader h;
    h.bseqid = f.bseqid;
    h.ywlx = f.ywlx;
    h.companyid = f.companyid;
    h.amount = OwedAmount(m).signedBy(s).value();
    h.yjs = SettledPart(m).signedBy(s).value();
    h.wjs = OpenAmount(m).signedBy(s).value();
    h.yhje = m.discount.signedBy(s).value();
    h.userid = f.userid;
    h.jbrid = f.jbrid;
    h.store = QString(QLatin1String(""));
    h.fsrq = f.fsrq;
    h.czrq = f.czrq;
    h.bz = f.remark;
    return h;
}

void PartnerBalanceUpdate(Db& db, const PostingFrame& f, Side side, const DocumentMoney& m)
{
    const double s = f.sign;
    // Moves all three partner totals by the signed owed, settled and open amounts, so the partner
    // agrees with the header written just before.
    MovePartnerTotals(db, f.companyid, side, OwedAmount(m).signedBy(s), SettledPart(m).signedBy(s), OpenAmount(m).signedBy(s));
}

void OpenBillWrite(Db& db, const PostingFrame& f, Side side, const DocumentMoney& m)
{
    RequireTransaction(db, QStringLiteral("未结票据"));
    const Money open = OpenAmount(m);
    // A fully settled document leaves no open bill. Any open cent, positive or negative, creates
    // one that carries the same signed figures as the header.
    if (open.isZero())
        return;
    const double s = f.sign;
    OpenBill b;
    b.ywlx = f.ywlx;
    b.bseqid = f.bseqid;
    b.companyid = f.companyid;
    b.companyinfo = f.companyinfo;
    b.amount = OwedAmount(m).signedBy(s);
    b.yhje = m.discount.signedBy(s);
    b.yjs = SettledPart(m).signedBy(s);
    b.wjs = open.signedBy(s);
    b.fsrq = f.fsrq;
    b.bz = f.remark;
    AppendOpenBill(db, side, b);
}

SettlementRow TradeSettlement(const PostingFrame& f, Side side, const DocumentMoney& m)
{
    // jsamount is only the money settled, while yjs also counts the discount. jsbseqid must
    // already be on the frame, which WriteHeaderAndMoney sets before calling.
    const double s = f.sign;
    SettlementRow r;
    r.jslx = SettlementKind(side);
    r.ywlx = f.ywlx;
    r.bseqid = f.bseqid;
    r.companyid = f.companyid;
    r.companyinfo = f.companyinfo;
    r.amount = OwedAmount(m).signedBy(s);
    r.jsamount = m.settled.signedBy(s);
    r.yhje = m.discount.signedBy(s);
    r.yjs = SettledPart(m).signedBy(s);
    r.wjs = OpenAmount(m).signedBy(s);
    r.userid = f.userid;
    r.jbrid = f.jbrid;
    r.fsrq = f.fsrq;
    r.czrq = f.czrq;
    r.jsbseqid = f.jsbseqid;
    r.bz = f.remark;
    return r;
}

CashBookRow TradeCashBook(const PostingFrame& f, const MoneyRule& rule, const DocumentMoney& m)
{
    const double s = f.sign;
    CashBookRow r;
    // money is the settled amount as entered, not signed, while amount and yhje carry the sign. An
    // empty account books to the cash account, the same choice AccountBalanceUpdate makes.
    r.direction = rule.direction;
    r.szxm = rule.szxm;
    r.jsbseqid = f.jsbseqid;
    r.companyid = f.companyid;
    r.money = m.settled;
    r.account = f.account.isEmpty() ? CashAccountName() : f.account;
    r.jsfs = QString(QLatin1String(""));
    r.jbrid = f.jbrid;
    r.amount = OwedAmount(m).signedBy(s);
    r.bseqid = f.bseqid;
    r.yhje = m.discount.signedBy(s);
    r.userid = f.userid;
    r.fsrq = f.fsrq;
    r.kprq = f.czrq;
    r.bz = f.remark;
    return r;
}

void SettlementWrite(Db& db, const PostingFrame& f, Side side, const DocumentMoney& m)
{
    RequireTransaction(db, QStringLiteral("结算记录"));
    // Skipped only when nothing was settled or discounted, so a discount alone still writes a
    // ledger row.
    if (SettledPart(m).isZero())
        return;
    AppendSettlementRow(db, TradeSettlement(f, side, m));
}

void CashBookWrite(Db& db, const PostingFrame& f, const MoneyRule& rule, const DocumentMoney& m)
{
    RequireTransaction(db, QStringLiteral("收支记录"));
    // Written when settled plus discount is above zero, so a discount alone writes a cash-book row
    // whose money is 0.
    if (!(SettledPart(m) > Money()))
        return;
    AppendCashBookRow(db, TradeCashBook(f, rule, m));
}

void AccountBalanceUpdate(Db& db, const PostingFrame& f, Direction direction, Money settled)
{
    RequireTransaction(db, QStringLiteral("账户余额"));
    // Runs even when settled is zero, and the account's figures then are only re-rounded to cents.
    // The cash account is created on demand for the empty case; a named account must exist, or
    // ApplyAccountMovement throws.
    if (f.account.isEmpty()) {
        EnsureCashAccount(db);
        ApplyAccountMovement(db, CashAccountName(), settled, direction);
    } else {
        ApplyAccountMovement(db, f.account, settled, direction);
    }
}

void WriteHeaderAndMoney(Db& db, PostingFrame& f, const MoneyRule& rule, const DocumentMoney& m)
{
    // Order matters. jsbseqid is drawn after the header, partner and open bill and before the
    // ledger and cash book, which both record it. A missing partner or account throws MoneyError
    // out of the posting.
    BillHeaderWrite(db, TradeHeader(f, m));
    PartnerBalanceUpdate(db, f, rule.side, m);
    OpenBillWrite(db, f, rule.side, m);
    f.jsbseqid = NextSettleSeq(db);
    SettlementWrite(db, f, rule.side, m);
    CashBookWrite(db, f, rule, m);
    AccountBalanceUpdate(db, f, rule.direction, m.settled);
}

BillLine TradeLine(const PostingFrame& frame, const PostingLine& line)
{
    // Quantity and amount take the frame's sign while price stays as entered. The line's remark
    // comes from the goods record, not from the work line's bz.
    BillLine bill = frame.line(line.work.goodsid);
    bill.price = line.work.price;
    bill.total = frame.sign * line.work.total;
    bill.amount = frame.sign * line.work.amount;
    bill.store = line.store;
    bill.bz = line.goods.bz;
    return bill;
}

TradeKind TradeKindOf(BusinessKind kind)
{
    // table and money are read with value(), so the kind passed in must define both a work table
    // and a money rule.
    const KindEntry& k = KindOf(kind);
    TradeKind t;
    t.table = k.table.value();
    t.ywlx = k.ywlx;
    t.sign = k.sign;
    t.money = k.money.value();
    return t;
}

LineSteps StockInSteps(JxcPair pair)
{
    // Each line moves the goods-wide and the per-store stock rows and adds positive figures to the
    // in-out summary. It then writes the bill line and updates the purchase price with the goods'
    // stock price after the receipt. The returned amount is added to the document total.
    return [pair](Db& db, const PostingFrame& frame, const PostingLine& line) {
        const int goodsid = line.work.goodsid;
        const double q = line.work.total;
        const double a = line.work.amount;
        const double p = line.work.price;
        const LineRows rows = ReadLineRows(db, line.store, goodsid, pair);
        const StockRow stock = StockInUpdate(db, StockKey::Goods(goodsid), rows.goods, q, a, p);
        StockInUpdate(db, StockKey::Store(line.store, goodsid), rows.store, q, a, p);
        JxcUpdate(db, goodsid, pair, rows.jxc, q, a, q, a);
        BillLineWrite(db, TradeLine(frame, line));
        PurchasePriceUpdate(db, goodsid, p, stock.price);
        return a;
    };
}

qint64 PostTradeDocument(Db& db, const TradeKind& kind, const DocumentEntry& entry, const LineSteps& steps,
                         const LineProgress& progress)
{
    return PostingTransaction(db, [&]() -> qint64 {
        // Lines and names are read under the write lock, so that what is checked is what
        // is posted even with a second program on the same file.
        const QVector<WorkLine> lines = ReadWorkLines(db, kind.table);
        RefuseChangedLines(FiguresOf(lines), entry.shown);
        // An empty table that matches the screen posts nothing and returns 0 instead of a document
        // number.
        if (lines.isEmpty())
            return 0;
        const QString warehouse = entry.warehouse.trimmed();
        const QString account = entry.account.trimmed();
        const HeaderNames names = FindHeaderNames(db, entry.partner, entry.handler, warehouse, account);
        const qint64 companyid = names.companyid;
        // The first failing check throws, so later fields are not checked and the refusal points
        // at that one field.
        if (companyid == 0)
            throw Refusal(EntryField::Partner, kind.partnerRefusal);
        const int jbrid = names.jbrid;
        if (jbrid == 0)
            throw Refusal(EntryField::Handler, kind.handlerRefusal);
        if (!names.warehouse)
            throw Refusal(EntryField::Warehouse, WarehouseRefusal(db, warehouse, kind.warehouseRefusal));
        DocumentMoney money;
        money.settled = MoneyBoxValue(entry.settled, EntryField::Settled);
        money.discount = MoneyBoxValue(entry.discount, EntryField::Discount);
        // Against the total as the footer shows it (9971381.475 shows as 9971381.48).
        if (Money::Shown(FiguresOf(lines).amount) < SettledPart(money))
            throw Refusal(EntryField::Settled, kind.amountRefusal);
        // A blank account passes here and later books to the cash account.
        if (!account.isEmpty() && !names.account)
            throw Refusal(EntryField::Account, QStringLiteral("账户【%1】不存在，请重新选择账户").arg(account));
        // Goods are loaded before BeginFrame, so a refusal for deleted goods is raised before any
        // number is drawn.
        const QVector<PostingGoods> goods = LoadLinesGoods(db, lines);

        PostingFrame frame = BeginFrame(db, kind.ywlx, kind.sign, entry.date);
        frame.jbrid = jbrid;
        frame.companyid = companyid;
        frame.companyinfo = entry.partner.trimmed();
        frame.remark = entry.remark.trimmed();
        frame.account = account;
        for (int i = 0; i < lines.size(); ++i) {
            const WorkLine& work = lines[i];
            ProgressScope wait(progress, kind.waitText.arg(work.goods));
            // money.total sums each step's returned amount, and OwedAmount later rounds it as
            // shown. Each line's store is resolved from its own store, the header warehouse and
            // the kind's line group.
            money.total += steps(db, frame, PostingLine{work, goods[i], StoreOfLine(db, work.store, warehouse, kind.lineGroup)});
        }
        // Header and money come after every line because they need the summed total. The work
        // table is cleared only after all records are written.
        WriteHeaderAndMoney(db, frame, kind.money, money);
        ClearWorkTable(db, kind.table);
        return frame.bseqid;
    });
}

}  // namespace syt::posting
