#pragma once
// Search texts of the lists and reports. What is typed is searched for as it stands: a LIKE
// pattern made here escapes '%', '_' and the escape character '\' itself, and goes with the
// condition of LikeSql (" like :c escape '\'"). A text longer than any name, code or remark
// of a shop is refused in words before it reaches SQL, by fuzzy and exact searches alike
// (SQLite stops a LIKE pattern of 50,000 bytes with its own English error).

#include "core/util/error.h"

#include <QString>

namespace syt {

inline constexpr int MaxSearchTextLength = 200;

// Throws InputRefusal("查询内容太长…") when the text is longer than MaxSearchTextLength.
void CheckSearchText(const QString& text);
// The text for an exact search ("col=:a"), after CheckSearchText.
QString ExactSearchText(const QString& text);
// The text with '\', '%' and '_' escaped, after CheckSearchText: with LikeSql it matches the
// text itself, letter case ignored for ASCII as LIKE does.
QString LiteralPattern(const QString& text);
// "%" + LiteralPattern(text) + "%": with LikeSql it finds the text anywhere.
QString ContainsPattern(const QString& text);
// "<column> like <param> escape '\'", the condition that takes the patterns above; column
// and param are fixed names of the statement, never typed text.
QString LikeSql(const QString& column, const QString& param);

}  // namespace syt
