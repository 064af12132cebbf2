// Every summary report (AllReports()), on every entry of the period combo, gives the same rows
// on a shop's file and on a server, for the same documents posted on both. It makes a file shop
// and a server shop of its own, whichever pass runs it (FileAndServerTest).
#include "core/admin/report_list.h"
#include "core/admin/schedule.h"
#include "core/util/clock.h"
#include "core/documents/price_adjustment.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/purchase_return.h"
#include "core/documents/sales_delivery.h"
#include "core/documents/sales_return.h"
#include "core/pos/cart.h"
#include "core/pos/cashbox.h"
#include "core/pos/retail_return.h"
#include "core/pos/retail_sale.h"
#include "core/reports/goods_reports.h"
#include "core/reports/paging.h"
#include "core/posting/worktable.h"
#include "core/reports/purchase_reports.h"
#include "core/reports/sales_reports.h"
#include "core/reports/stock_reports.h"
#include "core/stock/otherstock.h"
#include "core/stock/stocktaking.h"
#include "core/stock/transfer.h"
#include "core/util/clock.h"
#include "core/util/numbers.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/trading.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::reports;
using namespace syt::test;

namespace {

// The day the period combo counts from: its presets cut 2025-03 and 2025 into partial months
// and years, and reach back into 2023.
const QDateTime kToday(QDate(2025, 3, 12), QTime(17, 30));
// What the custom entry keeps: partial months at both ends around a whole year.
const Period kCustom = WholeDays(QDate(2023, 11, 15), QDate(2025, 2, 10));

// Business days of the documents: the ends of months and years around the presets' edges.
const QDate kDays[] = {QDate(2023, 1, 5),  QDate(2023, 6, 30), QDate(2023, 12, 31), QDate(2024, 1, 1),
                       QDate(2024, 2, 29), QDate(2024, 7, 15), QDate(2024, 12, 31), QDate(2025, 1, 1),
                       QDate(2025, 1, 31), QDate(2025, 2, 1),  QDate(2025, 2, 11),  QDate(2025, 2, 28),
                       QDate(2025, 3, 1),  QDate(2025, 3, 6),  QDate(2025, 3, 10),  QDate(2025, 3, 11),
                       QDate(2025, 3, 12)};

const QString kSupplierA = QStringLiteral("佛山陶瓷厂"), kSupplierB = QStringLiteral("清远石材");
const QString kCustomerA = QStringLiteral("东鹏总代"), kCustomerB = QStringLiteral("星河装饰");
const QString kStoreA = QStringLiteral("一号仓"), kStoreB = QStringLiteral("二号仓");
const QStringList kHandlers = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")};

// The shop's records: goods of two classes, units, makers and grades (one goods deleted after
// it was traded), suppliers and customers in classes of their own, employees, two members.
void SeedShop(Db& db)
{
    db.execScript(QStringLiteral("insert into t_goods_class(class,parentname,IsBase) values('瓷砖','全部',0),('石材','全部',0),"
                                 "('抛光砖','瓷砖',0)"));
    struct G {
        const char *company, *spec, *cc, *unit, *jj, *color, *cls;
    };
    const G goods[] = {
        {"马可抛光", "佛山", "800x800", "箱", "A05", "优等品", "抛光砖"}, {"东鹏瓷片", "清远", "300x600", "片", "B2", "优等品", "瓷砖"},
        {"大理石板", "云浮", "600x600", "件", "C3", "合格品", "石材"},   {"马可抛光", "佛山", "600x600", "片", "A06", "优等品", "抛光砖"},
        {"仿古砖", "佛山", "300x300", "箱", "D1", "一等品", "瓷砖"},     {"花岗岩", "云浮", "1200x600", "件", "E7", "合格品", "石材"},
    };
    for (const G& g : goods) {
        GoodsSpec s;
        s.company = QString::fromUtf8(g.company);
        s.spec = QString::fromUtf8(g.spec);
        s.cc = QString::fromUtf8(g.cc);
        s.unit = QString::fromUtf8(g.unit);
        s.jj = QString::fromUtf8(g.jj);
        s.color = QString::fromUtf8(g.color);
        const int id = AddGoods(db, s);
        db.exec(QStringLiteral("update t_goods_info set class=:c where goodsid=:g"),
                {{QStringLiteral(":c"), QString::fromUtf8(g.cls)}, {QStringLiteral(":g"), id}});
    }
    AddWarehouse(db, kStoreA);
    AddWarehouse(db, kStoreB);
    AddPartner(db, kSupplierA, QStringLiteral("厂家"));
    AddPartner(db, kSupplierB, QStringLiteral("供货商"));
    AddPartner(db, kCustomerA, QStringLiteral("经销商"));
    AddPartner(db, kCustomerB, QStringLiteral("装饰公司"));
    for (const QString& h : kHandlers)
        AddEmployee(db, h);
    AddAccount(db, QStringLiteral("工商银行"), 5000);
    db.execScript(QStringLiteral("insert into t_member_dj(hydj,djzk,zkqy) values('金卡',95,1);"
                                 "insert into t_member(memberid,card,member,hydj,jf,dzqb) values(1,'8001','陈会员','金卡',0,0),"
                                 "(2,'8002','林会员','金卡',0,0)"));
}

posting::DocumentEntry Entry(const QString& partner, int turn, const QDate& day, double total, const QString& warehouse)
{
    posting::DocumentEntry e;
    e.partner = partner;
    e.handler = kHandlers[turn % kHandlers.size()];
    e.warehouse = warehouse;
    e.date = day;
    e.remark = QStringLiteral("第%1单").arg(turn);
    // Nothing, part, or all of it settled.
    e.settled = QString::number(turn % 3 == 0 ? 0.0 : turn % 3 == 1 ? std::floor(total * 40) / 100 : total, 'f', 2);
    e.account = turn % 2 ? QStringLiteral("工商银行") : QString();
    return e;
}

void Sell(Db& db, int turn, const QDate& day, const QVector<std::tuple<int, double, double>>& lines)
{
    for (const auto& [goodsid, quantity, price] : lines) {
        const pos::AddLineResult r = pos::AddPickedLine(db, goodsid, turn % 2 ? kStoreA : kStoreB, FloatToStr(price),
                                                        FloatToStr(quantity), false);
        ASSERT_EQ(r.status, pos::AddLineResult::Added) << r.message.toStdString();
    }
    pos::RetailSaleEntry e;
    e.card = turn % 3 == 1 ? QStringLiteral("8001") : turn % 3 == 2 ? QStringLiteral("8002") : QString();
    e.salesperson = turn % 4 == 0 ? QString() : kHandlers[turn % kHandlers.size()];
    e.businessDate = day;
    pos::Tender& t = e.tender;
    t.total = Cents(pos::ReadCartTotals(db).amount) / 100.0;
    t.discount = turn % 2 ? 100 : 95;
    t.due = pos::AmountDue(t.total, t.discount);
    t.bankCard = turn % 3 == 0 ? std::floor(t.due / 2) : 0;
    t.cash = std::ceil(t.due - t.bankCard);
    t.change = StrToFloat(pos::ChangeText(t.cash, t.bankCard, 0, 0, t.due));
    ASSERT_FALSE(pos::CheckTender(db, t, e.card).has_value());
    ASSERT_GT(pos::PostRetailSale(db, e).bseqid, 0);
}

// The same documents, in the same order, whatever the engine: on each day purchases (and now
// and then a return and a price adjustment), sales and their returns, the till's sales with
// and without a member and a return, and the stock's own movements.
void PostDocuments(Db& db, QDateTime& clock)
{
    using posting::WorkTable;
    int turn = 0;
    for (const QDate& day : kDays) {
        clock = QDateTime(day, QTime(9, 0).addSecs(60 * turn));
        const int g = turn % 6 + 1, h = (turn + 2) % 6 + 1, k = (turn + 4) % 6 + 1;
        const double p = 10 + turn * 1.37;
        AddLine(db, WorkTable::BuyRk, g, 40 + turn, p, kStoreA);
        AddLine(db, WorkTable::BuyRk, h, 30, p * 1.5, kStoreB);
        AddLine(db, WorkTable::BuyRk, k, 25.5, p / 3, turn % 2 ? kStoreA : kStoreB);
        ASSERT_GT(documents::PostPurchaseReceipt(db, Entry(turn % 2 ? kSupplierA : kSupplierB, turn, day,
                                                           (40 + turn) * p + 30 * p * 1.5 + 25.5 * p / 3, kStoreA)),
                  0);
        if (turn % 3 == 2) {
            AddLine(db, WorkTable::BuyTh, g, 3, p, kStoreA);
            ASSERT_GT(documents::PostPurchaseReturn(db, Entry(kSupplierB, turn, day, 3 * p, kStoreA)), 0);
        }
        if (turn % 4 == 1) {
            ASSERT_FALSE(documents::AddAdjustmentLine(
                db, {QString::number(g), kStoreA, QStringLiteral("5"), turn % 8 == 1 ? QStringLiteral("0.75") : QStringLiteral("-0.4")}));
            posting::DocumentEntry e = Entry(kSupplierA, turn, day, 0, QString());
            e.settled = QStringLiteral("0");
            ASSERT_GT(documents::PostPriceAdjustment(db, e), 0);
        }
        AddLine(db, WorkTable::SaleCk, g, 6, p * 1.8, kStoreA);
        AddLine(db, WorkTable::SaleCk, h, 4.5, p * 2.1, kStoreB);
        ASSERT_GT(documents::PostSalesDelivery(db, Entry(turn % 2 ? kCustomerA : kCustomerB, turn, day, 6 * p * 1.8 + 4.5 * p * 2.1,
                                                         kStoreA)),
                  0);
        if (turn % 3 == 1) {
            AddLine(db, WorkTable::SaleTh, h, 1.5, p * 2.1, kStoreB);
            ASSERT_GT(documents::PostSalesReturn(db, Entry(kCustomerA, turn, day, 1.5 * p * 2.1, kStoreB)), 0);
        }
        clock = clock.addSecs(10);
        Sell(db, turn, day, {{g, 2, p * 2.2}, {k, 1.5, p * 1.3}});
        if (turn % 2 == 0) {
            clock = clock.addSecs(10);
            Sell(db, turn + 1, day, {{h, 1, p * 2}});
        }
        if (turn % 5 == 3) {
            ASSERT_EQ(pos::AddReturnLine(db, g, kStoreA, FloatToStr(p * 2.2), QStringLiteral("1")).status,
                      pos::ReturnLineResult::Added);
            pos::RetailReturnEntry r;
            r.warehouse = kStoreA;
            r.card = turn % 2 ? QStringLiteral("8001") : QString();
            r.businessDate = day;
            ASSERT_GT(pos::PostRetailReturn(db, r).bseqid, 0);
        }
        if (turn % 4 == 2) {
            AddLine(db, WorkTable::CheckCk, g, 38, 0, kStoreA);
            ASSERT_GT(stock::PostStockCount(db, {kStoreA, kHandlers[0], day, QStringLiteral("盘点"), stock::CostRule::AverageCost}), 0);
            AddLine(db, WorkTable::CheckRk, k, 2, 0, kStoreB);
            ASSERT_GT(stock::PostStockSurplus(db, {kStoreB, kHandlers[1], day, QString(), stock::CostRule::LatestPurchase}), 0);
        }
        if (turn % 3 == 0) {
            // The till's cash handed over at the end of the day, and a note for the next.
            clock = QDateTime(day, QTime(20, 0));
            pos::HandOverCashBox(db, {pos::ReadCashBox(db), turn % 2 ? 50.0 : 0.0, 0, QStringLiteral("交班")});
            admin::AddScheduleNote(db, QDateTime(day.addDays(1), QTime(9, 30)), QStringLiteral("盘点第%1次").arg(turn), false);
        }
        if (turn % 4 == 3) {
            AddLine(db, WorkTable::StoreYd, h, 5, 0, kStoreB);
            ASSERT_GT(stock::PostTransfer(db, {kStoreB, kStoreA, kHandlers[2], day}).moveOut, 0);
            AddLine(db, WorkTable::YdRk, k, 7, p, kStoreA);
            ASSERT_GT(stock::PostOtherStockIn(db, Entry(kSupplierA, turn, day, 7 * p, kStoreA)), 0);
            AddLine(db, WorkTable::YdCk, g, 2, p, kStoreA);
            ASSERT_GT(stock::PostOtherStockOut(db, Entry(kCustomerB, turn, day, 2 * p, kStoreA)), 0);
        }
        ++turn;
    }
    // A goods that was traded and then deleted: the summaries name it no more.
    db.exec(QStringLiteral("delete from t_goods_info where goodsid=6"));
}

// One query of a summary: its title for the messages and its request.
struct Case {
    const ReportDef* def;
    QString what;
    ReportRequest request;
};

QVector<Case> Cases(const Period& p)
{
    QVector<Case> out;
    auto request = [&p](Trigger t) {
        ReportRequest r;
        r.trigger = t;
        r.period = p;
        return r;
    };
    for (const ReportDef* d : AllReports())
        if (d->kind == ReportKind::Summary)
            out.push_back({d, d->screen, request(Trigger::Query)});
    // Each grouping of the category summaries.
    for (const ReportDef* d : {&SaleLsClassDef(), &SaleClassDef()}) {
        for (int g = 1; g < CategoryGroupings().size(); ++g) {
            ReportRequest r = request(Trigger::Query);
            r.extra.insert(CategoryGroupKey(), g);
            out.push_back({d, d->screen + QStringLiteral(" ") + CategoryGroupings()[g].column, r});
        }
    }
    // A class of the partner tree and everything below it.
    const std::pair<const ReportDef*, QString> classes[] = {{&CompanyGzDef(), QStringLiteral("厂家")},
                                                            {&CompanyXsDef(), QStringLiteral("经销商")}};
    for (const auto& [d, cls] : classes) {
        ReportRequest r = request(Trigger::ClassClick);
        r.className = cls;
        out.push_back({d, d->screen + QStringLiteral(" ") + cls, r});
    }
    return out;
}

struct Rows {
    QStringList fields;
    QVector<QVector<QVariant>> rows;
};

Rows Read(Db& db, const ReportStatement& st)
{
    Rows out;
    Query q(db, st.sql);
    q.bind(st.params).exec();
    for (const QString& f : q.fieldNames())
        out.fields << f.toLower();  // a server names unquoted columns in lower case
    while (q.next()) {
        QVector<QVariant> r;
        for (int c = 0; c < out.fields.size(); ++c)
            r << q.value(c);
        out.rows << r;
    }
    return out;
}

bool IsNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Where two cells differ, in words; empty when they agree: numbers to a millionth, text
// exactly, null only with null.
QString Difference(const QVariant& a, const QVariant& b)
{
    const auto shown = [](const QVariant& v) {
        return v.isNull() ? QStringLiteral("null") : QStringLiteral("%1 (%2)").arg(v.toString(), QLatin1String(v.typeName()));
    };
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? QString() : shown(a) + QStringLiteral(" / ") + shown(b);
    if (IsNumber(a) && IsNumber(b))
        return std::fabs(a.toDouble() - b.toDouble()) <= 1e-6 ? QString() : shown(a) + QStringLiteral(" / ") + shown(b);
    if (IsNumber(a) != IsNumber(b) || a.toString() != b.toString())
        return shown(a) + QStringLiteral(" / ") + shown(b);
    return QString();
}

// A statement whose rows come in an order of its own ends in an ORDER BY outside every
// parenthesis; the others are compared as sets.
bool Ordered(const QString& sql)
{
    const QString s = sql.toLower();
    return s.lastIndexOf(QStringLiteral("order by")) > s.lastIndexOf(u')');
}

QString Key(const QVector<QVariant>& row)
{
    QStringList cells;
    for (const QVariant& v : row)
        cells << (v.isNull() ? QStringLiteral("-") : IsNumber(v) ? QString::number(v.toDouble(), 'f', 4) : v.toString());
    return cells.join(u'|');
}

class BothEnginesTest : public FileAndServerTest {};

}  // namespace

