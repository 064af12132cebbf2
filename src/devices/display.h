#pragma once
// The customer pole display. The till speaks to it through a driver with three calls:
// com_init opens the display on a port number 1-6 at 2400 or 9600 baud, com_send passes
// command bytes (harmless while nothing is open), com_rest releases it. Nothing reports
// a failure: an absent display simply shows nothing and the sale goes on.
//
//     OpenDisplayFromSettings(db);                 // the till's creation: t_jbsz decides
//     ShowOnDisplay(pos::DisplayLamp::UnitPrice, "12.5");
//     ReleaseDisplay();                            // the till closes
//
// The program has one driver (CustomerDisplay()); tests install a RecordingDisplayDriver or
// point config.ini [DUANKOU] COMn at a pseudo-terminal.

#include "core/pos/devicecommands.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class QSerialPort;

namespace syt {
class Db;
}

namespace syt::devices {

class DisplayDriver {
public:
    virtual ~DisplayDriver() = default;
    virtual void com_init(int port, int rate) = 0;
    virtual void com_send(const QByteArray& command) = 0;
    virtual void com_rest() = 0;
};

// The display on a serial port, 8 data bits, no parity, one stop bit. The port number n
// is the device of COMn (ports.h). A new com_init closes what was open first.
class SerialDisplayDriver : public DisplayDriver {
public:
    SerialDisplayDriver();
    ~SerialDisplayDriver() override;
    void com_init(int port, int rate) override;
    void com_send(const QByteArray& command) override;
    void com_rest() override;
    bool isOpen() const;

private:
    std::unique_ptr<QSerialPort> m_port;
};

// Tests: records every call.
class RecordingDisplayDriver : public DisplayDriver {
public:
    void com_init(int port, int rate) override { inits << pos::DisplayOpening{port, rate}; }
    void com_send(const QByteArray& command) override { sends << command; }
    void com_rest() override { ++rests; }

    QList<pos::DisplayOpening> inits;
    QList<QByteArray> sends;
    int rests = 0;
};

// The program's driver (a SerialDisplayDriver until one is installed). UI thread only.
DisplayDriver& CustomerDisplay();
// Installs a driver and returns the one it replaces; null puts the serial driver back.
// For ScopedHook.
std::shared_ptr<DisplayDriver> SetCustomerDisplay(std::shared_ptr<DisplayDriver> driver);

// Lights the lamp, then shows the text: two sends, whether or not the display was opened.
void ShowOnDisplay(pos::DisplayLamp lamp, const QString& text);
// The opening rule: com_init when the texts name COM1..COM6 and 2400 or 9600, else
// nothing. Returns whether it opened.
bool OpenDisplay(const QString& portText, const QString& rateText);
// The till's opening: the first t_jbsz row with QIYONGGUXIAN set opens its port and rate.
bool OpenDisplayFromSettings(Db& db);
// com_rest.
void ReleaseDisplay();

}  // namespace syt::devices
