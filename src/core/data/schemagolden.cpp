/*
 * Produces each engine's new-database script and a digest over both, plus helpers that compare a
 * kept copy with what the build makes. SchemaMeaning reduces a script to its tokens, one statement
 * per line, leaving out the comment-on statements. GeneratedSchemaDigest hashes the two meanings.
 * ReadSchemaGenerations parses the recorded generation lines. FirstSchemaDifference locates the
 * first differing line for a report.
 */
#include "core/data/schemagolden.h"

#include "core/data/db.h"
#include "core/data/pgschema.h"
#include "core/data/sqltokens.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <utility>

namespace syt {

QString GeneratedSchema(Engine engine)
{
    return engine == Engine::Postgres ? PostgresSchemaSql() : Db::schemaSql();
}

QString GeneratedSchemaDigest()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(SchemaMeaning(GeneratedSchema(Engine::Sqlite)).toUtf8());
    // The separator between the two meanings keeps text that shifts from the end of one engine's
    // script to the start of the other's from giving the same digest.
    hash.addData(QByteArrayView("\n-- server\n"));
    hash.addData(SchemaMeaning(GeneratedSchema(Engine::Postgres)).toUtf8());
    return QStringLiteral("sha256:") + QString::fromLatin1(hash.result().toHex());
}

QString SchemaMeaning(const QString& script)
{
    // A token like $$ or $body$ opens a function body, and the same token closes it. Semicolons
    // between the two do not end the statement.
    static const QRegularExpression dollarQuote(QStringLiteral("^\\$[a-z_]*\\$$"));
    QString out;
    QVector<const SqlToken*> statement;
    QString quote;  // the dollar quote a function body is in
    const auto end = [&] {
        // size > 2 guarantees statement[2] exists. Only an unquoted comment on a view, trigger or
        // function is dropped.
        const bool recorded = statement.size() > 2 && !statement[0]->quoted && statement[0]->text == QLatin1String("comment") &&
                              statement[1]->text == QLatin1String("on") &&
                              QStringList{QStringLiteral("view"), QStringLiteral("trigger"), QStringLiteral("function")}.contains(statement[2]->text);
        if (!recorded) {
            QStringList words;
            for (const SqlToken* t : std::as_const(statement))
                words << (t->quoted ? u'"' + t->text + u'"' : t->text);
            out += words.join(u' ') + u'\n';
        }
        statement.clear();
    };
    const QVector<SqlToken> tokens = SqlTokens(script);
    for (const SqlToken& t : tokens) {
        statement.append(&t);
        if (!t.quoted && dollarQuote.match(t.text).hasMatch())
            quote = quote.isEmpty() ? t.text : quote == t.text ? QString() : quote;
        if (!t.quoted && t.text == QLatin1String(";") && quote.isEmpty())
            end();
    }
    // A last statement with no closing ';' is still written out.
    if (!statement.isEmpty())
        end();
    return out;
}

QMap<int, QString> ReadSchemaGenerations(const QString& text)
{
    QMap<int, QString> out;
    static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+(\\S+)\\s*$"));
    for (const QString& l : text.split(u'\n')) {
        // Lines not of the form "<digits> <one word>", such as '#' comments and blanks, are
        // skipped. A generation listed twice keeps the later line's digest, since QMap::insert
        // replaces.
        if (const QRegularExpressionMatch m = line.match(l); m.hasMatch())
            out.insert(m.captured(1).toInt(), m.captured(2));
    }
    return out;
}

QString FirstSchemaDifference(const QString& name, const QString& kept, const QString& made)
{
    const QStringList a = kept.split(u'\n'), b = made.split(u'\n');
    const qsizetype n = std::max(a.size(), b.size());
    qsizetype statement = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // "(the end)" stands in for the shorter text past its end, so a missing or extra trailing
        // line is reported too.
        const QString x = i < a.size() ? a[i] : QStringLiteral("(the end)");
        const QString y = i < b.size() ? b[i] : QStringLiteral("(the end)");
        // The statement quoted is the one in made (b) that the differing line belongs to.
        if (x != y)
            return QStringLiteral("line %1 of %2, in the statement that begins \"%3\": kept \"%4\", the build makes \"%5\"")
                .arg(i + 1)
                .arg(name, b.value(statement), x, y);
        // A statement begins after the line that ends the last one, comments aside.
        if (i + 1 < b.size() && (y.trimmed().endsWith(u';') || y.trimmed().isEmpty()) && !b[i + 1].trimmed().isEmpty())
            statement = i + 1;
    }
    // Empty means the two texts are equal line by line.
    return {};
}

}  // namespace syt
