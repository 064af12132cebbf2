/*
 * Delivers receipt text and the cash drawer pulse. A ReceiptPrinter pairs EscPosCommands, which
 * turns lines and the pulse into bytes, with a PrinterTransport, which writes them to a port's
 * device file or submits them as a raw lp job. Transports, the command runner and the text printer
 * choice live in function-local statics that the Set functions swap. Failures travel as
 * DeviceError, with a message for the cashier and the system's words as detail. The till-facing
 * functions re-wrap these errors with the drawer or receipt heading.
 */
#include "devices/printer.h"

#include "core/pos/devicecommands.h"
#include "core/pos/possettings.h"
#include "devices/ports.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace syt::devices {

namespace {

std::shared_ptr<PrinterTransports>& InstalledTransports()
{
    static std::shared_ptr<PrinterTransports> t;
    return t;
}

PrinterCommandRunner& InstalledRunner()
{
    static PrinterCommandRunner r;
    return r;
}

QString SystemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Runs a print-system program without a shell. ok is true only for a normal exit with code 0. A
// program that does not start within 3 s, or does not finish within 15 s (it is then killed),
// leaves ok false and output empty.
PrinterCommandResult RunProcess(const PrinterCommand& command)
{
    PrinterCommandResult result;
    QProcess p;
    // The print system's own words are parsed (lpstat), so they must not be translated.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(command.program, command.arguments);
    if (!p.waitForStarted(3000))
        return result;
    if (!command.input.isEmpty())
        p.write(command.input);
    // Closing stdin lets lp see the end of the job data; otherwise the wait below would run into
    // its timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(1000);
        return result;
    }
    result.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    result.output = p.readAllStandardOutput();
    return result;
}

// A transport that records into its RecordingTransports.
class RecordingTransport : public PrinterTransport {
public:
    RecordingTransport(RecordingTransports& owner, QString kind, QString target)
        : m_owner(owner), m_kind(std::move(kind)), m_target(std::move(target)) {}
    void send(const QByteArray& bytes) override
    {
        // A target listed in failing simulates an unreachable device so tests reach the error
        // paths; nothing is recorded then.
        if (m_owner.failing.contains(m_target))
            throw DeviceError(m_target + QStringLiteral("：无法写入"));
        m_owner.deliveries.append({m_kind, m_target, bytes});
    }

private:
    RecordingTransports& m_owner;
    QString m_kind;
    QString m_target;
};

const QString kDrawerError =
    QStringLiteral("[OpenMoneyBox]开钱箱出错！请检查连接，没有钱箱请将系统设置的“钱箱接口”选择成空的。");
const QString kReceiptError = QStringLiteral("小票打印出错！请检查小票打印机的连接和收银设置中的接口。");

}  // namespace

PortMissing::PortMissing(const QString& path, const QString& systemText)
    : DeviceError(QStringLiteral("找不到端口 ") + path, systemText), m_path(path)
{
}

void PortTransport::send(const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(m_path);
    // Non-blocking open: a FIFO without a reader fails at once; the writes below block.
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        const QString said = m_path + QStringLiteral("：") + SystemError(code);
        // A missing file or device becomes PortMissing, so SendFileToReceiptPort can name the
        // absent port. Other errno values pick a message by cause.
        if (code == ENOENT || code == ENODEV)
            throw PortMissing(m_path, said);
        // The system's words go to the error log only; the cashier reads what to do.
        switch (code) {
        case EACCES:
        case EPERM:
        case EROFS:
            throw DeviceError(QStringLiteral("没有写入端口 %1 的权限").arg(m_path), said);
        case ENXIO:
            throw DeviceError(QStringLiteral("端口 %1 上没有连接设备").arg(m_path), said);
        case EBUSY:
            throw DeviceError(QStringLiteral("端口 %1 正被其他程序使用").arg(m_path), said);
        default:
            throw DeviceError(QStringLiteral("端口 %1 无法写入").arg(m_path), said);
        }
    }
    // Only the open needed O_NONBLOCK. Clearing it makes the writes wait for a slow printer
    // instead of failing with EAGAIN.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    qsizetype done = 0;
    // write may accept fewer bytes than asked, so the loop resumes at done. EINTR retries, and any
    // other error closes the descriptor before throwing.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            ::close(fd);
            throw DeviceError(QStringLiteral("向端口 %1 写入时出错").arg(m_path), m_path + QStringLiteral("：") + SystemError(code));
        }
        done += n;
    }
    ::close(fd);  // a failure when closing is of no use to anyone
}

