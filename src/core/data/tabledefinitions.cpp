#include "core/data/tabledefinitions.h"

#include "core/data/enginesql.h"
#include "core/data/failurelog.h"
#include "core/data/keptsql.h"
#include "core/data/schemaobjects.h"
#include "core/data/sqltokens.h"
#include "core/data/writerguard.h"
#include "core/data/upkeep.h"

#include <sqlite3.h>

#include <QHash>
#include <QRegularExpression>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>

namespace syt {

namespace {

using Token = SqlToken;

QVector<Token> tokensOf(const QString& sql)
{
    return SqlTokens(sql);
}

QString joined(const QVector<Token>& tokens, qsizetype from, qsizetype to)
{
    QStringList parts;
    for (qsizetype i = from; i < to; ++i)
        parts << tokens[i].text;
    return parts.join(u' ');
}

bool isSign(const Token& t, QChar sign)
{
    return !t.quoted && t.text.size() == 1 && t.text[0] == sign;
}

// A table's statement taken apart: its columns by name, its constraints and what follows
// them.
struct TableShape {
    bool read = false;                // false: a statement of another form ("as select ...")
    QMap<QString, QString> columns;   // name -> its definition
    QStringList constraints;          // sorted
    QString after;                    // "without rowid", "strict"
};

TableShape shapeOf(const QString& create)
{
    TableShape s;
    // The writers' rule is held by the login on its own, in place (core/data/writerguard.h).
    const QVector<Token> t = tokensOf(WithoutWriterGuard(create));
    // create [temp] table [if not exists] [schema .] name ( ... ) options
    qsizetype open = 0;
    while (open < t.size() && !isSign(t[open], u'('))
        ++open;
    if (open >= t.size() || open < 3)
        return s;
    for (qsizetype k = 0; k < open; ++k)
        if (!t[k].quoted && t[k].text == QLatin1String("as"))
            return s;
    static const QSet<QString> constraintWords{QStringLiteral("constraint"), QStringLiteral("primary"), QStringLiteral("unique"),
                                               QStringLiteral("check"), QStringLiteral("foreign")};
    // One column or constraint: the tokens from start to end.
    const auto item = [&](qsizetype start, qsizetype end) {
        if (start >= end)
            return;
        if (!t[start].quoted && constraintWords.contains(t[start].text))
            s.constraints << joined(t, start, end);
        else
            s.columns.insert(t[start].text, joined(t, start + 1, end));
    };
    int depth = 0;
    qsizetype start = open + 1, i = open;
    for (; i < t.size(); ++i) {
        if (isSign(t[i], u'(')) {
            ++depth;
        } else if (isSign(t[i], u')')) {
            if (--depth == 0) {
                item(start, i);
                break;
            }
        } else if (depth == 1 && isSign(t[i], u',')) {
            item(start, i);
            start = i + 1;
        }
    }
    if (i >= t.size())
        return s;
    qsizetype end = t.size();
    while (end > i + 1 && isSign(t[end - 1], u';'))
        --end;
    s.after = joined(t, i + 1, end);
    s.constraints.sort();
    s.read = true;
    return s;
}

// Columns an earlier release made otherwise than schema.sql now does, which a file keeps as
// its own: the kinds of t_bill_sums were caseless until the server's became plain text
// (bill-sums-kinds-plain); the triggers write each kind by its exact name, which compares
// alike either way (and no kind's name has a letter case).
bool earlierForm(const QString& table, const QString& column, const QString& definition)
{
    struct Form {
        const char* table;
        const char* column;
        const char* definition;
    };
    static const Form forms[] = {
        {"t_bill_sums", "ywlx", "varchar(20) collate nocase not null"},
    };
    return std::any_of(std::begin(forms), std::end(forms), [&](const Form& f) {
        const QVector<Token> t = tokensOf(QLatin1String(f.definition));
        return table.compare(QLatin1String(f.table), Qt::CaseInsensitive) == 0 && column == QLatin1String(f.column)
            && definition == joined(t, 0, t.size());
    });
}

// The first difference of a table from the build's, for the error log; empty when none.
QString differenceOf(const QString& table, const TableShape& file, const TableShape& built)
{
    if (!file.read)
        return QStringLiteral("statement not of the form create table (...)");
    for (auto it = built.columns.cbegin(); it != built.columns.cend(); ++it) {
        if (!file.columns.contains(it.key()))
            return QStringLiteral("column %1 missing").arg(it.key());
        if (file.columns.value(it.key()) != it.value() && !earlierForm(table, it.key(), file.columns.value(it.key())))
            return QStringLiteral("column %1: \"%2\" where the build has \"%3\"").arg(it.key(), file.columns.value(it.key()), it.value());
    }
    for (auto it = file.columns.cbegin(); it != file.columns.cend(); ++it)
        if (!built.columns.contains(it.key()))
            return QStringLiteral("column %1 not the build's").arg(it.key());
    if (file.constraints != built.constraints)
        return QStringLiteral("constraints \"%1\" where the build has \"%2\"")
            .arg(file.constraints.join(QStringLiteral("; ")), built.constraints.join(QStringLiteral("; ")));
    if (file.after != built.after)
        return QStringLiteral("\"%1\" after the columns where the build has \"%2\"").arg(file.after, built.after);
    return {};
}

// An index's statement as compared: without "if not exists", its table's name (which a
// rename may have written otherwise) left out, since an index is read with its table.
QString indexShape(const QString& create)
{
    QVector<Token> t = tokensOf(create);
    for (qsizetype i = 0; i + 2 < t.size(); ++i)
        if (t[i].text == QLatin1String("if") && t[i + 1].text == QLatin1String("not") && t[i + 2].text == QLatin1String("exists")) {
            t.remove(i, 3);
            break;
        }
    for (qsizetype i = 0; i + 1 < t.size(); ++i)
        if (!t[i].quoted && t[i].text == QLatin1String("on")) {
            t[i + 1] = Token{QStringLiteral("<table>"), false};
            break;
        }
    while (!t.isEmpty() && isSign(t.last(), u';'))
        t.removeLast();
    return joined(t, 0, t.size());
}

struct BuiltIndex {
    QString name;
    QString create;
};

struct BuiltTable {
    QString name;
    QString create;
    TableShape shape;
    QVector<BuiltIndex> indexes;
};

// The tables of schema.sql with their statements and indexes, in its order: read from a
// database it builds in memory, so that each statement is the one SQLite keeps.
const QVector<BuiltTable>& builtTables()
{
    static const QVector<BuiltTable> tables = [] {
        QVector<BuiltTable> out;
        if (sqlite3* h = SchemaInMemory()) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h, "select type, name, tbl_name, sql from sqlite_master where type in ('table', 'index') and sql is not null "
                                  "and name not like 'sqlite\\_%' escape '\\' order by rowid",
                               -1, &st, nullptr);
            const auto text = [&st](int column) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column))); };
            while (st && sqlite3_step(st) == SQLITE_ROW) {
                if (text(0) == QLatin1String("table")) {
                    out.append({text(1), text(3), shapeOf(text(3)), {}});
                    continue;
                }
                for (BuiltTable& t : out)
                    if (t.name.compare(text(2), Qt::CaseInsensitive) == 0)
                        t.indexes.append({text(1), text(3)});
            }
            sqlite3_finalize(st);
            sqlite3_close(h);
        }
        if (out.isEmpty())
            throw DbError(QStringLiteral("缺少数据库结构脚本"));
        return out;
    }();
    return tables;
}

