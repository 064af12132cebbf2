#pragma once
// The names the shop's records are known by (goods, members, partners, employees), typed in
// an editor or read from a workbook. A name stands on one line of a list, a slip or a
// receipt, where a control character would break the line or reach the printer as a
// command; it always came in by accident (a line break typed with Alt+Enter in a cell, a
// tab or a line pasted from elsewhere), so it becomes a blank rather than a refusal, which
// would only make the shop type again a name whose meaning was clear.

#include <QString>

namespace syt {

// The name with each run of control characters (U+0000-U+001F, U+007F-U+009F) made one
// blank and the blanks around it removed; never a null string.
QString PlainName(const QString& typed);

}  // namespace syt
