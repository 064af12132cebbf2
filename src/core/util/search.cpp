#include "core/util/search.h"

namespace syt {

void CheckSearchText(const QString& text)
{
    if (text.size() > MaxSearchTextLength)
        throw Error(QStringLiteral("查询内容太长（最多%1个字），请缩短后再查询").arg(MaxSearchTextLength));
}

QString ContainsPattern(const QString& text)
{
    CheckSearchText(text);
    return QStringLiteral("%") + text + QStringLiteral("%");
}

}  // namespace syt
