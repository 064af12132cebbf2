#include "core/login/migrations.h"

#include "core/data/failurelog.h"
#include "core/finance/partner_totals.h"
#include "core/pos/cashbox.h"
#include "core/shell/oplog.h"
#include "core/stock/stockgrain.h"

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

QString partnerTotals(Db& db)
{
    const int n = finance::RecomputePartnerTotals(db);
    return n == 0 ? QString() : QStringLiteral("往来单位余额按单据重算：%1个单位有变动").arg(n);
}

QString stockGrain(Db& db)
{
    const int n = stock::RoundStockQuantities(db);
    return n == 0 ? QString() : QStringLiteral("库存数量取整到六位小数：%1行有变动").arg(n);
}

// Handovers of earlier builds booked no cash-book row and moved no account.
QString tillTakings(Db& db)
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
                                   "coalesce(bz,'') as bz from t_qxjb q where round(coalesce(amountsy,0), 2) <> 0 "
                                   "and not exists(select 1 from t_sz_detail s where s.szxm=:item and s.kprq=q.fsrq) "
                                   "order by fsrq, ID"));
        q.bind(QStringLiteral(":item"), pos::TillTakingsItem()).exec();
        while (q.next())
            waiting.append({q.str(QStringLiteral("fsrq")), q.dbl(QStringLiteral("sy")), q.dbl(QStringLiteral("yh")),
                            q.toInt(QStringLiteral("u")), q.str(QStringLiteral("bz"))});
    }
    double sum = 0;
    for (const Handover& h : waiting) {
        pos::BookTillTakings(db, pos::TillTakings{h.time, h.cash, h.discount, h.userid, h.note});
        sum += h.cash;
    }
    if (waiting.isEmpty())
        return {};
    return QStringLiteral("以前的%1次钱箱结款已记入现金账户，合计%2元").arg(waiting.size()).arg(QString::asprintf("%.2f", sum));
}

}  // namespace

const QVector<Migration>& Migrations()
{
    static const QVector<Migration> steps = {
        {QStringLiteral("partner-totals-from-documents"), partnerTotals},
        {QStringLiteral("stock-quantities-to-grain"), stockGrain},
        {QStringLiteral("till-takings-into-cash-account"), tillTakings},
    };
    return steps;
}

bool MigrationApplied(Db& db, const QString& name)
{
    return db.hasTable(QStringLiteral("t_migration"))
           && db.scalar(QStringLiteral("select 1 from t_migration where name=:n"), {{QStringLiteral(":n"), name}}).isValid();
}

MigrationRun RunMigrations(Db& db, int userid, const QDateTime& now)
{
    return RunMigrations(db, userid, now, Migrations());
}

MigrationRun RunMigrations(Db& db, int userid, const QDateTime& now, const QVector<Migration>& steps)
{
    MigrationRun out;
    for (const Migration& step : steps) {
        if (MigrationApplied(db, step.name))
            continue;
        try {
            Transaction t(db);
            ensureTable(db);
            // Another program may have run it while this one waited for the lock.
            if (db.scalar(QStringLiteral("select 1 from t_migration where name=:n"), {{QStringLiteral(":n"), step.name}}).isValid())
                continue;
            const QString note = step.run(db);
            db.exec(QStringLiteral("insert into t_migration(name, applied) values(:n, :t)"),
                    {{QStringLiteral(":n"), step.name}, {QStringLiteral(":t"), now.toString(kTimeFormat)}});
            if (!note.isEmpty())
                AppendLog(db, userid, QStringLiteral("[数据维护]") + note, now);
            t.commit();
            out.applied << step.name;
            if (!note.isEmpty())
                out.notes << note;
        } catch (const std::exception& e) {
            out.failed = step.name;
            const QString what = QStringLiteral("数据维护(%1)失败").arg(step.name);
            LogFailure(what, e);
            try {
                Transaction t(db);
                AppendLog(db, userid, QStringLiteral("[数据维护]") + what + QStringLiteral("：") + FailureReason(e), now);
                t.commit();
            } catch (const std::exception&) {
                // A file that cannot be written keeps the error log's line only.
            }
            break;
        }
    }
    return out;
}

}  // namespace syt
