/*
 * Runs a report statement and turns each row into one string of the chosen fields, so a test
 * compares rows as plain text. ReportSeqs reads only the bseqid column through it and sorts the
 * numbers.
 */
#include "support/report_rows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace syt::test {

QStringList ReportRows(Db& db, const reports::ReportStatement& st, const QStringList& fields)
{
    // A statement that is not meant to run is recorded as a failure, but it is still executed
    // below.
    EXPECT_TRUE(st.run);
    Query q(db, st.sql);
    q.bind(st.params).exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (const QString& f : fields) {
            const QVariant v = q.value(f);
            // A null shows as "-". A double goes to six significant digits, so 1234.5678 reads
            // "1234.57" and 0.1+0.2 reads "0.3". Anything else uses QVariant's own text.
            if (v.isNull())
                cells << QStringLiteral("-");
            else if (v.typeId() == QMetaType::Double)
                cells << QString::number(v.toDouble(), 'g', 6);
            else
                cells << v.toString();
        }
        out << cells.join(u'|');
    }
    return out;
}

QList<int> ReportSeqs(Db& db, const reports::ReportStatement& st)
{
    QList<int> out;
    // A null bseqid arrives as "-", and toInt turns that into 0.
    for (const QString& r : ReportRows(db, st, {QStringLiteral("bseqid")}))
        out << r.toInt();
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace syt::test
