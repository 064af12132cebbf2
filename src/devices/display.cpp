/*
 * Drives the customer pole display through one program-wide DisplayDriver kept in a function-local
 * shared pointer. CustomerDisplay builds a SerialDisplayDriver on first use, and
 * SetCustomerDisplay swaps in another driver and hands back the old one. OpenDisplay and
 * OpenDisplayFromSettings turn settings text into a port and baud rate for com_init. ShowOnDisplay
 * sends a lamp command, then a value command, and ReleaseDisplay closes the port.
 */
#include "devices/display.h"

#include "core/pos/possettings.h"
#include "devices/ports.h"

#include <QCoreApplication>
#include <QSerialPort>

namespace syt::devices {

namespace {

std::shared_ptr<DisplayDriver>& Installed()
{
    static std::shared_ptr<DisplayDriver> driver;
    return driver;
}

}  // namespace

SerialDisplayDriver::SerialDisplayDriver() : m_port(std::make_unique<QSerialPort>()) {}

SerialDisplayDriver::~SerialDisplayDriver() = default;

void SerialDisplayDriver::com_init(int port, int rate)
{
    // Closing first lets a later com_init switch ports. An unknown port number leaves the display
    // closed.
    m_port->close();
    const QString path = SerialDevicePath(pos::SerialPortName(port));
    if (path.isEmpty())
        return;
    m_port->setPortName(path);
    if (!m_port->open(QIODevice::WriteOnly))
        return;  // no display there: later sends show nothing
    const bool framed = m_port->setBaudRate(rate) && m_port->setDataBits(QSerialPort::Data8) &&
                        m_port->setParity(QSerialPort::NoParity) && m_port->setStopBits(QSerialPort::OneStop) &&
                        m_port->setFlowControl(QSerialPort::NoFlowControl);
    // A port that opened but refused any framing setting is closed again, so com_send treats it as
    // absent.
    if (!framed)
        m_port->close();
}

void SerialDisplayDriver::com_send(const QByteArray& command)
{
    if (!m_port->isOpen() || command.isEmpty())
        return;
    m_port->write(command);
    // A display takes a few bytes at a time; wait briefly so they leave in order.
    m_port->waitForBytesWritten(200);
}

void SerialDisplayDriver::com_rest()
{
    m_port->close();
}

bool SerialDisplayDriver::isOpen() const
{
    return m_port->isOpen();
}

DisplayDriver& CustomerDisplay()
{
    if (!Installed()) {
        Installed() = std::make_shared<SerialDisplayDriver>();
        // The port closes with the application object, not after it.
        qAddPostRoutine([] { Installed().reset(); });
    }
    return *Installed();
}

std::shared_ptr<DisplayDriver> SetCustomerDisplay(std::shared_ptr<DisplayDriver> driver)
{
    // Moving the old driver out leaves the slot empty. A null driver therefore makes the next
    // CustomerDisplay build a fresh serial driver.
    std::shared_ptr<DisplayDriver> previous = std::move(Installed());
    Installed() = std::move(driver);
    return previous;
}

void ShowOnDisplay(pos::DisplayLamp lamp, const QString& text)
{
    DisplayDriver& d = CustomerDisplay();
    d.com_send(pos::DisplayLampCommand(lamp));
    d.com_send(pos::DisplayValueCommand(text));
}

bool OpenDisplay(const QString& portText, const QString& rateText)
{
    const std::optional<pos::DisplayOpening> o = pos::DisplayOpeningFor(portText, rateText);
    if (!o)
        return false;
    CustomerDisplay().com_init(o->port, o->rate);
    return true;
}

bool OpenDisplayFromSettings(Db& db)
{
    const std::optional<pos::PosSettings> s = pos::LoadPosSettings(db);
    if (!s || !s->qiyongguxian)
        return false;
    return OpenDisplay(s->guxianjiekou, s->botelv);
}

void ReleaseDisplay()
{
    CustomerDisplay().com_rest();
}

}  // namespace syt::devices
