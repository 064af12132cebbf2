/*
 * Builds the byte commands for the customer display and the cash drawer, and checks the settings'
 * port texts against fixed patterns; nothing here opens a device.
 */
#include "core/pos/devicecommands.h"

#include <QRegularExpression>

namespace syt::pos {

namespace {
constexpr char kEsc = '\x1B';
}

QByteArray DisplayLampCommand(DisplayLamp lamp)
{
    QByteArray b;
    b += kEsc;
    b += 's';
    // The digit is '0' plus the enum value, so Change gives '4' and None gives '0'.
    b += char('0' + int(lamp));
    return b;
}

QByteArray DisplayValueCommand(const QString& text)
{
    QByteArray b;
    b += kEsc;
    b += "QA";
    b += text.toLatin1();
    b += '\r';
    return b;
}

QByteArray CashDrawerPulse()
{
    // The length is given explicitly because the bytes contain a zero byte, which would otherwise
    // end the array early.
    return QByteArray("\x1B\x70\x00\x3C\xFF", 5);
}

std::optional<DisplayOpening> DisplayOpeningFor(const QString& portText, const QString& rateText)
{
    // The pattern is anchored and the text trimmed, so "COM7", "COM10" and "xCOM1" open nothing.
    static const QRegularExpression com(QStringLiteral("^COM([1-6])$"));
    const QRegularExpressionMatch m = com.match(portText.trimmed());
    const QString rate = rateText.trimmed();
    if (!m.hasMatch() || (rate != QLatin1String("2400") && rate != QLatin1String("9600")))
        return std::nullopt;
    return DisplayOpening{m.captured(1).toInt(), rate.toInt()};
}

QString PrinterPortName(const QString& text)
{
    static const QRegularExpression port(QStringLiteral("^(LPT[1-6]|USB00[1-6])$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString t = text.trimmed();
    // The match ignores letter case but the result is upper-cased, so " lpt2" gives "LPT2".
    return port.match(t).hasMatch() ? t.toUpper() : QString();
}

QString SerialPortName(int port)
{
    return QStringLiteral("COM") + QString::number(port);
}

}  // namespace syt::pos