TEST_F(BothEnginesTest, EverySummaryOnEveryPeriodGivesTheSameRows)
{
    QDateTime clock;
    ScopedHook hook(&SetClock, ClockHook([&clock] { return clock; }));
    for (Db* db : {&m_file, &m_pg}) {
        SeedShop(*db);
        PostDocuments(*db, clock);
        ASSERT_FALSE(HasFatalFailure()) << (db == &m_pg ? "on the server" : "on the file");
    }
    ASSERT_EQ(m_file.scalar(QStringLiteral("select count(*) from t_bill_detail")).toInt(),
              m_pg.scalar(QStringLiteral("select count(*) from t_bill_detail")).toInt());

    QMap<QString, int> withRows;  // per summary, the periods that gave rows
    for (int preset = 0; preset < PresetCount; ++preset) {
        const Period p = ApplyPeriodPreset(preset, kToday, kCustom);
        for (const Case& c : Cases(p)) {
            SCOPED_TRACE((c.what + QStringLiteral(" ") + PeriodPresetNames()[preset]).toStdString());
            const ReportStatement st = c.def->statement(c.request);
            ASSERT_TRUE(st.run);
            Rows file = Read(m_file, st), pg = Read(m_pg, st);
            ASSERT_EQ(pg.fields, file.fields);
            ASSERT_EQ(pg.rows.size(), file.rows.size());
            withRows[c.what] += file.rows.isEmpty() ? 0 : 1;
            if (!Ordered(st.sql)) {
                const auto byKey = [](const QVector<QVariant>& a, const QVector<QVariant>& b) { return Key(a) < Key(b); };
                std::sort(file.rows.begin(), file.rows.end(), byKey);
                std::sort(pg.rows.begin(), pg.rows.end(), byKey);
            }
            for (int r = 0; r < file.rows.size(); ++r)
                for (int f = 0; f < file.fields.size(); ++f) {
                    const QString d = Difference(file.rows[r][f], pg.rows[r][f]);
                    EXPECT_TRUE(d.isEmpty()) << "row " << r << " " << file.fields[f].toStdString() << ": " << d.toStdString();
                }
        }
    }
    // Each summary had something to compare.
    for (auto it = withRows.cbegin(); it != withRows.cend(); ++it)
        EXPECT_GT(it.value(), 0) << it.key().toStdString();
}

