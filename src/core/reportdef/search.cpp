/*
 * Builds the detail reports' search condition and keeps the chosen search key in config.ini.
 * SearchCondition trims and length-checks the text. For the goods code it binds the text's integer
 * value; otherwise it binds the text as a contains pattern or as it stands. The remembered key is
 * read and written under [CHAXUN] and mapped back to a combo entry by caption.
 */
#include "core/reportdef/search.h"

#include "core/data/inifile.h"
#include "core/util/search.h"

namespace syt::reports {

namespace {
const QString kChaxun = QStringLiteral("CHAXUN");
}

QVector<SearchKey> GoodsSearchKeys()
{
    return {
        {QStringLiteral("按[拼音码]"), QStringLiteral("pym")},
        {QStringLiteral("按[代号]"), QStringLiteral("goodsid"), true},
        {QStringLiteral("按[品牌品名]"), QStringLiteral("company")},
        {QStringLiteral("按[条码]"), QStringLiteral("tm")},
        {QStringLiteral("按[自编码]"), QStringLiteral("zbtm")},
    };
}

int GoodsCodeValue(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Any text toInt rejects is refused, with the trimmed text in the message: an empty text, one
    // with non-digits, or a value past the int range.
    if (!ok)
        throw ReportInputError(QStringLiteral("“%1”不是有效的整数").arg(text.trimmed()));
    return v;
}

Condition SearchCondition(const SearchKey& key, MatchMode mode, const QString& text, const QString& param)
{
    const QString c = text.trimmed();
    CheckSearchText(c);
    if (key.goodsCode) {
        if (c.isEmpty())
            return mode == MatchMode::Fuzzy ? Condition{} : Condition{QStringLiteral(" and ") + key.column + QStringLiteral("=0"), {}};
        const int v = GoodsCodeValue(c);
        // LIKE compares text: the code as text, which a server does not make of a number itself.
        if (mode == MatchMode::Fuzzy)
            return {QStringLiteral(" and cast(") + key.column + QStringLiteral(" as text) like ") + param, {{param, v}}};
        return {QStringLiteral(" and ") + key.column + QStringLiteral("=") + param, {{param, v}}};
    }
    if (mode == MatchMode::Fuzzy)
        return {QStringLiteral(" and ") + LikeSql(key.column, param), {{param, ContainsPattern(c)}}};
    return {QStringLiteral(" and ") + key.column + QStringLiteral("=") + param, {{param, c}}};
}

bool SearchesEveryValue(const SearchKey& key, MatchMode mode, const QString& text)
{
    return !key.goodsCode && mode == MatchMode::Fuzzy && text.trimmed().isEmpty();
}

bool GoodsCodeAccepts(const QString& keyText)
{
    if (keyText.size() != 1)
        return false;
    const QChar ch = keyText.at(0);
    // Any key text that is not exactly one character, an empty one included, is refused.
    return (ch >= u'0' && ch <= u'9') || ch == u'\b' || ch == u'\r';
}

QString RememberedSearchKey(const QString& iniKey)
{
    const IniFile ini = Config();
    // A missing config.ini reads as nothing remembered.
    if (!ini.exists())
        return QString();
    return ini.ReadString(kChaxun, iniKey);
}

void RememberSearchKey(const QString& iniKey, const QString& text)
{
    Config().WriteString(kChaxun, iniKey, text);
}

int RestoredSearchEntry(const QVector<SearchKey>& keys, const QString& remembered)
{
    if (remembered.isEmpty())
        return keys.isEmpty() ? -1 : 0;
    for (int i = 0; i < keys.size(); ++i)
        if (keys[i].caption == remembered)
            return i;
    // A remembered text that matches no caption exactly was typed text, so no entry is selected.
    return -1;
}

}  // namespace syt::reports
