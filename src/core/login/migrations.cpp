#include "core/login/migrations.h"

#include "core/data/enginesql.h"

#include "core/data/failurelog.h"
#include "core/data/upkeep.h"
#include "core/documents/stored_repairs.h"
#include "core/finance/partner_totals.h"
#include "core/finance/wholecents.h"
#include "core/login/kepttotals.h"
#include "core/login/upgrade.h"
#include "core/pos/cashbox.h"
#include "core/posting/money.h"
#include "core/shell/oplog.h"
#include "core/stock/stockgrain.h"
#include "core/stock/stockrebuild.h"
#include "core/util/numbers.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace syt {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The login makes the table on a file that lacks it; a step run without a login (a test, a
// tool) makes it too.
void ensureTable(Db& db)
{
    if (!db.hasTable(QStringLiteral("t_migration")))
        db.exec(QStringLiteral("create table t_migration(name varchar(100) primary key, applied varchar(19))"));
}

bool recorded(Db& db, const QString& name)
{
    return db.scalar(QStringLiteral("select 1 from t_migration where name=:n"), {{QStringLiteral(":n"), name}}).isValid();
}

// The cart and return lines of a file written before each till kept its own go to this one.
MigrationNote tillLines(Db& db)
{
    int unowned = 0;
    for (const QString& table : {QStringLiteral("t_sale"), QStringLiteral("t_sale_ls_th")}) {
        if (!db.hasTable(table))
            continue;
        const QString where = db.hasColumn(table, QStringLiteral("workstation")) ? QStringLiteral(" where workstation is null") : QString();
        unowned += db.scalar(QStringLiteral("select count(*) from %1%2").arg(table, where)).toInt();
    }
    EnsureWorkstationColumns(db);
    return unowned == 0 ? QString() : QStringLiteral("收银台以前的%1行购物车和退货行已归入本机").arg(unowned);
}

MigrationNote storedFigures(Db& db)
{
    return documents::RepairStoredFigures(db) ? QStringLiteral("以前版本存错的期初单据结算数和毛利率已修正") : QString();
}

MigrationSlice keptTotals(Db& db)
{
    const KeptTotalsStep s = KeptTotalsSlice(db);
    return {s.finished, s.percent, s.note};
}

int g_partnerSliceRows = 10000;
int g_wholeCentsSliceRows = 5000;

// The partners' totals from their documents, a run of partners a slice (PartnerRuns, cut
// before the first slice). A partner too big for one slice under the lock is read in a
// consistent view before its slice, outside the lock, and its slice writes from that view.
// The place reached is kept in memory: a login that stops halfway starts over next time,
// which comes to the same totals.
struct PartnerRecount {
    QVector<finance::PartnerRun> runs;
    qsizetype next = -1;
    int changed = 0;
    finance::PartnerSnapshot big;

    void unlocked(Db& db)
    {
        if (next < 0) {
            runs = finance::PartnerRuns(db, g_partnerSliceRows);
            next = 0;
            changed = 0;
        }
        big = {};
        if (next < runs.size() && runs[next].big != 0)
            big = finance::TakePartnerSnapshot(db, runs[next].big);
    }
    // True once every run is counted; the next call starts over.
    bool slice(Db& db)
    {
        if (next < runs.size()) {
            const finance::PartnerRun& run = runs[next];
            if (run.big == 0) {
                changed += finance::RecomputePartnerTotals(db, run.first, run.last);
            } else {
                // Partners made since the runs were cut share the big one's run.
                changed += finance::RecomputePartnerTotals(db, run.first, run.big - 1);
                changed += finance::ApplyPartnerSnapshot(db, big) ? 1 : 0;
                changed += finance::RecomputePartnerTotals(db, run.big + 1, run.last);
            }
            ++next;
        }
        if (next < runs.size())
            return false;
        next = -1;
        return true;
    }
    int percent() const { return runs.isEmpty() ? 100 : int(100 * next / runs.size()); }
    QString note() const
    {
        return changed == 0 ? QString() : QStringLiteral("往来单位余额按单据重算：%1个单位有变动").arg(changed);
    }
};

Migration partnerTotals()
{
    auto p = std::make_shared<PartnerRecount>();
    Migration m{migration::kPartnerTotals, {}, QStringLiteral("按单据重算往来余额")};
    m.unlocked = [p](Db& db) { p->unlocked(db); };
    m.slice = [p](Db& db) -> MigrationSlice {
        if (!p->slice(db))
            return {false, p->percent(), {}};
        return {true, 100, p->note()};
    };
    return m;
}

