/*
 * Checks the byte commands the till sends to its customer display and cash drawer, and the rules
 * that turn stored port and rate texts into a display opening or a printer port name. Each command
 * is compared with a fixed byte sequence, so any change to a command builder shows up here. The
 * port rules are driven by case tables in which a refused text yields no opening or an empty name.
 */
#include "core/pos/devicecommands.h"
#include "core/util/numbers.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::pos;

namespace {
QByteArray Hex(const char* hex)
{
    // QByteArray::fromHex skips characters that are not hex digits, so a typo in an expected
    // literal shortens the expectation instead of failing to build.
    return QByteArray::fromHex(hex);
}
}  // namespace

TEST(DisplayCommands, LampAndValueBytes)
{
    // A cleared display.
    EXPECT_EQ(DisplayLampCommand(DisplayLamp::None), Hex("1B7330"));
    EXPECT_EQ(DisplayValueCommand(QStringLiteral("0.00")), Hex("1B5141302E30300D"));
    // A scanned price of 12.5 in the general number format.
    EXPECT_EQ(DisplayLampCommand(DisplayLamp::UnitPrice), Hex("1B7331"));
    // FloatToStr writes the general number format, so 12.5 is sent as its shortest text and is not
    // padded to two decimals like the cleared display's "0.00".
    EXPECT_EQ(DisplayValueCommand(FloatToStr(12.5)), Hex("1B514131322E350D"));
    EXPECT_EQ(DisplayLampCommand(DisplayLamp::Total), Hex("1B7332"));
    EXPECT_EQ(DisplayLampCommand(DisplayLamp::Received), Hex("1B7333"));
    EXPECT_EQ(DisplayLampCommand(DisplayLamp::Change), Hex("1B7334"));
}

TEST(DrawerCommands, PulseIsEscP)
{
    EXPECT_EQ(CashDrawerPulse(), Hex("1B70003CFF"));
    // The size check catches an expected literal that was cut short, which the byte comparison
    // alone would accept.
    EXPECT_EQ(CashDrawerPulse().size(), 5);
}

TEST(DisplayOpeningRule, PortAndRateTexts)
{
    struct Case {
        const char* port;
        const char* rate;
        // A nullopt marks a refused pair: the cases accept COM1 to COM6 at 2400 or 9600 and refuse
        // COM0, COM7, lower case, empty texts, device paths and 4800.
        std::optional<DisplayOpening> expected;
    } cases[] = {
        {"COM1", "2400", DisplayOpening{1, 2400}},
        {"COM6", "9600", DisplayOpening{6, 9600}},
        {" COM3 ", " 9600 ", DisplayOpening{3, 9600}},  // stored texts are trimmed
        {"COM7", "9600", std::nullopt},
        {"COM0", "9600", std::nullopt},
        {"COM3", "4800", std::nullopt},
        {"com3", "9600", std::nullopt},
        {"", "", std::nullopt},
        {"/dev/ttyS0", "9600", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayOpeningFor(QString::fromUtf8(c.port), QString::fromUtf8(c.rate)), c.expected)
            << c.port << " " << c.rate;
}

TEST(PrinterPorts, OnlyTheOfferedNames)
{
    struct Case {
        const char* text;
        const char* name;
    } cases[] = {
        {"LPT1", "LPT1"},   {"lpt6", "LPT6"},   {"USB001", "USB001"}, {" usb006 ", "USB006"},
        {"LPT7", ""},       {"LPT0", ""},       {"USB007", ""},        {"USB01", ""},
        {"COM1", ""},       {"", ""},           {"/dev/lp0", ""},      {"../../etc/passwd", ""},
        {"LPT1;rm", ""},    {"LPT1\n", "LPT1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrinterPortName(QString::fromUtf8(c.text)), QString::fromUtf8(c.name)) << c.text;
}
