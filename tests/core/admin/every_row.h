#pragma once
// A database's rows, cell for cell, to tell whether anything of it changed: every base table
// by name, each row as its cells, sorted.

#include "core/data/db.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace syt::test {

inline QString CellText(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("∅");
    switch (v.typeId()) {
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex());
    default:
        return v.toString();
    }
}

// Every row of the table, each as its cells in the server's column order, sorted.
inline QStringList TableRows(Db& db, const QString& table, const QStringList& columns)
{
    QStringList quotedColumns;
    for (const QString& c : columns)
        quotedColumns << u'"' + c + u'"';
    Query q(db, QStringLiteral("select %1 from \"%2\"").arg(quotedColumns.join(u','), table));
    q.exec();
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < columns.size(); ++i)
            cells << CellText(q.value(i));
        rows << cells.join(u'|');
    }
    rows.sort();
    return rows;
}

// The base tables of a database (views left out).
inline QStringList BaseTables(Db& db)
{
    QStringList out;
    for (const QString& t : db.tableNames())
        if (!db.isView(t))
            out << t.toLower();
    out.sort();
    return out;
}

// Every row of every base table of the database, in one text.
inline QString EveryRow(Db& db)
{
    QStringList out;
    for (const QString& t : BaseTables(db))
        out << t + u':' + TableRows(db, t, db.columnNames(t)).join(u';');
    return out.join(u'\n');
}

}  // namespace syt::test
