// The word a statement begins with (StatementWord, core/data/sqltokens.h), asked of every
// statement a server's connection prepares and, on a shop restored under it, of every one it
// runs: read by the statement tokens, against the first-word pattern it replaced (which did
// not skip a /* */ comment), over the statements a posting runs.
#include "core/data/sqltokens.h"

#include <QRegularExpression>
#include <QString>
#include <benchmark/benchmark.h>
#include <vector>

using namespace syt;

namespace {

const std::vector<QString>& statements()
{
    static const std::vector<QString> s = {
        QStringLiteral("select st.total as st_total, st.amount as st_amount, st.price as st_price, g.total as g_total, g.amount as "
                       "g_amount, g.price as g_price, j.totalcg, j.amountcg, j.total as j_total, j.amount as j_amount from "
                       "(select 1 as one) o left join t_store st on st.store=:s and st.goodsid=:g left join t_stock g on "
                       "g.goodsid=:g left join t_jxc j on j.goodsid=:g"),
        QStringLiteral("update t_store set total=:t, amount=:a, price=:p where store=:s and goodsid=:g and not exists(select 1 from "
                       "t_store_info c where c.parentname=:s)"),
        QStringLiteral("insert into t_bill_detail(bseqid,ywlx,goodsid,goods,spec,unit,price,total,amount,store,fsrq,czrq,userid,"
                       "jbrid,companyid,bz) values(:b,:y,:g,:n,:sp,:u,:p,:t,:a,:s,:f,:c,:us,:j,:co,:bz)"),
        QStringLiteral("  -- a note\n  (select max(bseqid) from t_bill_header) union all (select 0)"),
        QStringLiteral("/* the writers' lock */ select pg_advisory_xact_lock(20260101)"),
        QStringLiteral("with s as (select goodsid from t_sale where workstation=:w) delete from t_sale where goodsid in "
                       "(select goodsid from s)"),
    };
    return s;
}

// The pattern the two server checks had of their own.
QString patternWord(const QString& sql)
{
    static const QRegularExpression first(QStringLiteral("^\\s*(?:--[^\\n]*\\n\\s*)*\\(*\\s*(\\w+)"));
    return first.match(sql).captured(1).toLower();
}

}  // namespace

static void BM_StatementWord(benchmark::State& state)
{
    for (auto _ : state)
        for (const QString& s : statements())
            benchmark::DoNotOptimize(StatementWord(s));
    state.SetItemsProcessed(state.iterations() * qint64(statements().size()));
}
BENCHMARK(BM_StatementWord);

static void BM_StatementWordByPattern(benchmark::State& state)
{
    for (auto _ : state)
        for (const QString& s : statements())
            benchmark::DoNotOptimize(patternWord(s));
    state.SetItemsProcessed(state.iterations() * qint64(statements().size()));
}
BENCHMARK(BM_StatementWordByPattern);

BENCHMARK_MAIN();
