#include "core/data/writerguard.h"

#include "core/data/billsums.h"
#include "core/data/schemaobjects.h"
#include "core/data/sqltokens.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <utility>
#include <sqlite3.h>

namespace syt {

namespace {

bool onServer(const Db& db)
{
    return db.engine() == Engine::Postgres;
}

// The index just past what starts at i in sql when it is a quoted text, a name in quotes or a
// comment; i itself otherwise.
qsizetype pastQuotedOrComment(const QString& sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const QChar c = sql.at(i);
    if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
        const QChar close = c == u'[' ? QChar(u']') : c;
        qsizetype j = i + 1;
        while (j < n) {
            if (sql.at(j) == close) {
                if (close != u']' && j + 1 < n && sql.at(j + 1) == close) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
        const qsizetype eol = sql.indexOf(u'\n', i);
        return eol < 0 ? n : eol;
    }
    if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
        const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? n : end + 2;
    }
    return i;
}

// The bracket that closes the one at open (-1 where none does), and the index just past
// the last character before it that is neither blank nor a comment.
struct Closing {
    qsizetype close = -1;
    qsizetype afterLast = -1;
};

Closing closingBracket(const QString& sql, qsizetype open)
{
    int depth = 0;
    qsizetype afterLast = open + 1;
    for (qsizetype i = open; i < sql.size();) {
        const QChar c = sql.at(i);
        if (const qsizetype past = pastQuotedOrComment(sql, i); past != i) {
            if (c == u'\'' || c == u'"' || c == u'`' || c == u'[')
                afterLast = past;
            i = past;
            continue;
        }
        if (c == u'(') {
            ++depth;
        } else if (c == u')' && --depth == 0) {
            return {i, afterLast};
        }
        if (!c.isSpace())
            afterLast = i + 1;
        ++i;
    }
    return {};
}

// The bracket that opens the column list of a "create table name (" statement at from.
const QRegularExpression& tableStart()
{
    static const QRegularExpression re(
        QStringLiteral("^[ \\t]*create\\s+(?:temp\\s+|temporary\\s+)?table\\s+(?:if\\s+not\\s+exists\\s+)?(?:\"[^\"]+\"|\\w+)\\s*(\\()"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return re;
}

// Where the clause goes in a column list, and how it is written: after the last item, on a
// line of its own where the list's bracket closes on one.
std::pair<qsizetype, QString> clauseAt(const QString& sql, const Closing& c, const QString& clause)
{
    const bool ownLine = QStringView(sql).mid(c.afterLast, c.close - c.afterLast).contains(u'\n');
    return {c.afterLast, (ownLine ? QStringLiteral(",\n  ") : QStringLiteral(", ")) + clause};
}

// The columns a table's statement defines, by the names it gives them, but the generated ones:
// each item of its column list that is no constraint.
QStringList columnsOf(const QString& create, qsizetype open, qsizetype close)
{
    static const QSet<QString> constraintWords{QStringLiteral("constraint"), QStringLiteral("primary"), QStringLiteral("unique"),
                                               QStringLiteral("check"), QStringLiteral("foreign")};
    QStringList out;
    QStringList item;
    QString name;
    bool generated = false;
    const auto end = [&] {
        if (!name.isEmpty() && !constraintWords.contains(name.toLower()) && !generated)
            out << name;
        name.clear();
        generated = false;
    };
    int depth = 0;
    for (const SqlToken& t : SqlTokens(create.mid(open + 1, close - open - 1))) {
        if (!t.quoted && t.text == QLatin1String("("))
            ++depth;
        else if (!t.quoted && t.text == QLatin1String(")"))
            --depth;
        else if (depth == 0 && !t.quoted && t.text == QLatin1String(","))
            end();
        else if (name.isEmpty() && depth == 0)
            name = t.quoted ? u'"' + t.text + u'"' : t.text;
        else if (depth == 0 && !t.quoted && (t.text == QLatin1String("generated") || t.text == QLatin1String("as")))
            generated = true;
    }
    end();
    return out;
}

// The statement with this build's clause added after the last item of its column list,
// calling the rule with its columns.
QString withClause(const QString& create)
{
    const QRegularExpressionMatch m = tableStart().match(create);
    if (!m.hasMatch())
        return create;
    const Closing c = closingBracket(create, m.capturedStart(1));
    if (c.close < 0)
        return create;
    const auto [at, text] =
        clauseAt(create, c, WriterGuardClause(Engine::Sqlite, kSchemaGeneration, columnsOf(create, m.capturedStart(1), c.close)));
    return create.left(at) + text + create.mid(at);
}

QString quotedGuardName()
{
    return u'"' + WriterGuardName() + u'"';
}

// The tokens of a statement as one text, for finding one statement's tokens in another's.
QString tokenText(const QString& sql)
{
    QStringList parts;
    for (const SqlToken& t : SqlTokens(sql))
        parts << (t.quoted ? u'"' + t.text + u'"' : t.text);
    return u' ' + parts.join(u' ') + u' ';
}

// The generation a server's clause holds the session to, from its definition as the server
// gives it (pg_get_constraintdef); 0 where it reads no setting of ours.
int serverGuardGeneration(const QString& definition)
{
    if (!definition.contains(WriterGenerationSetting()))
        return 0;
    static const QRegularExpression number(QStringLiteral(">=\\s*\\(?\\s*(\\d+)"));
    QRegularExpressionMatch last;
    for (auto it = number.globalMatch(definition); it.hasNext();)
        last = it.next();
    return last.hasMatch() ? last.captured(1).toInt() : 0;
}

QString serverName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

void guardFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_int(ctx, kSchemaGeneration);
}

}  // namespace

QString WriterGuardName()
{
    return QStringLiteral("数据已由新版程序升级，请先升级本机程序");
}

QString WriterGuardClause(Engine engine, int generation, const QStringList& columns)
{
    if (engine == Engine::Postgres)
        return QStringLiteral("constraint %1 check (cast(coalesce(nullif(current_setting('%2', true), ''), '0') as integer) >= %3)")
            .arg(quotedGuardName(), WriterGenerationSetting())
            .arg(generation);
    return QStringLiteral("constraint %1 check (%1(%2) >= %3)").arg(quotedGuardName(), columns.join(QStringLiteral(", "))).arg(generation);
}

QString WithWriterGuard(const QString& script)
{
    QString out;
    qsizetype at = 0;
    for (auto it = tableStart().globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() < at)
            continue;
        const Closing c = closingBracket(script, m.capturedStart(1));
        if (c.close < 0)
            break;
        const auto [where, text] = clauseAt(
            script, c, WriterGuardClause(Engine::Sqlite, kSchemaGeneration, columnsOf(script, m.capturedStart(1), c.close)));
        out += QStringView(script).mid(at, where - at);
        out += text;
        at = where;
    }
    return out + script.mid(at);
}

QString WithServerWriterGuard(const QString& sqliteStatement)
{
    static const QRegularExpression clause(QStringLiteral("constraint ") + QRegularExpression::escape(quotedGuardName()) +
                                           QStringLiteral(" check \\(") + QRegularExpression::escape(quotedGuardName()) +
                                           QStringLiteral("\\([^()]*\\) >= (\\d+)\\)"));
    QString s = sqliteStatement;
    for (QRegularExpressionMatch m = clause.match(s); m.hasMatch(); m = clause.match(s, m.capturedStart() + 1))
        s.replace(m.capturedStart(), m.capturedLength(), WriterGuardClause(Engine::Postgres, m.captured(1).toInt()));
    return s;
}

QString WithoutWriterGuard(const QString& create)
{
    // ", constraint "name" check (...)" as this or an earlier generation wrote it.
    static const QRegularExpression item(QStringLiteral(",\\s*constraint\\s+") + QRegularExpression::escape(quotedGuardName()) +
                                             QStringLiteral("\\s+check\\s*(\\()"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString s = create;
    for (QRegularExpressionMatch m = item.match(s); m.hasMatch(); m = item.match(s)) {
        const qsizetype close = closingBracket(s, m.capturedStart(1)).close;
        if (close < 0)
            break;
        s.remove(m.capturedStart(), close + 1 - m.capturedStart());
    }
    return s;
}

QString GuardedStatement(const QString& create)
{
    return withClause(WithoutWriterGuard(create));
}

QStringList TablesOutsideWriterGuard(Db& db)
{
    QHash<QString, bool> held;  // lower-case table -> carries this build's clause
    if (onServer(db)) {
        Query q(db, QStringLiteral("select c.relname as t, pg_get_constraintdef(k.oid) as def from pg_class c "
                                   "join pg_namespace n on n.oid=c.relnamespace "
                                   "left join pg_constraint k on k.conrelid=c.oid and k.contype='c' and k.conname=:name "
                                   "where n.nspname=current_schema() and c.relkind in ('r', 'p')"));
        q.bind(QStringLiteral(":name"), WriterGuardName()).exec();
        while (q.next()) {
            bool& h = held[q.str(QStringLiteral("t")).toLower()];
            h = h || serverGuardGeneration(q.str(QStringLiteral("def"))) == kSchemaGeneration;
        }
    } else {
        Query q(db, QStringLiteral("select name, sql from sqlite_master where type='table' and sql is not null"));
        q.exec();
        while (q.next()) {
            const QString stored = q.str(QStringLiteral("sql"));
            held.insert(q.str(QStringLiteral("name")).toLower(), tokenText(stored) == tokenText(GuardedStatement(stored)));
        }
    }
    QStringList out;
    for (const QString& table : SchemaTables())
        if (const auto it = held.constFind(table.toLower()); it != held.cend() && !it.value())
            out << table;
    return out;
}

int HoldWriterGuard(Db& db)
{
    RequireTransaction(db, QStringLiteral("数据表的版本规则"));
    const QStringList tables = TablesOutsideWriterGuard(db);
    if (tables.isEmpty())
        return 0;
    if (onServer(db)) {
        // "not valid": the rows there are the shop's already; only what is written from now on
        // is held to it, and no row is read.
        for (const QString& table : tables)
            db.execScript(QStringLiteral("alter table %1 drop constraint if exists %2; alter table %1 add %3 not valid")
                              .arg(serverName(table), quotedGuardName(), WriterGuardClause(Engine::Postgres)));
        return int(tables.size());
    }
    // The statements SQLite keeps, rewritten in place: the clause changes what may be written,
    // not how a row is stored, so no page of the table changes. The schema's version is raised
    // with them, so that every connection reads the tables anew before its next statement.
    const int version = db.scalar(QStringLiteral("PRAGMA schema_version")).toInt();
    db.execScript(QStringLiteral("PRAGMA writable_schema=ON"));
    try {
        for (const QString& table : tables) {
            const QString stored = db.scalar(QStringLiteral("select sql from sqlite_master where type='table' and name=:n collate nocase"),
                                             {{QStringLiteral(":n"), table}})
                                       .toString();
            db.exec(QStringLiteral("update sqlite_master set sql=:s where type='table' and name=:n collate nocase"),
                    {{QStringLiteral(":s"), GuardedStatement(stored)}, {QStringLiteral(":n"), table}});
        }
        db.execScript(QStringLiteral("PRAGMA schema_version=%1").arg(version + 1));
        db.execScript(QStringLiteral("PRAGMA writable_schema=OFF"));
    } catch (...) {
        db.execScript(QStringLiteral("PRAGMA writable_schema=OFF"));
        throw;
    }
    // Each statement read back as SQLite reads a table: one it cannot take fails here, and the
    // caller's transaction takes the whole back.
    for (const QString& table : tables)
        db.execScript(QStringLiteral("select * from %1 limit 0").arg(serverName(table)));
    if (!TablesOutsideWriterGuard(db).isEmpty())
        throw DbError(QStringLiteral("数据表的版本规则未能写入"));
    return int(tables.size());
}

void RegisterShopFunctions(sqlite3* db)
{
    RegisterBillSums(db);
    const QByteArray name = WriterGuardName().toUtf8();
    // Called with the row's columns, which it does not read: SQLite checks a rule on an update
    // only where the rule names a column the update sets.
    sqlite3_create_function_v2(db, name.constData(), -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               guardFunction, nullptr, nullptr, nullptr);
}

QString WriterGenerationSetting()
{
    return QStringLiteral("syt.generation");
}

QString WriterGenerationValue()
{
    return QString::number(kSchemaGeneration);
}

bool RefusedByWriterGuard(const DbError& e)
{
    if (!e.message().contains(WriterGuardName()))
        return false;
    return e.state() == QLatin1String("23514") || (e.code() & 0xff) == SQLITE_CONSTRAINT;
}

}  // namespace syt
