#pragma once
// A statement's tokens as SQLite and a server read it: comments ("--", "/* */") and layout
// gone, words and names in lower case (neither engine tells their case apart outside
// quotes), quoted texts as they stand. For comparing statements by what they say, not by how
// they are written.
//
//     for (const SqlToken& t : SqlTokens(create)) ... t.text, t.quoted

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

}  // namespace syt
