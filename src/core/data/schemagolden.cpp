#include "core/data/schemagolden.h"

#include "core/data/db.h"
#include "core/data/pgschema.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace syt {

QString GeneratedSchema(Engine engine)
{
    return engine == Engine::Postgres ? PostgresSchemaSql() : Db::schemaSql();
}

QString GeneratedSchemaDigest()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(GeneratedSchema(Engine::Sqlite).toUtf8());
    hash.addData(QByteArrayView("\n-- server\n"));
    hash.addData(GeneratedSchema(Engine::Postgres).toUtf8());
    return QStringLiteral("sha256:") + QString::fromLatin1(hash.result().toHex());
}

QMap<int, QString> ReadSchemaGenerations(const QString& text)
{
    QMap<int, QString> out;
    static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+(\\S+)\\s*$"));
    for (const QString& l : text.split(u'\n')) {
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
        const QString x = i < a.size() ? a[i] : QStringLiteral("(the end)");
        const QString y = i < b.size() ? b[i] : QStringLiteral("(the end)");
        if (x != y)
            return QStringLiteral("line %1 of %2, in the statement that begins \"%3\": kept \"%4\", the build makes \"%5\"")
                .arg(i + 1)
                .arg(name, b.value(statement), x, y);
        // A statement begins after the line that ends the last one, comments aside.
        if (i + 1 < b.size() && (y.trimmed().endsWith(u';') || y.trimmed().isEmpty()) && !b[i + 1].trimmed().isEmpty())
            statement = i + 1;
    }
    return {};
}

}  // namespace syt