namespace {

using PageRows = QVector<QVector<QVariant>>;

// The IDs of rows whose first column is ID.
QVector<qint64> LineIds(const PageRows& rows)
{
    QVector<qint64> ids;
    for (const QVector<QVariant>& r : rows)
        ids << r.value(0).toLongLong();
    return ids;
}

// A list of count rows read as the window reads it, a page of n at a time: by place from the
// start, by place from the end, and on from the first page by each page's last row. The three
// must agree; the first is returned, and ok says whether they did.
struct ReadThrough {
    QVector<qint64> ids;
    bool agree = false;
};

ReadThrough ReadPagesOf(int count, int n, const QVector<int>& keyColumns,
                        const std::function<PageRows(int first, int n)>& at,
                        const std::function<PageRows(const QVariantList& anchor, bool backward, int n)>& from)
{
    const auto anchor = [&](const QVector<QVariant>& row) {
        QVariantList a;
        for (int c : keyColumns)
            a << row.value(c);
        return a;
    };
    ReadThrough out;
    for (int first = 0; first < count; first += n)
        out.ids += LineIds(at(first, n));
    QVector<qint64> fromEnd;
    for (int last = count; last > 0; last -= n)
        fromEnd = LineIds(at(std::max(0, last - n), last - std::max(0, last - n))) + fromEnd;
    QVector<qint64> onward, backward;
    PageRows page = at(0, n);
    for (int guard = 0; !page.isEmpty() && guard <= count; ++guard) {
        onward += LineIds(page);
        page = from(anchor(page.last()), false, n);
    }
    page = at(std::max(0, count - n), std::min(n, count));
    for (int guard = 0; !page.isEmpty() && guard <= count; ++guard) {
        backward = LineIds(page) + backward;
        PageRows before = from(anchor(page.first()), true, n);
        std::reverse(before.begin(), before.end());
        page = before;
    }
    out.agree = out.ids.size() == count && fromEnd == out.ids && onward == out.ids && backward == out.ids;
    return out;
}

QVector<int> KeyColumnsOf(const QStringList& fields, const QStringList& orderFields)
{
    QVector<int> keys;
    for (const QString& f : orderFields) {
        int at = -1;
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].compare(f, Qt::CaseInsensitive) == 0)
                at = i;
        keys << at;
    }
    return keys;
}

