/*
 * Checks and escapes typed search text for SQL LIKE conditions. Each function that takes typed
 * text first refuses anything over MaxSearchTextLength. LiteralPattern escapes the text,
 * ContainsPattern wraps it in '%', and LikeSql supplies the matching escape clause.
 */
#include "core/util/search.h"

namespace syt {

void CheckSearchText(const QString& text)
{
    if (text.size() > MaxSearchTextLength)
        throw InputRefusal(QStringLiteral("查询内容太长（最多%1个字），请缩短后再查询").arg(MaxSearchTextLength));
}

QString ExactSearchText(const QString& text)
{
    CheckSearchText(text);
    return text;
}

QString LiteralPattern(const QString& text)
{
    CheckSearchText(text);
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        // Example: "50%_off" becomes "50\%\_off", and ContainsPattern turns it into "%50\%\_off%".
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString ContainsPattern(const QString& text)
{
    return QStringLiteral("%") + LiteralPattern(text) + QStringLiteral("%");
}

QString LikeSql(const QString& column, const QString& param)
{
    return column + QStringLiteral(" like ") + param + QStringLiteral(" escape '\\'");
}

}  // namespace syt
