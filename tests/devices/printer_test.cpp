// The drawer and the receipt port with real stand-ins: a temp file or FIFO for a port,
// the raw-job hook for a printer of the print system.
#include "core/data/db.h"
#include "core/data/inifile.h"
#include "core/util/gbk.h"
#include "core/util/scopedhook.h"
#include "devices/ports.h"
#include "devices/printer.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace syt;
using namespace syt::devices;

namespace {

const QByteArray kPulse = QByteArray::fromHex("1B70003CFF");

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class PrinterTest : public test::ShopTest {
protected:
    // Maps a port name to a file of the temp folder, created empty.
    QString mapPort(const char* port, const char* file, bool create = true)
    {
        const QString path = shop->file(QString::fromUtf8(file));
        if (create)
            WriteFile(path, {});
        IniFile config = Config();
        config.WriteString(QStringLiteral("DUANKOU"), QLatin1String(port), path);
        return path;
    }
    void settings(const QString& assignments) { db().exec(QStringLiteral("update t_jbsz set ") + assignments); }

    // The raw jobs the print system would have run.
    QList<PrinterCommand> jobs;
    bool jobsSucceed = true;
    ScopedHook<PrinterCommandRunner> runner{&SetPrinterCommandRunner, [this](const PrinterCommand& c) {
                                                jobs << c;
                                                return PrinterCommandResult{jobsSucceed, {}};
                                            }};
};

}  // namespace