void RawJobTransport::send(const QByteArray& bytes)
{
    if (m_printer.trimmed().isEmpty())
        throw DeviceError(QStringLiteral("没有指定打印机"));
    // lp gets its arguments as a list: "-d name -o raw", plus "-t document" when one is given,
    // with the bytes on stdin.
    QStringList args{QStringLiteral("-d"), m_printer, QStringLiteral("-o"), QStringLiteral("raw")};
    if (!m_document.isEmpty())
        args << QStringLiteral("-t") << m_document;
    if (!RunPrinterCommand({QStringLiteral("lp"), args, bytes}).ok)
        throw DeviceError(QStringLiteral("打印机[") + m_printer + QStringLiteral("]不能接收打印任务"));
}

QByteArray EscPosCommands::line(const QByteArray& text) const
{
    // GBK's two-byte characters have no byte below 0x40: only a control byte is changed.
    QByteArray bytes = text;
    // Each byte below 0x20, and 0x7F, becomes a space. So "A\x1Bp" yields "A p\r\n", and an
    // embedded command never reaches the printer.
    for (char& b : bytes)
        if (quint8(b) < 0x20 || quint8(b) == 0x7F)
            b = ' ';
    return bytes + "\r\n";
}

QByteArray EscPosCommands::drawerPulse() const
{
    return pos::CashDrawerPulse();
}

ReceiptPrinter::ReceiptPrinter(std::unique_ptr<ReceiptCommandSet> commands, std::unique_ptr<PrinterTransport> transport)
    : m_commands(std::move(commands)), m_transport(std::move(transport))
{
}

// All lines are joined into one buffer, so the whole receipt goes out in a single send call.
void ReceiptPrinter::printLines(const QList<QByteArray>& lines)
{
    QByteArray bytes;
    for (const QByteArray& l : lines)
        bytes += m_commands->line(l);
    m_transport->send(bytes);
}

void ReceiptPrinter::kickDrawer()
{
    m_transport->send(m_commands->drawerPulse());
}

std::unique_ptr<PrinterTransport> LinuxTransports::port(const QString& portName)
{
    const QString path = PrinterDevicePath(portName);
    // An empty path means the name is not one of the allowed LPT or USB forms; the message quotes
    // the trimmed name.
    if (path.isEmpty())
        throw DeviceError(QStringLiteral("接口[") + portName.trimmed() +
                          QStringLiteral("]不是可用的接口，请选择LPT1～LPT6或USB001～USB006"));
    return std::make_unique<PortTransport>(path);
}

std::unique_ptr<PrinterTransport> LinuxTransports::printer(const QString& printerName, const QString& documentName)
{
    return std::make_unique<RawJobTransport>(printerName, documentName);
}

std::unique_ptr<PrinterTransport> RecordingTransports::port(const QString& portName)
{
    const QString name = pos::PrinterPortName(portName);
    if (name.isEmpty())
        throw DeviceError(QStringLiteral("接口[") + portName.trimmed() +
                          QStringLiteral("]不是可用的接口，请选择LPT1～LPT6或USB001～USB006"));
    // The recorded target is the name PrinterPortName returns, not a device path, so no config.ini
    // mapping is involved.
    return std::make_unique<RecordingTransport>(*this, QStringLiteral("port"), name);
}

std::unique_ptr<PrinterTransport> RecordingTransports::printer(const QString& printerName, const QString&)
{
    return std::make_unique<RecordingTransport>(*this, QStringLiteral("printer"), printerName);
}

PrinterTransports& Transports()
{
    // Created lazily, so installing null through SetPrinterTransports brings back a
    // LinuxTransports on the next call.
    if (!InstalledTransports())
        InstalledTransports() = std::make_shared<LinuxTransports>();
    return *InstalledTransports();
}

std::shared_ptr<PrinterTransports> SetPrinterTransports(std::shared_ptr<PrinterTransports> transports)
{
    std::shared_ptr<PrinterTransports> previous = std::move(InstalledTransports());
    InstalledTransports() = std::move(transports);
    return previous;
}

PrinterCommandRunner SetPrinterCommandRunner(PrinterCommandRunner runner)
{
    PrinterCommandRunner previous = std::move(InstalledRunner());
    InstalledRunner() = std::move(runner);
    return previous;
}

PrinterCommandResult RunPrinterCommand(const PrinterCommand& command)
{
    // An installed runner replaces process execution entirely; an empty std::function falls
    // through to RunProcess.
    if (InstalledRunner())
        return InstalledRunner()(command);
    return RunProcess(command);
}

