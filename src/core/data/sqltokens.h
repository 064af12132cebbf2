#pragma once
// A statement's tokens as SQLite and a server read it: comments ("--", "/* */") and layout
// gone, words and names in lower case (neither engine tells their case apart outside
// quotes), quoted texts as they stand. For comparing statements by what they say, not by how
// they are written.
//
//     for (const SqlToken& t : SqlTokens(create)) ... t.text, t.quoted
//     if (StatementWord(sql) == QLatin1String("select")) ...

#include <QString>
#include <QVector>

namespace syt {

struct SqlToken {
    QString text;         // a word or name in lower case, a quoted text as it stands, or one sign
    bool quoted = false;  // a name in quotes: never a keyword
};

// A word runs on over letters, digits, '_' and '$' (a server's dollar quote "$$" is one word,
// and a function body between two of them is read as statements too).
QVector<SqlToken> SqlTokens(const QString& sql);

// The word a statement begins with, read as SqlTokens reads it (blanks, comments and opening
// brackets before it skipped), in lower case: "select" of "/* note */ (select 1)". Empty where
// it begins with anything else (a quoted name, a text, a sign) or holds nothing. Reads no
// further than that word, so that a statement's kind costs little on every statement.
QString StatementWord(const QString& sql);

}  // namespace syt