TEST(Ports, DefaultDevicesAndConfigMapping)
{
    test::TempShop shop(false);
    EXPECT_EQ(SerialDevicePath(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(SerialDevicePath(QStringLiteral("COM6")), QStringLiteral("/dev/ttyS5"));
    EXPECT_EQ(PrinterDevicePath(QStringLiteral("LPT2")), QStringLiteral("/dev/lp1"));
    EXPECT_EQ(PrinterDevicePath(QStringLiteral("usb001")), QStringLiteral("/dev/usb/lp0"));
    for (const char* refused : {"COM7", "LPT7", "", "/dev/lp0", "../x", "PRN"}) {
        EXPECT_TRUE(SerialDevicePath(QString::fromUtf8(refused)).isEmpty()) << refused;
        EXPECT_TRUE(PrinterDevicePath(QString::fromUtf8(refused)).isEmpty()) << refused;
    }
    IniFile config = Config();
    config.WriteString(QStringLiteral("DUANKOU"), QStringLiteral("COM2"), QStringLiteral("/dev/ttyUSB0"));
    config.WriteString(QStringLiteral("DUANKOU"), QStringLiteral("USB003"), QStringLiteral("/dev/usb/lp7"));
    EXPECT_EQ(SerialDevicePath(QStringLiteral("COM2")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(PrinterDevicePath(QStringLiteral("USB003")), QStringLiteral("/dev/usb/lp7"));
}

TEST_F(PrinterTest, DrawerOnThePortWritesThePulse)
{
    const QString lpt = mapPort("LPT2", "lpt2");
    settings(QStringLiteral("QIANXIANGJIEKOUTWO=1, QIANXIANGJIEKOU='LPT2', DAYINJI='收银机'"));
    WriteFile(lpt, "old bytes");
    OpenCashDrawer(db());
    EXPECT_EQ(ReadFile(lpt), kPulse);  // the port is written afresh
    EXPECT_TRUE(jobs.isEmpty());       // the printer way is off
}

TEST_F(PrinterTest, DrawerOnAFifoReachesTheReader)
{
    const QString fifo = shop->file(QStringLiteral("usb1.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    IniFile config = Config();
    config.WriteString(QStringLiteral("DUANKOU"), QStringLiteral("USB001"), fifo);

    // No reader yet: the port fails at once instead of hanging the till.
    try {
        SendRawToPort(QStringLiteral("USB001"));
        ADD_FAILURE() << "no error";
    } catch (const DeviceError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("[OpenMoneyBox]开钱箱出错！"))) << e.message().toStdString();
    }

    // A reader: its end opened first (at once, as no writer is needed for that), so the port
    // finds it there and writes the pulse without waiting for anyone.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    SendRawToPort(QStringLiteral("usb001"));
    // All it wrote, up to the end it left by closing the port.
    QByteArray got;
    char buf[64];
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;)
        got.append(buf, int(n));
    ::close(reader);
    EXPECT_EQ(got, kPulse);
}

TEST_F(PrinterTest, DrawerOnThePrinterRunsARawJob)
{
    const QString lpt = mapPort("LPT1", "lpt1");
    settings(QStringLiteral("QIANXIANGJIEKOUONE=1, DAYINJI='收银机', QIANXIANGJIEKOU='LPT1'"));
    OpenCashDrawer(db());
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].program, QStringLiteral("lp"));
    EXPECT_EQ(jobs[0].arguments,
              (QStringList{QStringLiteral("-d"), QStringLiteral("收银机"), QStringLiteral("-o"), QStringLiteral("raw")}));
    EXPECT_EQ(jobs[0].input, kPulse);
    EXPECT_TRUE(ReadFile(lpt).isEmpty());

    // Both ways: one kick goes to the printer and to the port.
    settings(QStringLiteral("QIANXIANGJIEKOUTWO=1"));
    OpenCashDrawer(db());
    EXPECT_EQ(jobs.size(), 2);
    EXPECT_EQ(ReadFile(lpt), kPulse);

    // A raw job that fails on its own: false, no message.
    jobsSucceed = false;
    EXPECT_FALSE(SendRawToPrinter(QStringLiteral("收银机"), QStringLiteral("钱箱"), kPulse));
    EXPECT_EQ(jobs.last().arguments.mid(4), (QStringList{QStringLiteral("-t"), QStringLiteral("钱箱")}));
    // No printer named: nothing is run.
    const qsizetype before = jobs.size();
    EXPECT_FALSE(SendRawToPrinter(QString(), QString(), kPulse));
    EXPECT_EQ(jobs.size(), before);
}

// The drawer on the printer says why it stays shut, as on the port: no printer chosen (nothing
// is run), or a printer that refuses the job. With both ways set the port is still kicked.
TEST_F(PrinterTest, ADrawerOnThePrinterThatFailsRaisesTheDrawerMessage)
{
    const QString lpt = mapPort("LPT1", "lpt1");
    const QString head = QStringLiteral("[OpenMoneyBox]开钱箱出错！请检查连接，没有钱箱请将系统设置的“钱箱接口”选择成空的。\r");
    const struct {
        const char* settings;
        bool jobsSucceed;
        const char* reason;
        int jobs;
        QByteArray port;
    } cases[] = {
        {"QIANXIANGJIEKOUONE=1, QIANXIANGJIEKOUTWO=0, DAYINJI=''", true, "没有指定打印机", 0, {}},
        {"QIANXIANGJIEKOUONE=1, QIANXIANGJIEKOUTWO=0, DAYINJI='  '", true, "没有指定打印机", 0, {}},
        {"QIANXIANGJIEKOUONE=1, QIANXIANGJIEKOUTWO=0, DAYINJI='收银机'", false, "打印机[收银机]不能接收打印任务", 1, {}},
        {"QIANXIANGJIEKOUONE=1, QIANXIANGJIEKOUTWO=1, QIANXIANGJIEKOU='LPT1', DAYINJI=''", true, "没有指定打印机", 0, kPulse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        settings(QString::fromUtf8(c.settings));
        jobs.clear();
        jobsSucceed = c.jobsSucceed;
        WriteFile(lpt, {});
        try {
            OpenCashDrawer(db());
            ADD_FAILURE() << "the drawer stayed shut without a word";
        } catch (const DeviceError& e) {
            EXPECT_EQ(e.message(), head + QString::fromUtf8(c.reason));
        }
        EXPECT_EQ(jobs.size(), c.jobs);
        EXPECT_EQ(ReadFile(lpt), c.port);
    }
}

TEST_F(PrinterTest, NoSettingsRowKicksNothing)
{
    const QString lpt = mapPort("LPT1", "lpt1");
    settings(QStringLiteral("QIANXIANGJIEKOUONE=1, QIANXIANGJIEKOUTWO=1, QIANXIANGJIEKOU='LPT1'"));
    db().exec(QStringLiteral("delete from t_jbsz"));
    OpenCashDrawer(db());
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_TRUE(ReadFile(lpt).isEmpty());
}

TEST_F(PrinterTest, ADrawerPortThatFailsOrIsNoPortNameRaisesTheDrawerMessage)
{
    // The settings row holds a path instead of a port name: it is never opened.
    const QString target = shop->file(QStringLiteral("target"));
    WriteFile(target, "keep");
    mapPort("LPT3", "missing-device", false);
    for (const QString& port : {target, QStringLiteral("LPT3"), QString()}) {
        db().exec(QStringLiteral("update t_jbsz set QIANXIANGJIEKOUTWO=1, QIANXIANGJIEKOU=:p"), {{QStringLiteral(":p"), port}});
        try {
            OpenCashDrawer(db());
            ADD_FAILURE() << "no error for " << port.toStdString();
        } catch (const DeviceError& e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("[OpenMoneyBox]开钱箱出错！请检查连接，没有钱箱请将系统设置的“钱箱接口”选择成空的。\r")))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(ReadFile(target), QByteArray("keep"));
    EXPECT_FALSE(QFile::exists(shop->file(QStringLiteral("missing-device"))));  // a port is never created
}

TEST_F(PrinterTest, ReceiptFileGoesToItsPortLineByLine)
{
    const QString lpt = mapPort("LPT1", "lpt1");
    const QString usb = mapPort("USB002", "usb2");
    const QString file = shop->file(QStringLiteral("output.txt"));
    const QByteArray title = ToGbk(QStringLiteral("    石韵建材"));
    WriteFile(file, title + "\r\n" + "-----\n" + "\r\n" + " ");  // mixed line ends, no end on the last line
    settings(QStringLiteral("BINGKOU=1, BINGKOUJIEKOU='LPT1', USBKOUJIEKOU='USB002'"));
    SendFileToReceiptPort(db(), file);
    const QByteArray expected = title + "\r\n-----\r\n\r\n \r\n";
    EXPECT_EQ(ReadFile(lpt), expected);

    settings(QStringLiteral("USBKOU=1"));  // the USB port replaces the parallel one
    SendFileToReceiptPort(db(), file);
    EXPECT_EQ(ReadFile(usb), expected);

    settings(QStringLiteral("USBKOUJIEKOU='/tmp/anything'"));
    EXPECT_THROW(SendFileToReceiptPort(db(), file), DeviceError);
    settings(QStringLiteral("USBKOUJIEKOU='USB002'"));
    try {
        SendFileToReceiptPort(db(), shop->file(QStringLiteral("no-such.txt")));
        ADD_FAILURE() << "no error";
    } catch (const DeviceError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("小票打印出错！")));
    }
}