const BuiltTable* builtTable(const QString& name)
{
    for (const BuiltTable& t : builtTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// A table as the file holds it: its statement and its indexes' (lower-case name -> statement).
struct FileTable {
    QString create;
    QMap<QString, QString> indexes;
};

QHash<QString, FileTable> fileTables(Db& db)
{
    QHash<QString, FileTable> out;
    Query q(db, QStringLiteral("select type, name, lower(tbl_name) as tbl, sql from sqlite_master where type in ('table', 'index') "
                               "and sql is not null"));
    q.exec();
    while (q.next()) {
        FileTable& t = out[q.str(QStringLiteral("tbl"))];
        if (q.str(QStringLiteral("type")) == QLatin1String("table"))
            t.create = q.str(QStringLiteral("sql"));
        else
            t.indexes.insert(q.str(QStringLiteral("name")).toLower(), q.str(QStringLiteral("sql")));
    }
    return out;
}

bool keptInFile(const Db& db)
{
    return db.engine() == Engine::Sqlite;
}

QSet<QString> pageIndexNames(const Db& db)
{
    QSet<QString> names;
    for (const PageIndex& i : PageIndexes(db))
        names.insert(i.name.toLower());
    return names;
}

// What differs of the build's indexes on a table: those to drop and those to make.
struct IndexWork {
    QStringList drop;
    QVector<BuiltIndex> make;
    QString what;
};

IndexWork indexWork(const BuiltTable& built, const FileTable& file, const QSet<QString>& pageIndexes)
{
    IndexWork w;
    QSet<QString> builtNames;
    for (const BuiltIndex& i : built.indexes) {
        const QString key = i.name.toLower();
        builtNames.insert(key);
        // A page index is the login's, which builds it when no till waits for it and makes one
        // of another definition anew (EnsurePageIndexes).
        if (pageIndexes.contains(key))
            continue;
        const auto held = file.indexes.constFind(key);
        if (held == file.indexes.cend()) {
            w.make.append(i);
            w.what = w.what.isEmpty() ? QStringLiteral("index %1 missing").arg(i.name) : w.what;
        } else if (indexShape(held.value()) != indexShape(i.create)) {
            w.drop << key;
            w.make.append(i);
            w.what = w.what.isEmpty() ? QStringLiteral("index %1: \"%2\"").arg(i.name, NormalisedSql(held.value())) : w.what;
        }
    }
    for (auto it = file.indexes.cbegin(); it != file.indexes.cend(); ++it)
        if (!builtNames.contains(it.key())) {
            w.drop << it.key();
            w.what = w.what.isEmpty() ? QStringLiteral("index %1 not the build's: \"%2\"").arg(it.key(), NormalisedSql(it.value())) : w.what;
        }
    return w;
}

QString sqlName(QString name)
{
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The columns of a table as (lower-case name -> name): those a row is written to (no
// generated one) or, for the copy's table, read from.
QMap<QString, QString> columnsOf(Db& db, const QString& table, bool written)
{
    QMap<QString, QString> out;
    Query q(db, QStringLiteral("select name, hidden from pragma_table_xinfo(:t)"));
    q.bind(QStringLiteral(":t"), table).exec();
    while (q.next()) {
        const int hidden = q.toInt(QStringLiteral("hidden"));
        if (hidden == 0 || (!written && hidden != 1))
            out.insert(q.str(QStringLiteral("name")).toLower(), q.str(QStringLiteral("name")));
    }
    return out;
}

// SQLite's own tables (sqlite_sequence, sqlite_stat1), which the connection's list of tables leaves out.
bool fileHas(Db& db, const QString& table)
{
    return db.scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name=:t"), {{QStringLiteral(":t"), table}})
               .toInt()
        > 0;
}

void analyseWhereCounted(Db& db, const QString& table)
{
    // A file with the planner's statistics of its other indexes needs these too.
    if (fileHas(db, QStringLiteral("sqlite_stat1")))
        db.exec(QStringLiteral("analyze %1").arg(sqlName(table)));
}

void makeIndexes(Db& db, const IndexWork& w)
{
    for (const QString& name : w.drop)
        db.execScript(QStringLiteral("drop index if exists %1").arg(sqlName(name)));
    for (const BuiltIndex& i : w.make)
        db.execScript(i.create);
}

void makeTableAnew(Db& db, const BuiltTable& built)
{
    QString was = built.name + QStringLiteral("_was");
    for (int n = 2; db.hasTable(was); ++n)
        was = built.name + QStringLiteral("_was%1").arg(n);
    const QVariant counter = fileHas(db, QStringLiteral("sqlite_sequence"))
                                 ? db.scalar(QStringLiteral("select max(seq) from sqlite_sequence where name=:t collate nocase"),
                                             {{QStringLiteral(":t"), built.name}})
                                 : QVariant();
    // The rename touches no view or trigger elsewhere; the table's own go with it below.
    RenameTable(db, sqlName(built.name), sqlName(was));
    db.execScript(built.create);
    const QMap<QString, QString> from = columnsOf(db, was, false);
    QStringList to;
    for (const QString& name : columnsOf(db, built.name, true))
        if (from.contains(name.toLower()))
            to << sqlName(name);
    // In the copy's order of its rows where it has one.
    const bool rowid = db.scalar(QStringLiteral("select wr from pragma_table_list(:t)"), {{QStringLiteral(":t"), was}}).toInt() == 0;
    db.exec(QStringLiteral("insert into %1(%2) select %2 from %3%4")
                .arg(sqlName(built.name), to.join(QStringLiteral(", ")), sqlName(was), rowid ? QStringLiteral(" order by rowid") : QString()));
    db.execScript(QStringLiteral("drop table %1").arg(sqlName(was)));
    // The counter goes on from where the copy's was, also past rows deleted at its end and for
    // a table left empty (its insert above wrote the table's row of the counters, if only 0).
    if (!counter.isNull())
        db.exec(QStringLiteral("update sqlite_sequence set seq=max(seq, :s) where name=:t"),
                {{QStringLiteral(":s"), counter.toLongLong()}, {QStringLiteral(":t"), built.name}});
    // Its page indexes as the login makes them.
    IndexWork w;
    const QSet<QString> pages = pageIndexNames(db);
    for (const BuiltIndex& i : built.indexes)
        if (!pages.contains(i.name.toLower()))
            w.make.append(i);
    for (const PageIndex& i : PageIndexes(db))
        if (i.table.compare(built.name, Qt::CaseInsensitive) == 0)
            w.make.append({i.name, i.create});
    makeIndexes(db, w);
    // The build's triggers on it, a kept table's only where the file keeps that table.
    for (const SchemaObject& o : SchemaObjects(db)) {
        if (o.type != QLatin1String("trigger") || o.table.compare(built.name, Qt::CaseInsensitive) != 0)
            continue;
        if (const QString kept = KeptTableOfTrigger(o.name); !kept.isEmpty() && !db.hasTable(kept))
            continue;
        DropSchemaObject(db, o);
        MakeSchemaObject(db, o);
    }
}

bool rowsBreakARule(const DbError& e)
{
    const int primary = e.code() & 0xff;
    return primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH;
}

}  // namespace

namespace {

// The rule a refused row broke, from the database's words: SQLite's "UNIQUE constraint failed:
// t_store_info.store", a server's "Key (store)=(一号仓) already exists" and their like.
QString ruleBroken(const QString& words)
{
    static const QRegularExpression unique(QStringLiteral("UNIQUE constraint failed: ([\\w., ]+)"));
    static const QRegularExpression serverKey(QStringLiteral("Key \\(([^)]*)\\)=\\((.*)\\) already exists"));
    static const QRegularExpression notNull(QStringLiteral("NOT NULL constraint failed: \\w+\\.(\\w+)"));
    static const QRegularExpression serverNull(QStringLiteral("null value in column \"(\\w+)\""));
    if (const QRegularExpressionMatch m = serverKey.match(words); m.hasMatch())
        return QStringLiteral("%1 列有重复的值“%2”").arg(m.captured(1), m.captured(2));
    if (const QRegularExpressionMatch m = unique.match(words); m.hasMatch()) {
        QStringList columns;
        for (const QString& c : m.captured(1).split(u','))
            columns << c.trimmed().section(u'.', -1);
        return QStringLiteral("%1 列有重复的值").arg(columns.join(u'、'));
    }
    if (const QRegularExpressionMatch m = notNull.match(words); m.hasMatch())
        return QStringLiteral("%1 列有空值").arg(m.captured(1));
    if (const QRegularExpressionMatch m = serverNull.match(words); m.hasMatch())
        return QStringLiteral("%1 列有空值").arg(m.captured(1));
    return {};
}

}  // namespace

TableRowsRefused::TableRowsRefused(const QString& table, const DbError& cause)
    : DbError(QStringLiteral("数据表 %1 的数据不符合本软件的表结构：%2").arg(table, cause.message()), cause.code()),
      m_table(table),
      m_rule(ruleBroken(cause.message()))
{
}

QVector<TableDifference> DifferingTables(Db& db)
{
    QVector<TableDifference> out;
    if (!keptInFile(db))
        return out;
    const QHash<QString, FileTable> file = fileTables(db);
    const QSet<QString> pages = pageIndexNames(db);
    for (const BuiltTable& built : builtTables()) {
        const auto held = file.constFind(built.name.toLower());
        // A table the file lacks is the upgrade's or a named migration's to make.
        if (held == file.cend() || held->create.isEmpty())
            continue;
        if (const QString what = differenceOf(built.name, shapeOf(held->create), built.shape); !what.isEmpty()) {
            out.append({built.name, what, true});
            continue;
        }
        if (const IndexWork w = indexWork(built, *held, pages); !w.what.isEmpty())
            out.append({built.name, w.what, false});
    }
    return out;
}

QStringList MakeTablesAsBuilt(Db& db)
{
    if (!keptInFile(db) || DifferingTables(db).isEmpty())
        return {};
    std::optional<Transaction> t;
    if (!db.inTransaction())
        t.emplace(db);
    // Compared again under the write lock: another program's login may have made them meanwhile.
    const QVector<TableDifference> differing = DifferingTables(db);
    QStringList made, noted;
    for (const TableDifference& d : differing) {
        const BuiltTable* built = builtTable(d.table);
        try {
            if (d.rebuild)
                makeTableAnew(db, *built);
            else
                makeIndexes(db, indexWork(*built, fileTables(db).value(built->name.toLower()), pageIndexNames(db)));
            analyseWhereCounted(db, built->name);
        } catch (const DbError& e) {
            if (rowsBreakARule(e))
                throw TableRowsRefused(built->name, e);
            throw;
        }
        made << built->name;
        noted << QStringLiteral("%1 (%2)").arg(built->name, d.what);
    }
    if (t)
        t->commit();
    if (!made.isEmpty())
        LogFailure(QStringLiteral("按本软件的表结构重建了数据表"),
                   DbError(QStringLiteral("%1: %2").arg(DatabaseDisplayName(db.path()), noted.join(QStringLiteral(", ")))));
    return made;
}

QStringList BuiltTableSql(const Db& db, const QString& table)
{
    QStringList out;
    const BuiltTable* built = builtTable(table);
    if (!built)
        return out;
    out << SchemaStatementFor(db, built->create);
    for (const BuiltIndex& i : built->indexes)
        if (keptInFile(db) || !i.name.startsWith(QLatin1String("ix_page_"), Qt::CaseInsensitive))
            out << SchemaStatementFor(db, i.create);
    return out;
}

QString CopyTableRefusedText(const QString& table)
{
    return QStringLiteral("所选文件的数据表 %1 中有数据不符合本软件的表结构，不能用来恢复").arg(table);
}

}  // namespace syt