bool SendRawToPrinter(const QString& printerName, const QString& documentName, const QByteArray& data)
{
    // Only DeviceError becomes false. RawJobTransport throws it for an empty printer name and for
    // a job lp did not accept.
    try {
        Transports().printer(printerName, documentName)->send(data);
        return true;
    } catch (const DeviceError&) {
        return false;
    }
}

void SendRawToPort(const QString& portName)
{
    try {
        ReceiptPrinter(std::make_unique<EscPosCommands>(), Transports().port(portName)).kickDrawer();
    } catch (const DeviceError& e) {
        // The drawer's words and the reason on the next line, joined by a carriage return.
        throw DeviceError(kDrawerError + QStringLiteral("\r") + e.message(), e.detail());
    }
}

void OpenCashDrawer(Db& db)
{
    const pos::DrawerSettings d = pos::ReadDrawerSettings(db);
    // A drawer that stays shut says why, on the printer as on the port; with both ways set
    // each is tried.
    QStringList reasons, details;
    // Runs one way and collects its message and any detail, so a failing printer way does not stop
    // the port way.
    const auto tried = [&](const std::function<void()>& way) {
        try {
            way();
        } catch (const DeviceError& e) {
            reasons << e.message();
            if (!e.detail().isEmpty())
                details << e.detail();
        }
    };
    if (d.printerWay)
        tried([&] { Transports().printer(d.printer, QString())->send(EscPosCommands().drawerPulse()); });
    if (d.portWay)
        tried([&] { ReceiptPrinter(std::make_unique<EscPosCommands>(), Transports().port(d.port)).kickDrawer(); });
    // Reasons follow the drawer heading joined by '\r', and details are joined by '\n'. When both
    // ways fail, the exception carries two reasons.
    if (!reasons.isEmpty())
        throw DeviceError(kDrawerError + QStringLiteral("\r") + reasons.join(u'\r'), details.join(u'\n'));
}

void SendFileToReceiptPort(Db& db, const QString& fileName)
{
    // PortMissing is caught before its base DeviceError so a missing port gets its own message.
    // Every other DeviceError gets the receipt heading.
    try {
        // With no receipt port set, the empty name is refused by Transports().port as a
        // DeviceError.
        const QString port = pos::ReceiptPort(db).value_or(QString());
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw DeviceError(QStringLiteral("无法读取小票内容"), fileName + QStringLiteral("：") + file.errorString());
        // Splitting on '\n' and chopping '\r' accepts LF or CR LF files. For example, "a\r\nb\r\n"
        // gives lines "a" and "b", and line() adds CR LF back.
        QList<QByteArray> lines = file.readAll().split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();  // the end of the last line, not a line of its own
        for (QByteArray& l : lines)
            if (l.endsWith('\r'))
                l.chop(1);
        ReceiptPrinter(std::make_unique<EscPosCommands>(), Transports().port(port)).printLines(lines);
    } catch (const PortMissing& e) {
        throw DeviceError(QStringLiteral("找不到小票打印机的端口 %1，请在收银设置中选择接口").arg(e.path()), e.detail());
    } catch (const DeviceError& e) {
        throw DeviceError(kReceiptError + QStringLiteral("\n") + e.message(), e.detail());
    }
}

namespace {
TextPrinterChoice& CurrentChoice()
{
    // Held only in this function-local static; CurrentTextPrinter returns a copy of it.
    static TextPrinterChoice c;
    return c;
}
}  // namespace

TextPrinterChoice CurrentTextPrinter()
{
    return CurrentChoice();
}

void SetCurrentTextPrinter(const TextPrinterChoice& choice)
{
    CurrentChoice() = choice;
}

QString PrinterDeviceUri(const QString& printerName)
{
    const QString name = printerName.trimmed();
    // A name that starts with '-' would read as an option of lpstat.
    if (name.isEmpty() || name.startsWith(u'-'))
        return QString();
    // When run by RunProcess, lpstat gets LC_ALL=C, so the English line form parsed below holds.
    const PrinterCommandResult r = RunPrinterCommand({QStringLiteral("lpstat"), {QStringLiteral("-v"), name}, {}});
    if (!r.ok)
        return QString();
    // "device for NAME: URI"
    for (const QByteArray& line : r.output.split('\n')) {
        const QString l = QString::fromLocal8Bit(line).trimmed();
        const QString head = QStringLiteral("device for ") + name + QStringLiteral(":");
        if (l.startsWith(head))
            return l.mid(head.size()).trimmed();
    }
    return QString();
}

}  // namespace syt::devices
