#include "core/login/keptcheck.h"

#include "core/data/failurelog.h"
#include "core/data/keptsql.h"
#include "core/data/schemastate.h"
#include "core/data/tabledefinitions.h"
#include "core/login/kepttotals.h"

#include <QRegularExpression>

namespace syt {

namespace {

const QString kRecount = QStringLiteral("syt_kept_recount");

// Whether the table's recorded rules are this build's and no build of it is under way.
bool recordedCurrent(Db& db, const KeptTable& t)
{
    if (!db.hasTable(t.table) || db.isView(t.table))
        return false;
    if (db.hasTable(QStringLiteral("t_kept_totals_build"))
        && db.scalar(QStringLiteral("select 1 from t_kept_totals_build where tbl=:t"), {{QStringLiteral(":t"), t.table}}).isValid())
        return false;
    return SchemaStateValue(db, KeptStateName(t.table)) == KeptRulesDigest(t.table);
}

// The connection's empty copy of the table, keys and all, for the count.
void makeRecount(Db& db, const KeptTable& t)
{
    db.execScript(QStringLiteral("drop table if exists %1").arg(kRecount));
    static const QRegularExpression head(QStringLiteral("^\\s*create\\s+table\\s+\\w+"), QRegularExpression::CaseInsensitiveOption);
    QString create = BuiltTableSql(db, t.table).value(0);
    create.replace(head, QStringLiteral("create temp table ") + kRecount);
    db.execScript(create);
}

// One condition for a kept row and a counted one that stand for each other: their figures.
QString sameFigures(const KeptTable& t)
{
    QStringList same{QStringLiteral("a.n = b.n")};
    for (const QString& f : t.figures)
        same << QStringLiteral("((a.%1 is null and b.%1 is null) or abs(a.%1 - b.%1) < 0.005)").arg(f);
    if (t.prices)
        for (const char* f : {"minprice", "maxprice"})
            same << QStringLiteral("((a.%1 is null and b.%1 is null) or a.%1 = b.%1)").arg(QLatin1String(f));
    return same.join(QStringLiteral(" and "));
}

bool differs(Db& db, const KeptTable& t)
{
    QStringList keys;
    for (const QString& k : t.key)
        keys << QStringLiteral("a.%1 = b.%1").arg(k);
    const QString on = keys.join(QStringLiteral(" and "));
    const QString first = t.key.value(0);
    // A kept row the count lacks or holds otherwise, or a counted one the table lacks.
    return db.scalar(QStringLiteral("select 1 from %1 a left join %2 b on %3 where b.%4 is null or not (%5) limit 1")
                         .arg(t.table, kRecount, on, first, sameFigures(t)))
               .isValid()
           || db.scalar(QStringLiteral("select 1 from %2 b left join %1 a on %3 where a.%4 is null limit 1").arg(t.table, kRecount, on, first))
                  .isValid();
}

}  // namespace

QStringList KeptTablesOffTheirRows(Db& db)
{
    QStringList out;
    for (const KeptTable& t : KeptTables()) {
        if (!recordedCurrent(db, t))
            continue;
        makeRecount(db, t);
        bool off = false;
        {
            // The table and its rows as of one moment: the count and the comparison read the same.
            ReadSnapshot snapshot(db);
            for (const QString& sql : KeptAddSql(db, t.table, kRecount, {}))
                db.exec(sql);
            off = differs(db, t);
        }
        db.execScript(QStringLiteral("drop table if exists %1").arg(kRecount));
        if (off)
            out << t.table;
    }
    return out;
}

MigrationRun CountAnewWhatDiffers(Db& db, int userid, const QDateTime& now, const MigrationProgress& progress)
{
    try {
        if (progress)
            progress(MigrationWaitText(QStringLiteral("核对汇总数据")));
        const QStringList off = KeptTablesOffTheirRows(db);
        if (!off.isEmpty()) {
            LogFailure(QStringLiteral("汇总数据与单据不符，按单据重算"), DbError(off.join(QStringLiteral(", "))));
            Transaction t(db);
            for (const QString& table : off)
                SetSchemaState(db, KeptStateName(table), QString());
            t.commit();
        }
    } catch (const std::exception& e) {
        MigrationRun out;
        out.failed = QStringLiteral("kept-check");
        out.failure = FailureReason(e);
        LogMaintenanceFailure(db, QStringLiteral("数据维护(核对汇总数据)失败"), e, userid, now);
        return out;
    }
    return RunKeptCounts(db, userid, now, progress);
}

}  // namespace syt
