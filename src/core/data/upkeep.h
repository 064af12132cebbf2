#pragma once
// Care of the database itself where the engines differ: what a file needs of SQLite's own
// settings (its write-ahead log, its free pages, its header) and what a server does instead.
// Each function takes the connection and works on either engine; the SQLite PRAGMAs of the
// program are here and in the rest of core/data (docs/ARCHITECTURE.md, rule 15).

#include "core/data/db.h"

#include <QString>

namespace syt {

// Writes what the file's write-ahead log holds back into the file and empties the log (so a
// page overwritten in the log is overwritten in the file too). Another program's reading
// may hold part of it back until a later checkpoint. Nothing on a server.
void Checkpoint(Db& db);

// While it lives, what the connection deletes or overwrites on a file is overwritten with
// zeros in the file's pages, not only left as free space (SQLite's secure_delete); it puts
// the setting back as it found it. Nothing on a server.
class OverwrittenDeletes {
public:
    explicit OverwrittenDeletes(Db& db);
    ~OverwrittenDeletes();
    OverwrittenDeletes(const OverwrittenDeletes&) = delete;
    OverwrittenDeletes& operator=(const OverwrittenDeletes&) = delete;

private:
    Db& m_db;
    int m_was = -1;  // the setting before; -1 on a server
};

// SQLite's integrity check of a file: "ok", or its report (one text, several lines for a
// damaged file). A server keeps its own pages checked: "ok". Throws DbError.
QString IntegrityReport(Db& db);

// A number kept in the file's header that the program uses for nothing else (SQLite's
// user_version): the restore writes a token of its own there. 0 on a server and on a file
// that holds none; setting it does nothing on a server. Throw DbError.
qint64 HeaderToken(Db& db);
void SetHeaderToken(Db& db, qint64 token);

// Compacts the database where it is: a file is rewritten without its free pages (VACUUM)
// and shrinks at once; a server reuses the space of deleted rows and plans from fresh
// statistics (VACUUM ANALYZE, outside any transaction). Throws DbError.
void CompactInPlace(Db& db);

// The planner's statistics of the tables, taken anew where they were just filled or rewritten
// (a restore, a move, a count anew), so that the first statements on them are planned for
// what they hold. A server's: ANALYZE, also inside a transaction, whose rows it counts. A
// file's only where the file keeps statistics at all (sqlite_stat1: SQLite plans without
// them otherwise). Throws DbError.
void AnalyzeTables(Db& db, const QStringList& tables);

// Renames a table of ours. On a file the rename reads no other view or trigger, which an
// older file may hold in a form that no longer parses. Throws DbError.
void RenameTable(Db& db, const QString& from, const QString& to);

// On a file, two numbers that tell whether the file changed since they were read: the data
// version (another connection committed a write) and the schema version (a table, index,
// view or trigger changed, or a restore replaced the pages: SQLite's backup raises it).
// This connection's own writes change neither data version. 0 on a server.
qint64 DataVersion(Db& db);
qint64 SchemaVersionStamp(Db& db);

}  // namespace syt
