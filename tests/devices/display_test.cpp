// The customer display driver on a real pseudo-terminal: the test holds the master end
// and reads what the display would receive, and holds the terminal's own end open too, to
// write a mark of its own after what the display was sent.
#include "core/data/db.h"
#include "core/data/inifile.h"
#include "core/util/scopedhook.h"
#include "devices/display.h"
#include "support/fixtures.h"
#include "support/waits.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <stdlib.h>
#include <unistd.h>

using namespace syt;
using namespace syt::devices;
using pos::DisplayLamp;

namespace {

class Pty {
public:
    Pty()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0) {
            m_slave = QString::fromLocal8Bit(ptsname(m_master));
            m_own = ::open(ptsname(m_master), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        }
    }
    ~Pty()
    {
        if (m_own >= 0)
            ::close(m_own);
        if (m_master >= 0)
            ::close(m_master);
    }
    QString slave() const { return m_own >= 0 ? m_slave : QString(); }

    // Reads until n bytes came (or the hang guard ran out).
    QByteArray read(int n)
    {
        return readUntil([n](const QByteArray& got) { return got.size() >= n; });
    }
    // Everything the display was sent until now, and nothing it sends later: the display is
    // written before the call that writes it returns, and the terminal hands on what it is
    // written in order, so what comes before a mark written now is all of it.
    QByteArray drain()
    {
        static const QByteArray mark("#drained#");
        if (::write(m_own, mark.constData(), size_t(mark.size())) != mark.size())
            return QByteArray("(the mark could not be written)");
        const QByteArray got = readUntil([](const QByteArray& sofar) { return sofar.endsWith(mark); });
        return got.endsWith(mark) ? got.chopped(mark.size()) : got + QByteArray("(no mark)");
    }

private:
    QByteArray readUntil(const std::function<bool(const QByteArray&)>& enough)
    {
        QByteArray got;
        test::WaitUntil([&] {
            char buf[256];
            for (ssize_t r; (r = ::read(m_master, buf, sizeof buf)) > 0;)
                got.append(buf, int(r));
            return enough(got);
        });
        return got;
    }

    int m_master = -1;
    int m_own = -1;  // the terminal's end, for the mark
    QString m_slave;
};

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

class DisplayTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        test::ShopTest::SetUp();
        ASSERT_FALSE(pty.slave().isEmpty());
        IniFile config = Config();
        config.WriteString(QStringLiteral("DUANKOU"), QStringLiteral("COM3"), pty.slave());
    }
    Pty pty;
    ScopedHook<std::shared_ptr<DisplayDriver>> driver{&SetCustomerDisplay, std::make_shared<SerialDisplayDriver>()};
};

}  // namespace

TEST_F(DisplayTest, ScanTotalAndClearArriveAsBytes)
{
    ASSERT_TRUE(OpenDisplay(QStringLiteral("COM3"), QStringLiteral("9600")));
    ASSERT_TRUE(dynamic_cast<SerialDisplayDriver&>(CustomerDisplay()).isOpen());

    ShowOnDisplay(DisplayLamp::UnitPrice, QStringLiteral("12.5"));  // a scanned line
    EXPECT_EQ(pty.read(11), Hex("1B7331") + Hex("1B514131322E350D"));
    ShowOnDisplay(DisplayLamp::Total, QStringLiteral("268.00"));  // the settlement's total
    EXPECT_EQ(pty.read(13), Hex("1B7332") + Hex("1B5141") + QByteArray("268.00") + Hex("0D"));
    ShowOnDisplay(DisplayLamp::None, QStringLiteral("0.00"));  // cleared
    EXPECT_EQ(pty.read(11), Hex("1B7330") + Hex("1B5141302E30300D"));

    // Opened again without a release in between: later sends still arrive.
    ASSERT_TRUE(OpenDisplay(QStringLiteral("COM3"), QStringLiteral("2400")));
    ShowOnDisplay(DisplayLamp::Change, QStringLiteral("5"));
    EXPECT_EQ(pty.read(8), Hex("1B7334") + Hex("1B5141350D"));
}

TEST_F(DisplayTest, SendsWithoutAnOpenDisplayDoNoHarm)
{
    ShowOnDisplay(DisplayLamp::None, QStringLiteral("0.00"));  // never opened
    EXPECT_TRUE(pty.drain().isEmpty());
    ASSERT_TRUE(OpenDisplay(QStringLiteral("COM3"), QStringLiteral("9600")));
    ReleaseDisplay();
    ReleaseDisplay();  // released twice: nothing happens
    ShowOnDisplay(DisplayLamp::UnitPrice, QStringLiteral("1"));
    EXPECT_TRUE(pty.drain().isEmpty());

    // A port with no device behind it opens nothing, and the sale goes on.
    IniFile config = Config();
    config.WriteString(QStringLiteral("DUANKOU"), QStringLiteral("COM4"), shop->file(QStringLiteral("no-such-tty")));
    EXPECT_TRUE(OpenDisplay(QStringLiteral("COM4"), QStringLiteral("9600")));
    EXPECT_FALSE(dynamic_cast<SerialDisplayDriver&>(CustomerDisplay()).isOpen());
    ShowOnDisplay(DisplayLamp::UnitPrice, QStringLiteral("1"));
}

TEST_F(DisplayTest, OpeningRuleFollowsTheSettingsRow)
{
    auto rec = std::make_shared<RecordingDisplayDriver>();
    ScopedHook<std::shared_ptr<DisplayDriver>> recording(&SetCustomerDisplay, rec);

    db().exec(QStringLiteral("update t_jbsz set QIYONGGUXIAN=0, GUXIANJIEKOU='COM3', BOTELV='9600'"));
    EXPECT_FALSE(OpenDisplayFromSettings(db()));
    ShowOnDisplay(DisplayLamp::None, QStringLiteral("0.00"));  // still sent, to a display never opened
    EXPECT_TRUE(rec->inits.isEmpty());
    EXPECT_EQ(rec->sends, (QList<QByteArray>{Hex("1B7330"), Hex("1B5141302E30300D")}));

    db().exec(QStringLiteral("update t_jbsz set QIYONGGUXIAN=1"));
    EXPECT_TRUE(OpenDisplayFromSettings(db()));
    EXPECT_EQ(rec->inits, (QList<pos::DisplayOpening>{{3, 9600}}));

    db().exec(QStringLiteral("update t_jbsz set GUXIANJIEKOU='COM7'"));
    EXPECT_FALSE(OpenDisplayFromSettings(db()));
    db().exec(QStringLiteral("update t_jbsz set GUXIANJIEKOU='COM3', BOTELV='4800'"));
    EXPECT_FALSE(OpenDisplayFromSettings(db()));
    db().exec(QStringLiteral("delete from t_jbsz"));
    EXPECT_FALSE(OpenDisplayFromSettings(db()));
    EXPECT_EQ(rec->inits.size(), 1);

    ReleaseDisplay();
    EXPECT_EQ(rec->rests, 1);
}
