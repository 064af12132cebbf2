#pragma once
// The receipt printer and the cash drawer behind it, split as command set x transport:
// a command set turns receipt lines and the drawer pulse into bytes (EscPosCommands), a
// transport carries bytes to the printer (a port's device file, or a raw job to a named
// printer of the print system). Another dialect or another way to a printer is one class.
//
// What the till calls (after its commit, or where its steps say):
//     OpenCashDrawer(db);                           // F4, 开钱箱: the ways t_jbsz names
//     SendFileToReceiptPort(db, AppPaths::outputTxt());   // the text receipt to its port
//     SendRawToPrinter(printer, "", bytes);         // a raw job; false when it failed
//     SendRawToPort("LPT1");                        // the pulse to a port; throws DeviceError
//
// Transports come from the program's PrinterTransports: the Linux one maps port names
// through ports.h and runs raw jobs as "lp -d <printer> -o raw" (program and arguments as
// a list, never a shell). Tests install RecordingTransports, or point config.ini
// [DUANKOU] LPT1 at a temp file or FIFO, or catch the raw job with SetPrinterCommandRunner.

#include "devices/ports.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace syt {
class Db;
}

namespace syt::devices {

// Carries bytes to a printer; throws DeviceError when they cannot be delivered.
class PrinterTransport {
public:
    virtual ~PrinterTransport() = default;
    virtual void send(const QByteArray& bytes) = 0;
};

// Writes to a device file (a parallel or USB printer port, or any file that stands in for
// one). It is never created: a port that is not there is an error, and a FIFO without a
// reader fails at once instead of waiting.
class PortTransport : public PrinterTransport {
public:
    explicit PortTransport(QString path) : m_path(std::move(path)) {}
    void send(const QByteArray& bytes) override;

private:
    QString m_path;
};

// A port whose device file is not there (a printer never plugged in, no driver for it).
// The message names the file; the system's words are the detail, for the error log.
class PortMissing : public DeviceError {
public:
    PortMissing(const QString& path, const QString& systemText);
    QString path() const { return m_path; }

private:
    QString m_path;
};

// One raw print job to a named printer of the print system.
class RawJobTransport : public PrinterTransport {
public:
    explicit RawJobTransport(QString printer, QString documentName = QString())
        : m_printer(std::move(printer)), m_document(std::move(documentName)) {}
    void send(const QByteArray& bytes) override;

private:
    QString m_printer;
    QString m_document;
};

// The bytes of a printer dialect.
class ReceiptCommandSet {
public:
    virtual ~ReceiptCommandSet() = default;
    // One receipt line: its bytes as they are (GBK) and the line end.
    virtual QByteArray line(const QByteArray& text) const = 0;
    virtual QByteArray drawerPulse() const = 0;
};

// Plain GBK text with CR LF line ends and the ESC p drawer pulse. A control byte inside a line
// (a line end, ESC, GS: what the printer takes for a command) is sent as a blank: a line is
// text, nothing else.
class EscPosCommands : public ReceiptCommandSet {
public:
    QByteArray line(const QByteArray& text) const override;
    QByteArray drawerPulse() const override;
};

// A printer: a command set over a transport. Each call is one delivery.
class ReceiptPrinter {
public:
    ReceiptPrinter(std::unique_ptr<ReceiptCommandSet> commands, std::unique_ptr<PrinterTransport> transport);
    void printLines(const QList<QByteArray>& lines);
    void kickDrawer();

private:
    std::unique_ptr<ReceiptCommandSet> m_commands;
    std::unique_ptr<PrinterTransport> m_transport;
};

// Where transports come from.
class PrinterTransports {
public:
    virtual ~PrinterTransports() = default;
    // The transport of a port name of the settings; throws DeviceError for a name that is
    // not LPT1..LPT6 or USB001..USB006.
    virtual std::unique_ptr<PrinterTransport> port(const QString& portName) = 0;
    virtual std::unique_ptr<PrinterTransport> printer(const QString& printerName, const QString& documentName) = 0;
};

class LinuxTransports : public PrinterTransports {
public:
    std::unique_ptr<PrinterTransport> port(const QString& portName) override;
    std::unique_ptr<PrinterTransport> printer(const QString& printerName, const QString& documentName) override;
};

// Tests: records each delivery; a target listed in failing throws instead.
class RecordingTransports : public PrinterTransports {
public:
    struct Delivery {
        QString kind;    // "port" or "printer"
        QString target;  // the port or printer name
        QByteArray bytes;
    };
    std::unique_ptr<PrinterTransport> port(const QString& portName) override;
    std::unique_ptr<PrinterTransport> printer(const QString& printerName, const QString& documentName) override;

    QList<Delivery> deliveries;
    QStringList failing;
};

// The program's transports (LinuxTransports until others are installed).
PrinterTransports& Transports();
// Installs transports and returns the ones replaced; null puts the Linux ones back.
std::shared_ptr<PrinterTransports> SetPrinterTransports(std::shared_ptr<PrinterTransports> transports);

// Programs of the print system (lp, lpstat) run with their arguments as a list and the
// given input on stdin. Tests catch them with SetPrinterCommandRunner.
struct PrinterCommand {
    QString program;
    QStringList arguments;
    QByteArray input;
};
struct PrinterCommandResult {
    bool ok = false;  // started and ended with exit code 0
    QByteArray output;
};
using PrinterCommandRunner = std::function<PrinterCommandResult(const PrinterCommand&)>;
PrinterCommandRunner SetPrinterCommandRunner(PrinterCommandRunner runner);
PrinterCommandResult RunPrinterCommand(const PrinterCommand& command);

// The drawer pulse (or any bytes) as one raw job to a printer; false when it failed. No
// message: the drawer stays shut.
bool SendRawToPrinter(const QString& printerName, const QString& documentName, const QByteArray& data);

// Writes the drawer pulse to a port name of the settings. Throws DeviceError with
// "[OpenMoneyBox]开钱箱出错！..." and the reason when the port cannot be written.
void SendRawToPort(const QString& portName);

// Kicks the drawer the ways t_jbsz says: through the printer DAYINJI when
// QIANXIANGJIEKOUONE is set, to the port QIANXIANGJIEKOU when QIANXIANGJIEKOUTWO is set;
// both, or neither. A failure of either way (no printer chosen, a job the printer refused, a
// port that cannot be written) throws DeviceError with "[OpenMoneyBox]开钱箱出错！..." and
// the reason, after both ways were tried.
void OpenCashDrawer(Db& db);

// Copies a prepared text file (GBK lines) to the receipt port of t_jbsz (USBKOUJIEKOU when
// USBKOU is set, else BINGKOUJIEKOU when BINGKOU is set), each line ended with CR LF.
// Throws DeviceError when the file or the port cannot be used, told in Chinese: a port that
// is not there as "找不到小票打印机的端口 /dev/lp0，请在收银设置中选择接口", one that takes
// nothing by its cause (no right, no device behind it, busy); the system's words in its detail.
void SendFileToReceiptPort(Db& db, const QString& fileName);

// The printer a text receipt goes to for the rest of the run: the one chosen in the
// printer detection of the settings screen; empty names the system's default printer.
struct TextPrinterChoice {
    QString printerName;
    QString outputFile;  // set when the dialog printed to a file
};
TextPrinterChoice CurrentTextPrinter();
void SetCurrentTextPrinter(const TextPrinterChoice& choice);

// The device (URI) behind a printer of the print system, as lpstat names it; empty when
// unknown.
QString PrinterDeviceUri(const QString& printerName);

}  // namespace syt::devices