// One paged list's count, sums and every page of it in each order, on one engine.
struct PagedList {
    int rows = 0;
    QMap<QString, double> sums;           // "total", "amount"; per group "<kind>:total" ...
    QMap<QString, QVector<qint64>> ids;   // by order (and group)
    QStringList disagreeing;              // orders whose pages disagreed with each other
};

const QVector<std::pair<QString, PageOrder>>& Orders()
{
    static const QVector<std::pair<QString, PageOrder>> orders = {
        {QStringLiteral("own"), {}},
        {QStringLiteral("amount up"), {QStringLiteral("amount"), false}},
        {QStringLiteral("amount down"), {QStringLiteral("amount"), true}},
        {QStringLiteral("name up"), {QStringLiteral("company"), false}},
        {QStringLiteral("time down"), {QStringLiteral("fsrq"), true}},
    };
    return orders;
}

PagedList ReadPaged(Db& db, const ReportDef& def, const ReportStatement& given)
{
    const ReportStatement& st = Settled(db, given);
    PagedList out;
    constexpr int kPage = 7;
    if (def.grouping.field.isEmpty()) {
        const PagedStatement p = Paged(def, st);
        const PagedTotals t = ReadTotals(db, p);
        out.rows = t.rows;
        for (const QString& f : p.sumFields)
            out.sums[f] = t.sums.value(f).toDouble();
        QStringList fields;
        ReadPage(db, p, {}, 0, 0, t.rows, &fields);
        for (const auto& [name, order] : Orders()) {
            const ReadThrough r = ReadPagesOf(
                t.rows, kPage, KeyColumnsOf(fields, OrderFields(p, order)),
                [&](int first, int n) { return ReadPage(db, p, order, first, n, t.rows); },
                [&](const QVariantList& a, bool back, int n) { return ReadPageFrom(db, p, order, a, back, n); });
            out.ids[name] = r.ids;
            if (!r.agree)
                out.disagreeing << name;
        }
        return out;
    }
    const GroupedPagedStatement g = GroupedPaged(def, st);
    QStringList fields;
    ReadGroupPage(db, g, QVariant(), {}, 0, 0, 0, &fields);
    for (const PagedGroup& group : ReadGroups(db, g)) {
        const QString kind = group.value.isNull() ? QStringLiteral("(none)") : group.value.toString();
        out.rows += group.rows;
        out.sums[kind + QStringLiteral(":rows")] = group.rows;
        for (auto it = group.sums.cbegin(); it != group.sums.cend(); ++it)
            out.sums[kind + u':' + it.key().toLower()] = it.value().toDouble();
        for (const auto& [name, order] : Orders()) {
            const ReadThrough r = ReadPagesOf(
                group.rows, kPage, KeyColumnsOf(fields, OrderFields(g.paged, order)),
                [&](int first, int n) { return ReadGroupPage(db, g, group.value, order, first, n, group.rows); },
                [&](const QVariantList& a, bool back, int n) {
                    return ReadGroupPageFrom(db, g, group.value, order, a, back, n);
                });
            out.ids[kind + u' ' + name] = r.ids;
            if (!r.agree)
                out.disagreeing << kind + u' ' + name;
        }
    }
    return out;
}

