#include "core/data/restoremark.h"

#include "core/data/schemastate.h"

#include <QRandomGenerator>

namespace syt {

QString RestoreMarkOf(Db& db)
{
    return SchemaStateValue(db, kRestoredState);
}

QString NewRestoreMark()
{
    // 128 random bits from the system: no two restores draw the same.
    QRandomGenerator* r = QRandomGenerator::system();
    return QStringLiteral("%1%2").arg(r->generate64(), 16, 16, QLatin1Char('0')).arg(r->generate64(), 16, 16, QLatin1Char('0'));
}

QString RestoringText()
{
    return QStringLiteral("正在恢复数据，请稍后再登录");
}

ShopRestoredRefusal::ShopRestoredRefusal()
    : InputRefusal(QStringLiteral("数据已被恢复为备份中的数据，本次没有保存：请重新登录"))
{
}

}  // namespace syt