// The documents with partner money in whole cents (core/finance/wholecents.h), a few
// thousand headers a slice in the order of their number, then the partners' totals counted
// from them as partnerTotals counts them. The percent gives each part its share of the time:
// about half each on a file; on a server each slice of headers costs a round of statements
// whatever its rows, so the headers take nine tenths of the step.
Migration wholeCents()
{
    struct Progress {
        bool begun = false;
        qint64 after = 0;
        qint64 last = 0;  // the highest number when the step began, for the percent
        int rows = 0;     // headers a slice: fewer where a slice held the lock long (a busy server)
        int changed = 0;
        bool partners = false;
        PartnerRecount recount;
    };
    auto p = std::make_shared<Progress>();
    Migration m{migration::kMoneyInWholeCents, {}, QStringLiteral("往来金额按分核对")};
    m.unlocked = [p](Db& db) {
        if (p->partners)
            p->recount.unlocked(db);
    };
    m.slice = [p](Db& db) -> MigrationSlice {
        const int headersShare = StatementsCostARoundTrip(db) ? 90 : 50;
        if (!p->begun) {
            *p = Progress{};
            p->begun = true;
            p->after = std::numeric_limits<qint64>::min();
            p->last = db.scalar(QStringLiteral("select coalesce(max(bseqid),0) from t_bill_header")).toLongLong();
            p->rows = std::min(1000, g_wholeCentsSliceRows);  // the first slice's cost is not known yet
        }
        if (!p->partners) {
            QElapsedTimer held;
            held.start();
            if (const std::optional<qint64> end = finance::WholeCentsSliceEnd(db, p->after, p->rows)) {
                p->changed += finance::BringToWholeCents(db, p->after, *end);
                p->after = *end;
                // A till waits for the lock behind each slice: well under a second each. A
                // slice has a cost of its own besides its rows, so they stay a thousand or more
                // and grow to the full count where slices are quick.
                const qint64 ms = held.elapsed();
                if (ms > 400)
                    p->rows = std::max(p->rows / 2, std::min(1000, g_wholeCentsSliceRows));
                else if (ms < 150)
                    p->rows = std::min(p->rows * 2, g_wholeCentsSliceRows);
                return {false, p->last > 0 ? int(headersShare * std::min(p->after, p->last) / p->last) : 0, {}};
            }
            p->partners = true;
            // The runs are cut outside the lock, before the next slice.
            return {false, headersShare, {}};
        }
        if (!p->recount.slice(db))
            return {false, headersShare + p->recount.percent() * (100 - headersShare) / 100, {}};
        const QString partners = p->recount.note();
        const int changed = p->changed;
        p->begun = false;
        QStringList notes;
        if (changed > 0)
            notes << QStringLiteral("%1张往来单据的金额按分核对，结算和未结算的零头已归整").arg(changed);
        if (!partners.isEmpty())
            notes << partners;
        return {true, 100, notes.join(QStringLiteral("；"))};
    };
    return m;
}

MigrationNote stockGrain(Db& db)
{
    const int n = stock::RoundStockQuantities(db);
    return n == 0 ? QString() : QStringLiteral("库存数量取整到六位小数：%1行有变动").arg(n);
}

// Handovers of earlier builds booked no cash-book row and moved no account.
MigrationNote tillTakings(Db& db)
{
    struct Handover {
        QString time;
        double cash;
        double discount;
        int userid;
        QString note;
    };
    QVector<Handover> waiting;
    {
        Query q(db, QStringLiteral("select fsrq, coalesce(amountsy,0) as sy, coalesce(yhje,0) as yh, coalesce(userid,0) as u, "
                                   "coalesce(bz,'') as bz from t_qxjb q where shown(coalesce(amountsy,0), 2) <> 0 "
                                   "and not exists(select 1 from t_sz_detail s where s.szxm=:item and s.kprq=q.fsrq) "
                                   "order by fsrq, ID"));
        q.bind(QStringLiteral(":item"), pos::TillTakingsItem()).exec();
        while (q.next())
            waiting.append({q.str(QStringLiteral("fsrq")), q.dbl(QStringLiteral("sy")), q.dbl(QStringLiteral("yh")),
                            q.toInt(QStringLiteral("u")), q.str(QStringLiteral("bz"))});
    }
    Money sum;
    for (const Handover& h : waiting) {
        pos::BookTillTakings(db, pos::TillTakings{h.time, h.cash, h.discount, h.userid, h.note});
        sum += Money::Shown(h.cash);  // as booked
    }
    if (waiting.isEmpty())
        return {};
    return QStringLiteral("以前的%1次钱箱结款已记入现金账户，合计%2元").arg(waiting.size()).arg(FormatFloat(QStringLiteral("0.00"), sum.value()));
}

// The accounts' figures an earlier release summed as doubles, in whole cents.
MigrationNote accountsInWholeCents(Db& db)
{
    const int n = posting::AccountsToWholeCents(db);
    return MigrationNote(n == 0 ? QString() : QStringLiteral("账户的金额按分核对：%1个账户有变动").arg(n), n, false);
}