int SearchKeyOf(const ReportDef& def, const char* caption)
{
    for (int i = 0; i < def.searchKeys.size(); ++i)
        if (def.searchKeys[i].caption == QString::fromUtf8(caption))
            return i;
    return -1;
}

int KindBoxOf(const char* ywlx)
{
    for (int i = 0; i < KindBoxes().size(); ++i)
        if (KindBoxes()[i].ywlx == QString::fromUtf8(ywlx))
            return i;
    return -1;
}

}  // namespace

// 单据明细 and 商品跟踪 read their lines a page at a time: on the file and on a server every
// list has the same count and sums and gives the same lines in the same order, in its own
// order and sorted, read from either end or on from a page, across pages of equal days,
// equal amounts and lines without an amount, a kind or a day.
TEST_F(BothEnginesTest, EveryPagedListReadsTheSameLinesInTheSameOrder)
{
    QDateTime clock;
    ScopedHook hook(&SetClock, ClockHook([&clock] { return clock; }));
    // Lines the postings never write: no amount (twice on one day, beside equal amounts), no
    // kind, no day; and one of a goods code no goods has. Goods 5 has no pinyin code.
    const QString pinyin = QStringLiteral("update t_goods_info set pym='p' || goodsid where goodsid<>5");
    const QString odd = QStringLiteral(
        "insert into t_bill_detail(bseqid,ywlx,goodsid,price,total,amount,store,fsrq) values"
        "(9001,'零售出库',1,2,3,null,'一号仓','2025-03-06 00:00:00'),"
        "(9001,'零售出库',2,2,3,null,'一号仓','2025-03-06 00:00:00'),"
        "(9002,'零售出库',3,2,3,6,'一号仓','2025-03-06 00:00:00'),"
        "(9002,'零售出库',4,2,3,6,'一号仓','2025-03-06 00:00:00'),"
        "(9003,null,1,1,1,1,'一号仓','2025-03-10 00:00:00'),"
        "(9004,'零售出库',2,1,1,1,'一号仓',null),"
        "(9005,'购进入库',777,1,2,2,'二号仓','2025-03-11 00:00:00')");
    for (Db* db : {&m_file, &m_pg}) {
        SeedShop(*db);
        PostDocuments(*db, clock);
        ASSERT_FALSE(HasFatalFailure()) << (db == &m_pg ? "on the server" : "on the file");
        db->execScript(pinyin);
        db->execScript(odd);
    }
    ASSERT_EQ(m_file.scalar(QStringLiteral("select max(ID) from t_bill_detail")).toInt(),
              m_pg.scalar(QStringLiteral("select max(ID) from t_bill_detail")).toInt());

    const ReportDef& lines = BillDetailDef();
    const ReportDef& tracking = KcfbDef();
    const auto open = [](int mode, const QVariant& key, const Period& p) {
        ReportRequest r;
        r.trigger = Trigger::Open;
        r.open.mode = mode;
        r.open.key = key;
        r.period = p;
        return r;
    };
    const auto query = [](const ReportDef& def, const char* key, MatchMode m, const char* text, const QVariantList& kinds,
                          const Period& p) {
        ReportRequest r;
        r.trigger = Trigger::Query;
        r.period = p;
        r.search = {SearchKeyOf(def, key), m, QString::fromUtf8(text)};
        r.extra.insert(KindsExtra(), kinds);
        return r;
    };
    const Period march = WholeDays(QDate(2025, 3, 1), QDate(2025, 3, 31));
    const Period twoYears = WholeDays(QDate(2023, 11, 15), QDate(2025, 3, 12));
    const auto F = MatchMode::Fuzzy;
    const struct {
        const char* what;
        const ReportDef* def;
        ReportRequest request;
    } cases[] = {
        {"单据明细 of today", &lines, open(int(BillDetailMode::Menu), {}, WholeDays(QDate(2025, 3, 6), QDate(2025, 3, 6)))},
        {"单据明细 of a document", &lines, open(int(BillDetailMode::FromRegister), 9001, march)},
        {"单据明细, nothing typed", &lines, query(lines, "按[拼音码]", F, "", {}, twoYears)},
        {"单据明细, a goods code", &lines, query(lines, "按[代号]", F, "", {}, march)},
        {"单据明细, a warehouse", &lines, query(lines, "按[仓库]", F, "一号", {}, twoYears)},
        {"单据明细, a brand", &lines, query(lines, "按[品牌品名]", F, "马可", {}, twoYears)},
        {"商品跟踪 of every line", &tracking, open(int(GoodsTrackingMode::Menu), {}, march)},
        {"商品跟踪 of a goods", &tracking, open(int(GoodsTrackingMode::StockList), 2, march)},
        {"商品跟踪 of a customer", &tracking, open(int(GoodsTrackingMode::CustomerSales), 3, twoYears)},
        {"商品跟踪 of one kind", &tracking, query(tracking, "按[拼音码]", F, "", {KindBoxOf("零售出库")}, twoYears)},
        {"商品跟踪 of two kinds, a month", &tracking,
         query(tracking, "按[代号]", F, "", {KindBoxOf("零售出库"), KindBoxOf("购进入库")}, march)},
        {"商品跟踪, a partner", &tracking, query(tracking, "按[往来单位]", F, "", {}, twoYears)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReportStatement st = c.def->statement(c.request);
        ASSERT_TRUE(st.run);
        const PagedList file = ReadPaged(m_file, *c.def, st);
        const PagedList pg = ReadPaged(m_pg, *c.def, st);
        EXPECT_GT(file.rows, 1);
        EXPECT_EQ(pg.rows, file.rows);
        EXPECT_TRUE(file.disagreeing.isEmpty()) << file.disagreeing.join(u',').toStdString();
        EXPECT_TRUE(pg.disagreeing.isEmpty()) << pg.disagreeing.join(u',').toStdString();
        ASSERT_EQ(pg.sums.keys(), file.sums.keys());
        for (auto it = file.sums.cbegin(); it != file.sums.cend(); ++it)
            EXPECT_NEAR(pg.sums.value(it.key()), it.value(), 1e-6) << it.key().toStdString();
        ASSERT_EQ(pg.ids.keys(), file.ids.keys());
        for (auto it = file.ids.cbegin(); it != file.ids.cend(); ++it)
            EXPECT_EQ(pg.ids.value(it.key()), it.value()) << it.key().toStdString();
    }
}