// A line is text: a control byte in it (ESC @ would reset the printer, a lone CR overprint the
// line) reaches the printer as a blank; GBK's characters pass whole.
TEST_F(PrinterTest, AReceiptLineCarriesNoPrinterCommand)
{
    const QString lpt = mapPort("LPT1", "lpt1");
    const QString file = shop->file(QStringLiteral("output.txt"));
    const QByteArray name = ToGbk(QStringLiteral("仿古砖"));
    WriteFile(file, "\x1b@" + name + "\r2\t\x7f\x1d!\r\n");
    settings(QStringLiteral("BINGKOU=1, BINGKOUJIEKOU='LPT1'"));
    SendFileToReceiptPort(db(), file);
    EXPECT_EQ(ReadFile(lpt), " @" + name + " 2   !\r\n");
}

// A receipt port whose device file is not there (no printer plugged in) says so in Chinese and
// names the file; the system's own words ride along for the error log, and nothing is created.
TEST_F(PrinterTest, AMissingReceiptPortIsToldInChinese)
{
    const QString port = mapPort("LPT1", "missing-lp0", false);
    const QString file = shop->file(QStringLiteral("output.txt"));
    WriteFile(file, "a\r\n");
    settings(QStringLiteral("BINGKOU=1, BINGKOUJIEKOU='LPT1'"));
    try {
        SendFileToReceiptPort(db(), file);
        ADD_FAILURE() << "no error";
    } catch (const DeviceError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("找不到小票打印机的端口 ") + port + QStringLiteral("，请在收银设置中选择接口"));
        EXPECT_EQ(e.detail(), port + QStringLiteral("：") + QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
    EXPECT_FALSE(QFile::exists(port));
}

// A port that is there but takes nothing is told in Chinese too, the system's words kept for
// the error log: a device with nothing behind it (a FIFO without a reader) and a port that is
// no device at all (a folder named in the settings).
TEST_F(PrinterTest, APortThatTakesNothingIsToldInChinese)
{
    const QString fifo = mapPort("LPT1", "lpt1.fifo", false);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = mapPort("LPT2", "lpt2.d", false);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = shop->file(QStringLiteral("output.txt"));
    WriteFile(file, "a\r\n");
    struct Case {
        const char* port;
        QString path;
        QString reason;
        int code;
    };
    for (const Case& c : {Case{"LPT1", fifo, QStringLiteral("端口 ") + fifo + QStringLiteral(" 上没有连接设备"), ENXIO},
                          Case{"LPT2", folder, QStringLiteral("端口 ") + folder + QStringLiteral(" 无法写入"), EISDIR}}) {
        SCOPED_TRACE(c.port);
        settings(QStringLiteral("BINGKOU=1, BINGKOUJIEKOU='%1'").arg(QLatin1String(c.port)));
        try {
            SendFileToReceiptPort(db(), file);
            ADD_FAILURE() << "no error";
        } catch (const DeviceError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("小票打印出错！请检查小票打印机的连接和收银设置中的接口。\n") + c.reason);
            EXPECT_EQ(e.detail(), c.path + QStringLiteral("：") + QString::fromLocal8Bit(std::strerror(c.code)));
        }
    }
    try {
        SendFileToReceiptPort(db(), shop->file(QStringLiteral("no-such.txt")));
        ADD_FAILURE() << "no error";
    } catch (const DeviceError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("小票打印出错！请检查小票打印机的连接和收银设置中的接口。\n无法读取小票内容"));
    }
}

