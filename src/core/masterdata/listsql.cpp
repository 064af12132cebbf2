/*
 * Serves lists kept as ids. IdArray renders ids as the JSON array bound to IdsSelect's parameter.
 * RowsByIds fetches the rows of such a list in one statement and returns them in the order of the
 * ids.
 */
#include "core/masterdata/listsql.h"

#include <QHash>

namespace syt {

QString IdArray(const QVector<int>& ids)
{
    QString list = QStringLiteral("[");
    for (int i = 0; i < ids.size(); ++i) {
        if (i)
            list += u',';
        list += QString::number(ids[i]);
    }
    return list + u']';
}

QVector<QVector<QVariant>> RowsByIds(Db& db, const QString& table, const QStringList& fields, const QVector<int>& ids)
{
    QVector<QVector<QVariant>> rows(ids.size());
    if (ids.isEmpty())
        return rows;
    Query q(db, QStringLiteral("select %1 from %2 where %3 in %4")
                    .arg(fields.join(QStringLiteral(", ")), table, fields.first(), IdsSelect(db, QStringLiteral(":ids"))));
    q.bind(QStringLiteral(":ids"), IdArray(ids)).exec();
    // Rows arrive in the database's order; this hash by key puts them back in the order of ids,
    // and an id listed twice gets the same row twice.
    QHash<int, QVector<QVariant>> found;
    found.reserve(ids.size());
    while (q.next()) {
        QVector<QVariant> r(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            r[i] = q.value(i);
        found.insert(r[0].toInt(), std::move(r));
    }
    for (int i = 0; i < ids.size(); ++i) {
        auto it = found.constFind(ids[i]);
        if (it != found.constEnd()) {
            rows[i] = *it;
        } else {
            // An id without a row gets nulls with only its key in the first column.
            rows[i] = QVector<QVariant>(fields.size());
            rows[i][0] = ids[i];
        }
    }
    return rows;
}

}  // namespace syt