// A goods row that does not hold the sums of its warehouse rows, or a cost of the earlier
// rule; the rebuild writes its own t_log line, as it always did.
std::function<MigrationNote(Db&)> goodsStock(int userid, const QDateTime& now)
{
    return [userid, now](Db& db) {
        const int n = stock::RebuildGoodsStock(db, userid, now);
        return MigrationNote(n == 0 ? QString() : stock::StockRebuildNotice(n), n, true);
    };
}

// The member summary's covering index; a second or two on a million lines, said nothing of.
MigrationNote memberFiguresIndex(Db& db)
{
    EnsureMemberFiguresIndex(db);
    return {};
}

MigrationNote billSumsKindsPlain(Db& db)
{
    EnsureBillSumsKindsPlain(db);
    return {};
}

// What these steps did comes with every login now, on a database of any build: the page
// indexes (EnsurePageIndexes, core/data/schemaobjects.h) and a kept table counted by other
// rules than this build's (RunKeptCounts); the open bills of no cent with the money in whole
// cents (wholeCents). The steps keep their names and places.
MigrationNote doneAtLogin(Db&)
{
    return {};
}

// A kept table's step of slices whose place reached is kept in memory (Progress).
template <class Progress>
Migration keptSlices(const QString& name, const QString& title, KeptTotalsStep (*slice)(Db&, Progress&))
{
    auto p = std::make_shared<Progress>();
    Migration m{name, {}, title};
    m.slice = [p, slice](Db& db) -> MigrationSlice {
        const KeptTotalsStep s = slice(db, *p);
        return {s.finished, s.percent, s.note};
    };
    return m;
}

QString keptCountTitle()
{
    return QStringLiteral("按本版规则重算汇总数据");
}

// A step that failed: rolled back, into the error log and t_log; tried again at the next login.
bool logStepFailure(Db& db, const QString& name, const std::exception& e, int userid, const QDateTime& now)
{
    return LogMaintenanceFailure(db, QStringLiteral("数据维护(%1)失败").arg(name), e, userid, now);
}

// Waits after a slice as long as it took (at most 100 ms): a till that waits for the lock
// tries again every 100 ms at most, and gets in before the next slice.
void yieldAfter(const QElapsedTimer& slice)
{
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(slice.elapsed(), 100)));
}

void tell(const MigrationProgress& progress, const QString& text)
{
    if (progress)
        progress(text);
}

// Runs one slice or the whole of a one-transaction step; true when the step is applied.
bool runOnce(Db& db, const Migration& step, int userid, const QDateTime& now, MigrationRun& out,
             const MigrationProgress& progress)
{
    if (step.unlocked)
        step.unlocked(db);
    Transaction t(db);
    ensureTable(db);
    // Another program may have run it while this one waited for the lock.
    if (recorded(db, step.name))
        return true;
    MigrationNote note;
    if (step.slice) {
        QElapsedTimer timer;
        timer.start();
        const MigrationSlice s = step.slice(db);
        if (!s.finished) {
            t.commit();
            tell(progress, MigrationWaitText(step.title, s.percent));
            yieldAfter(timer);
            return false;
        }
        note = s.note;
    } else {
        note = step.run(db);
    }
    db.exec(QStringLiteral("insert into t_migration(name, applied) values(:n, :t)"),
            {{QStringLiteral(":n"), step.name}, {QStringLiteral(":t"), now.toString(kTimeFormat)}});
    if (!note.text.isEmpty() && !note.logged)
        AppendLog(db, userid, QStringLiteral("[数据维护]") + note.text, now);
    t.commit();
    out.applied << step.name;
    if (!note.text.isEmpty())
        out.notes << note.text;
    if (note.changed != 0)
        out.changed.insert(step.name, note.changed);
    return true;
}

}  // namespace

QVector<Migration> Migrations(int userid, const QDateTime& now)
{
    return {
        {migration::kTillLines, tillLines, QStringLiteral("收银台的购物车")},
        {migration::kStoredFigures, storedFigures, QStringLiteral("修正以前存错的数字")},
        {migration::kKeptTotals, {}, QStringLiteral("建立汇总数据"), keptTotals},
        partnerTotals(),
        {migration::kStockGrain, stockGrain, QStringLiteral("库存数量取整")},
        {migration::kTillTakings, tillTakings, QStringLiteral("钱箱结款记入现金")},
        {migration::kGoodsStock, goodsStock(userid, now), QStringLiteral("按仓库库存核对商品库存")},
        {migration::kMemberFiguresIndex, memberFiguresIndex, QStringLiteral("会员消费汇总的索引")},
        {migration::kBillSumsKindsPlain, billSumsKindsPlain, QStringLiteral("进销汇总的业务类型")},
        {migration::kOpenBillsOfNoCent, doneAtLogin, QStringLiteral("清除0.00的未结票据")},
        {migration::kServerPageIndexes, doneAtLogin, QStringLiteral("明细查询的索引")},
        {migration::kPageKindAmountIndex, doneAtLogin, QStringLiteral("商品跟踪按金额排序的索引")},
        // The partners' statement buckets, a month a slice.
        keptSlices(migration::kLedgerSums, QStringLiteral("建立应收应付汇总"), LedgerSumsSlice),
        // Goods tracking's kinds in whole cents.
        {migration::kKindSumsInCents, doneAtLogin, QStringLiteral("商品跟踪汇总按分重算")},
        wholeCents(),
        {migration::kAccountsInWholeCents, accountsInWholeCents, QStringLiteral("账户余额按分核对")},
    };
}

