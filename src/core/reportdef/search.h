#pragma once
// The search bar of the detail reports: a search key (the column searched), fuzzy or exact
// matching, and the key remembered per screen in config.ini [CHAXUN].

#include "core/util/error.h"
#include "core/data/db.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <stdexcept>

namespace syt::reports {

// Input the report cannot turn into a statement (a goods code that is no integer). The
// message is shown as it stands.
class ReportInputError : public InputRefusal {
public:
    using InputRefusal::InputRefusal;
};

struct SearchKey {
    QString caption;         // the combo's entry, "按[拼音码]"
    QString column;          // the column it searches, "pym"
    bool goodsCode = false;  // the goods code: digits only, integer parameter
};

// The goods keys of a goods detail report, in the combo's order: 拼音码, 代号, 品牌品名, 条码,
// 自编码.
QVector<SearchKey> GoodsSearchKeys();

enum class MatchMode { Fuzzy, Exact };  // "模糊查询" / "精确查询"

// One condition to append to a statement: its text (starting with " and ", or empty) and
// the values of its placeholders.
struct Condition {
    QString sql;
    Params params;
};

// The search condition on key's column for the search text (trimmed here, refused when too
// long, core/util/search.h):
//   fuzzy " and col like :c escape '\'" with ContainsPattern(text): the text as typed
//   anywhere, "%" and "_" included; exact " and col=:c" with the text;
//   the goods code binds the text's integer value (fuzzy " and cast(col as text) like :c",
//   the whole code), and with an empty text adds nothing (fuzzy) or " and goodsid=0" (exact,
//   no rows).
// Throws ReportInputError when a goods code is no integer, InputRefusal when the text is too
// long.
Condition SearchCondition(const SearchKey& key, MatchMode mode, const QString& text,
                          const QString& param = QStringLiteral(":c"));

// Whether SearchCondition leaves out only the rows whose column is null: a fuzzy search of a
// text key with nothing typed ("%%" matches every value, the empty text included).
bool SearchesEveryValue(const SearchKey& key, MatchMode mode, const QString& text);

// The integer of a goods-code text; throws ReportInputError when it is none.
int GoodsCodeValue(const QString& text);

// True for the keys the search text takes while the key is the goods code: digits,
// Backspace and Enter (as texts of a key press: "0".."9", "\b", "\r").
bool GoodsCodeAccepts(const QString& keyText);

// The remembered search key of a screen: config.ini [CHAXUN] iniKey, empty when the file
// or the key is missing.
QString RememberedSearchKey(const QString& iniKey);
// Writes it, creating config.ini when it is missing.
void RememberSearchKey(const QString& iniKey, const QString& text);

// The entry current after the window shows: the entry with the remembered text, 0 when
// nothing is remembered, -1 when the remembered text was typed and names no entry.
int RestoredSearchEntry(const QVector<SearchKey>& keys, const QString& remembered);

}  // namespace syt::reports
