#include "core/data/workstation.h"

#include "core/data/apppaths.h"
#include "core/data/failurelog.h"
#include "core/data/inifile.h"

#include <QCryptographicHash>
#include <QSysInfo>
#include <QUuid>

namespace syt {

namespace {

const QString kSection = QStringLiteral("WORKSTATION");
const QString kKey = QStringLiteral("ID");

}  // namespace

QString WorkstationKey()
{
    IniFile ini = Config();
    const QString kept = ini.ReadString(kSection, kKey).trimmed();
    if (!kept.isEmpty())
        return kept;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        ini.WriteString(kSection, kKey, made);
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("本机收银台编号未能写入配置文件"), e);
        const QByteArray place = (QSysInfo::machineHostName() + u'|' + AppPaths::programDir()).toUtf8();
        return QStringLiteral("folder-") + QString::fromLatin1(QCryptographicHash::hash(place, QCryptographicHash::Sha1).toHex().left(24));
    }
    // A second program started from the folder at the same moment may have written its own:
    // both take what the file holds.
    const QString written = ini.ReadString(kSection, kKey).trimmed();
    return written.isEmpty() ? made : written;
}

}  // namespace syt
