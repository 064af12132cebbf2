/*
 * InsertRows writes rows into one table in whichever way the engine suits: on a server it sends
 * multi-row inserts of up to a hundred rows bound by named marks through Db::exec; otherwise
 * FileInsert prepares one positional insert on the raw SQLite handle and steps it once per row.
 * FileInsert owns its statement, finalizing it on destruction, and turns every SQLite failure into
 * a DbError with the connection's message and extended code. Neither path opens a transaction of
 * its own.
 */
#include "core/data/bulkinsert.h"

#include <QDate>
#include <sqlite3.h>

#include <algorithm>

namespace syt {

namespace {

// One statement prepared once for every row.
class FileInsert {
public:
    FileInsert(Db& db, const QByteArray& sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db.raw(), sql.constData(), int(sql.size()), &m_st, nullptr) != SQLITE_OK)
            fail(sql);
    }
    ~FileInsert() { sqlite3_finalize(m_st); }
    FileInsert(const FileInsert&) = delete;
    FileInsert& operator=(const FileInsert&) = delete;

    void run(const QVector<QVariant>& values)
    {
        // Reset lets the same statement be bound and stepped again; bindings survive a reset, so
        // each row must carry one value per column.
        sqlite3_reset(m_st);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            int rc;
            switch (v.typeId()) {
            case QMetaType::UnknownType:
                rc = sqlite3_bind_null(m_st, i + 1);
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(m_st, i + 1, v.toDouble());
                break;
            case QMetaType::Int:
                rc = sqlite3_bind_int64(m_st, i + 1, v.toInt());
                break;
            default: {
                // A day is bound as its yyyy-MM-dd text plus " 00:00:00", the form a day is stored
                // in.
                const QString text = v.typeId() == QMetaType::QDate
                                         ? v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")
                                         : v.toString();
                // The length is in bytes, two per UTF-16 unit; SQLITE_TRANSIENT makes SQLite copy
                // the text, which dies when this case ends.
                rc = sqlite3_bind_text16(m_st, i + 1, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
            }
            }
            if (rc != SQLITE_OK)
                fail(QByteArray());
        }
        // An insert returns no rows, so anything but SQLITE_DONE, such as a constraint or a busy
        // file, is an error.
        if (sqlite3_step(m_st) != SQLITE_DONE)
            fail(QByteArray());
    }

private:
    // Only a failed prepare passes its SQL, added on its own line under the message.
    [[noreturn]] void fail(const QByteArray& sql)
    {
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db.raw())) +
                          (sql.isEmpty() ? QString() : QStringLiteral("\n") + QString::fromUtf8(sql)),
                      sqlite3_extended_errcode(m_db.raw()));
    }

    Db& m_db;
    sqlite3_stmt* m_st = nullptr;
};

// More rows a statement make no statement faster.
void insertInBatches(Db& db, const QString& table, const QStringList& columns, const QVector<QVector<QVariant>>& rows)
{
    constexpr int kRows = 100;
    for (qsizetype from = 0; from < rows.size(); from += kRows) {
        // For 250 rows the batches hold 100, 100 and 50.
        const qsizetype n = std::min<qsizetype>(kRows, rows.size() - from);
        QStringList tuples;
        Params params;
        params.reserve(n * columns.size());
        for (qsizetype r = 0; r < n; ++r) {
            QStringList marks;
            for (qsizetype c = 0; c < columns.size(); ++c) {
                // Marks such as :v3_1 (row 3 of the batch, column 1) are unique within one
                // statement.
                marks << QStringLiteral(":v%1_%2").arg(r).arg(c);
                params.append({marks.last(), rows[from + r].value(c)});
            }
            tuples << u'(' + marks.join(u',') + u')';
        }
        db.exec(QStringLiteral("insert into %1(%2) values%3").arg(table, columns.join(u','), tuples.join(u',')), params);
    }
}

}  // namespace

void InsertRows(Db& db, const QString& table, const QStringList& columns, const QVector<QVector<QVariant>>& rows)
{
    if (db.engine() == Engine::Postgres) {
        insertInBatches(db, table, columns, rows);
        return;
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    FileInsert insertRow(db, QStringLiteral("insert into %1(%2) values(%3)").arg(table, columns.join(u','), marks.join(u',')).toUtf8());
    for (const QVector<QVariant>& row : rows)
        insertRow.run(row);
}

}  // namespace syt