int SetPartnerTotalsSliceRows(int rows)
{
    return std::exchange(g_partnerSliceRows, std::max(rows, 1));
}

int SetWholeCentsSliceRows(int rows)
{
    return std::exchange(g_wholeCentsSliceRows, std::max(rows, 1));
}

QString MigrationTitle(const QString& name)
{
    if (name == QLatin1String("kept-count"))
        return keptCountTitle();
    for (const Migration& m : Migrations(0, QDateTime()))
        if (m.name == name && !m.title.isEmpty())
            return m.title;
    return name;
}

QString MigrationWaitText(const QString& title, int percent)
{
    const QString what = percent < 0 ? title : QStringLiteral("%1 %2%").arg(title).arg(percent);
    return QStringLiteral("正在整理数据…（%1）").arg(what);
}

bool MigrationApplied(Db& db, const QString& name)
{
    return db.hasTable(QStringLiteral("t_migration")) && recorded(db, name);
}

MigrationRun RunMigrations(Db& db, int userid, const QDateTime& now, const MigrationProgress& progress)
{
    return RunMigrations(db, userid, now, Migrations(userid, now), progress);
}

MigrationRun RunMigrations(Db& db, int userid, const QDateTime& now, const QVector<Migration>& steps,
                           const MigrationProgress& progress)
{
    MigrationRun out;
    for (const Migration& step : steps) {
        try {
            if (MigrationApplied(db, step.name))
                continue;
            tell(progress, MigrationWaitText(step.title.isEmpty() ? step.name : step.title));
            while (!runOnce(db, step, userid, now, out, progress)) {
            }
        } catch (const std::exception& e) {
            out.failed = step.name;
            out.failure = FailureReason(e);
            out.error = std::current_exception();
            out.failureLogged = logStepFailure(db, step.name, e, userid, now);
            break;
        }
    }
    return out;
}

bool LogMaintenanceFailure(Db& db, const QString& what, const std::exception& e, int userid, const QDateTime& when)
{
    const bool logged = LogFailure(what, e);
    try {
        Transaction t(db);
        AppendLog(db, userid, QStringLiteral("[数据维护]") + what + QStringLiteral("：") + FailureReason(e), when);
        t.commit();
    } catch (const std::exception& again) {
        LogFailure(QStringLiteral("数据维护失败未能记入操作日志"), again);
    }
    return logged;
}

MigrationRun RunKeptCounts(Db& db, int userid, const QDateTime& now, const MigrationProgress& progress)
{
    MigrationRun out;
    const QString title = keptCountTitle();
    try {
        const QStringList counted = KeptTablesToCount(db);
        if (counted.isEmpty())
            return out;
        tell(progress, MigrationWaitText(title));
        KeptCountProgress p;
        KeptCountBegin(db, p);
        for (;;) {
            QElapsedTimer timer;
            timer.start();
            Transaction t(db);
            const KeptTotalsStep s = KeptCountSlice(db, p);
            if (s.finished) {
                if (!s.note.isEmpty())
                    AppendLog(db, userid, QStringLiteral("[数据维护]") + s.note, now);
                t.commit();
                if (!s.note.isEmpty())
                    out.notes << s.note;
                // Their rows are all new: planned from here on for what they hold. Outside the
                // write lock, which the tills' postings take meanwhile; the count stands without.
                try {
                    AnalyzeTables(db, counted);
                } catch (const DbError& e) {
                    LogFailure(QStringLiteral("汇总数据的统计信息未能更新"), e);
                }
                return out;
            }
            t.commit();
            tell(progress, MigrationWaitText(title, s.percent));
            yieldAfter(timer);
        }
    } catch (const std::exception& e) {
        out.failed = QStringLiteral("kept-count");
        out.failure = FailureReason(e);
        out.error = std::current_exception();
        out.failureLogged = logStepFailure(db, out.failed, e, userid, now);
    }
    return out;
}

}  // namespace syt
