/*
 * Turns settings port names into device file paths. The name is first checked against the allowed
 * forms. Then config.ini [DUANKOU] may give its path, and otherwise a default built from the port
 * digit is used.
 */
#include "devices/ports.h"

#include "core/data/inifile.h"
#include "core/pos/devicecommands.h"

#include <QRegularExpression>

namespace syt::devices {

namespace {

QString Mapped(const QString& name, const QString& fallback)
{
    const QString path = Config().ReadString(QStringLiteral("DUANKOU"), name).trimmed();
    return path.isEmpty() ? fallback : path;
}

}  // namespace

QString SerialDevicePath(const QString& portName)
{
    static const QRegularExpression com(QStringLiteral("^COM([1-6])$"));
    const QRegularExpressionMatch m = com.match(portName.trimmed());
    if (!m.hasMatch())
        return QString();
    const int n = m.captured(1).toInt();
    // Example: "COM3" with no key in config.ini maps to /dev/ttyS2.
    return Mapped(portName.trimmed(), QStringLiteral("/dev/ttyS") + QString::number(n - 1));
}

QString PrinterDevicePath(const QString& portName)
{
    const QString name = pos::PrinterPortName(portName);
    if (name.isEmpty())
        return QString();
    // The last character is the port digit, so "USB002" gives /dev/usb/lp1 and "LPT1" gives
    // /dev/lp0.
    const int n = name.right(1).toInt();
    const QString fallback = name.startsWith(QLatin1String("LPT"))
                                 ? QStringLiteral("/dev/lp") + QString::number(n - 1)
                                 : QStringLiteral("/dev/usb/lp") + QString::number(n - 1);
    return Mapped(name, fallback);
}

}  // namespace syt::devices
