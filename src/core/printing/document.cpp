/*
 * Gathers what a posted document's slip prints, by its number: the lines from t_detail as a
 * ReportData whose sums are stored, and the header figures of t_header with a list of its
 * warehouses as named values. DocumentPrintValueNames lists those names for checking a template.
 */
#include "core/printing/document.h"

#include "core/data/db.h"

namespace syt::printing {

ReportData DocumentPrintRows(Db& db, qint64 bseqid)
{
    ReportData rows = ReportData::fromSql(db, QStringLiteral("select * from t_detail where bseqid=:a order by ID"),
                                          {{QStringLiteral(":a"), bseqid}});
    // SUM then adds these rows in millionths, not in the decimals the field shows.
    rows.setSumsStored(true);
    return rows;
}

ReportValues DocumentPrintValues(Db& db, qint64 bseqid)
{
    ReportValues v;
    {
        // Read and ended before the next statement: a server's connection reads one at a time.
        Query h(db, QStringLiteral("select amount, yjs, wjs, yhje, bz, czyname from t_header where bseqid=:a"));
        h.bind(QStringLiteral(":a"), bseqid).exec();
        // Without a header row the values stay empty and the warehouse list is not read.
        if (!h.next())
            return v;
        v.insert(QStringLiteral("hjje"), h.dbl(QStringLiteral("amount")));
        // Paid is yjs less the discount: yjs 100 and yhje 5 give 95.
        v.insert(QStringLiteral("jsje"), h.dbl(QStringLiteral("yjs")) - h.dbl(QStringLiteral("yhje")));
        v.insert(QStringLiteral("yhje"), h.dbl(QStringLiteral("yhje")));
        v.insert(QStringLiteral("wjs"), h.dbl(QStringLiteral("wjs")));
        v.insert(QStringLiteral("zy"), h.str(QStringLiteral("bz")));
        v.insert(QStringLiteral("czy"), h.str(QStringLiteral("czyname")));
    }
    // The warehouses in order, as each engine joins the rows of an ordered list.
    v.insert(QStringLiteral("ck"), db.scalar(QStringLiteral("select group_concat(store, '、') from (select distinct store "
                                                             "from t_bill_detail where bseqid=:a order by store) s"),
                                             {{QStringLiteral(":a"), bseqid}})
                                       .toString());
    return v;
}

QStringList DocumentPrintValueNames()
{
    return {QStringLiteral("ck"), QStringLiteral("zy"), QStringLiteral("hjje"), QStringLiteral("jsje"),
            QStringLiteral("yhje"), QStringLiteral("wjs"), QStringLiteral("czy")};
}

}  // namespace syt::printing
