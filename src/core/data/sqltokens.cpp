/*
 * Splits SQL text into tokens by scanning it once through nextToken, which skips blanks and
 * comments; SqlTokens gathers every token, while StatementWord stops at the first one that is
 * neither a quoted name nor "(".
 */
#include "core/data/sqltokens.h"

#include <algorithm>

namespace syt {

namespace {

bool isWordChar(QChar c)
{
    // Any character above 0x7f counts as part of a word, so a non-ASCII name reads as one word.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() > 0x7f;
}

// The token at or after i (blanks and comments skipped), with i moved past it; false at the
// end of the text. The one reading of a statement's text that both SqlTokens and
// StatementWord take.
bool nextToken(const QString& sql, qsizetype& i, SqlToken& token)
{
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // A line comment stops before its newline; the newline is then skipped as a blank.
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'') {
            qsizetype j = i + 1;
            // A doubled quote is one quote inside the text and is stepped over by two, so 'it''s'
            // ends at its last quote.
            while (j < n && !(sql[j] == u'\'' && !(j + 1 < n && sql[j + 1] == u'\'')))
                j += sql[j] == u'\'' ? 2 : 1;
            token = {sql.mid(i, std::min(j + 1, n) - i), false};
            i = j + 1;
            return true;
        } else if (c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString name;
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    // Only "" and `` have a doubled-close escape; a bracketed name ends at its
                    // first ']'.
                    if (close != u']' && j + 1 < n && sql[j + 1] == close) {
                        name += close;
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += sql[j++];
            }
            // The quotes are dropped and the name lower-cased, so "Name" gives the text name with
            // quoted set.
            token = {name.toLower(), true};
            i = j + 1;
            return true;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            token = {sql.mid(i, j - i).toLower(), false};
            i = j;
            return true;
        } else {
            token = {QString(c), false};
            ++i;
            return true;
        }
    }
    return false;
}

}  // namespace

QVector<SqlToken> SqlTokens(const QString& sql)
{
    QVector<SqlToken> out;
    SqlToken t;
    for (qsizetype i = 0; nextToken(sql, i, t);)
        out.append(t);
    return out;
}

QString StatementWord(const QString& sql)
{
    SqlToken t;
    for (qsizetype i = 0; nextToken(sql, i, t);) {
        if (t.quoted)
            return {};
        // Opening brackets are skipped: "((select" yields select.
        if (t.text != QLatin1String("("))
            return isWordChar(t.text.front()) ? t.text : QString();
    }
    return {};
}

}  // namespace syt