TEST_F(PrinterTest, RecordingTransportsSeeEveryDelivery)
{
    auto rec = std::make_shared<RecordingTransports>();
    ScopedHook<std::shared_ptr<PrinterTransports>> hook(&SetPrinterTransports, rec);
    settings(QStringLiteral("QIANXIANGJIEKOUONE=1, QIANXIANGJIEKOUTWO=1, DAYINJI='收银机', QIANXIANGJIEKOU='lpt1', "
                            "BINGKOU=1, BINGKOUJIEKOU='LPT1'"));
    OpenCashDrawer(db());
    const QString file = shop->file(QStringLiteral("output.txt"));
    WriteFile(file, "a\nb\n");
    SendFileToReceiptPort(db(), file);
    ASSERT_EQ(rec->deliveries.size(), 3);
    EXPECT_EQ(rec->deliveries[0].kind, QStringLiteral("printer"));
    EXPECT_EQ(rec->deliveries[0].target, QStringLiteral("收银机"));
    EXPECT_EQ(rec->deliveries[1].target, QStringLiteral("LPT1"));
    EXPECT_EQ(rec->deliveries[1].bytes, kPulse);
    EXPECT_EQ(rec->deliveries[2].bytes, QByteArray("a\r\nb\r\n"));
    EXPECT_TRUE(jobs.isEmpty());

    rec->failing << QStringLiteral("LPT1");
    EXPECT_THROW(OpenCashDrawer(db()), DeviceError);
}

TEST_F(PrinterTest, PrinterDeviceUriFromTheSpooler)
{
    ScopedHook<PrinterCommandRunner> lpstat(&SetPrinterCommandRunner, [](const PrinterCommand& c) {
        EXPECT_EQ(c.program, QStringLiteral("lpstat"));
        EXPECT_EQ(c.arguments, (QStringList{QStringLiteral("-v"), QStringLiteral("POS58")}));
        return PrinterCommandResult{true, "device for POS58: usb://Gprinter/POS58?serial=1\n"};
    });
    EXPECT_EQ(PrinterDeviceUri(QStringLiteral("POS58")), QStringLiteral("usb://Gprinter/POS58?serial=1"));
    EXPECT_TRUE(PrinterDeviceUri(QStringLiteral("-a")).isEmpty());  // never passed as an option
}
