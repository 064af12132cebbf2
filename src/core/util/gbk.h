#pragma once
// GBK bytes: search codes and printer text work on the bytes the shop's printers and
// older files use. A character that GBK cannot hold becomes '?'.

#include <QByteArray>
#include <QString>

namespace syt {

QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);

}  // namespace syt
