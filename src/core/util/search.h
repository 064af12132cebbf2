#pragma once
// Search texts of the list screens. A text longer than any name, code or remark of a shop is
// refused in words before it reaches SQL (SQLite stops a LIKE pattern of 50,000 bytes with
// its own English error).

#include "core/util/error.h"

#include <QString>

namespace syt {

inline constexpr int MaxSearchTextLength = 200;

// Throws Error("查询内容太长…") when the text is longer than MaxSearchTextLength.
void CheckSearchText(const QString& text);
// "%" + text + "%" for a LIKE that finds the text anywhere, after CheckSearchText.
QString ContainsPattern(const QString& text);

}  // namespace syt
