#pragma once
// Rows of a statement as texts, for comparing whole records at once: the columns of a row
// joined by "|", numbers in the general format (10 not 10.0), null as "".

#include "core/data/db.h"
#include "core/util/numbers.h"

#include <QStringList>

namespace syt::test {

inline QStringList Rows(Db& db, const QString& sql, const Params& params = {})
{
    Query q(db, sql);
    q.bind(params).exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.fieldNames().size(); ++i) {
            const QVariant v = q.value(i);
            cells << (v.isNull() ? QString()
                      : v.typeId() == QMetaType::Double ? FloatToStr(v.toDouble())
                                                         : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

}  // namespace syt::test
