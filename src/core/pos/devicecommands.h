#pragma once
// The bytes the till's devices understand and the rules that pick a device from the
// settings row. No device is touched here: src/devices sends what these build.

#include <QByteArray>
#include <QString>
#include <optional>

namespace syt::pos {

// Lamps of the customer display.
enum class DisplayLamp { None = 0, UnitPrice = 1, Total = 2, Received = 3, Change = 4 };

// ESC 's' digit: lights one lamp (0 puts every lamp out).
QByteArray DisplayLampCommand(DisplayLamp lamp);
// ESC 'Q' 'A' text CR: shows the text, a decimal number as the caller has it, in ASCII.
QByteArray DisplayValueCommand(const QString& text);

// ESC 'p' 0 60 255: the pulse that opens a drawer on pin 2.
QByteArray CashDrawerPulse();

// Where and how fast the display is opened: port 1-6, rate 2400 or 9600.
struct DisplayOpening {
    int port = 0;
    int rate = 0;
    bool operator==(const DisplayOpening&) const = default;
};
// The opening rule: port text "COM1".."COM6" and rate text "2400" or "9600" (both trimmed);
// anything else opens nothing.
std::optional<DisplayOpening> DisplayOpeningFor(const QString& portText, const QString& rateText);

// Receipt printer and drawer ports the settings offer: "LPT1".."LPT6" and "USB001".."USB006"
// (letter case ignored, as the ports were). The canonical upper-case name, or empty when
// the text names no such port: such a text is never opened as a path.
QString PrinterPortName(const QString& text);

// Serial port names "COM1".."COM6" for port numbers 1-6.
QString SerialPortName(int port);

}  // namespace syt::pos
