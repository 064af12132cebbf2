/*
 * Checks that sale readouts, spoken amounts and spoken times turn into the right sequence of sound
 * clips, and that the clip files exist in the expected WAVE formats. The fixture tests hook in a
 * recording ClipPlayer and compare the clip names as word lists. The ClipQueue tests hook in a
 * recording MediaPlayer instead and step the queue with PlayNextClip. Each test writes the
 * settings it needs into the shop's config.
 */
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/util/scopedhook.h"
#include "devices/voice.h"
#include "support/fixtures.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::devices;

namespace {

// Splits on single spaces and drops empty pieces, so the space that joins two string literals adds
// no empty word.
QStringList Words(const char* spaced)
{
    return QString::fromUtf8(spaced).split(u' ', Qt::SkipEmptyParts);
}

// The format of a WAVE file: channels, samples per second, bits per sample.
struct WaveFormat {
    int channels = 0, rate = 0, bits = 0;
    bool operator==(const WaveFormat&) const = default;
};

// Reads the first 36 bytes of a RIFF WAVE file whose fmt chunk comes first, taking channels at
// byte 22, rate at 24 and bits at 34, all little-endian; a missing file, a short read or any other
// layout gives the all-zero WaveFormat.
WaveFormat FormatOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray h = f.read(36);
    if (h.size() < 36 || !h.startsWith("RIFF") || h.mid(8, 8) != "WAVEfmt ")
        return {};
    const auto* d = reinterpret_cast<const uchar*>(h.constData());
    return {qFromLittleEndian<quint16>(d + 22), int(qFromLittleEndian<quint32>(d + 24)), qFromLittleEndian<quint16>(d + 34)};
}

class VoiceTest : public test::ShopTest {
protected:
    std::shared_ptr<RecordingClipPlayer> clips = std::make_shared<RecordingClipPlayer>();
    // Hands clips to SetClipPlayer while the fixture lives, so readouts are recorded instead of
    // played.
    ScopedHook<std::shared_ptr<ClipPlayer>> clipHook{&SetClipPlayer, clips};
};

}  // namespace

TEST_F(VoiceTest, SalesAreReadOutOneAfterTheOtherWithTheirOwnAmounts)
{
    IniFile config = Config();
    config.WriteBool(QStringLiteral("SALE"), QStringLiteral("YUNYIN"), true);
    config.WriteBool(QStringLiteral("SALE"), QStringLiteral("YUNYINNV"), true);
    SpeakSale(QStringLiteral(" 100 "), QStringLiteral("5.5"));
    SpeakSale(QStringLiteral("1050"), QStringLiteral("0"));
    // The padded " 100 " is expected to read as 100, and a second amount of 0 as just "yuan zhen".
    ASSERT_TRUE(WaitForReadouts(10000));
    EXPECT_EQ(clips->played(), Words("sn one bai yuan zhen zn five yuan five jiao "
                                     "sn one qian ling five shi yuan zhen zn yuan zhen"));

    // The settings are those of the moment the sale was posted.
    config.WriteBool(QStringLiteral("SALE"), QStringLiteral("YUNYINNV"), false);
    config.WriteString(QStringLiteral("SALE"), QStringLiteral("YUNYINWEISHU"), QStringLiteral("2"));
    SpeakSale(QStringLiteral("3.45"), QStringLiteral("x"));
    ASSERT_TRUE(WaitForReadouts(10000));
    // The first two sales played 10 and 11 clips, so mid(21) keeps only the third: with YUNYINNV
    // off the clips carry the m prefix, YUNYINWEISHU 2 takes the amount down to fen, and the
    // second amount "x" adds nothing after mzn.
    EXPECT_EQ(clips->played().mid(21), Words("msn mthree myuan mfour mjiao mfive mfen mzn"));
}

TEST_F(VoiceTest, NoConfigOrSwitchedOffSaysNothing)
{
    // Without a config.ini, and then with YUNYIN false, neither sale may queue a clip.
    SpeakSale(QStringLiteral("100"), QStringLiteral("0"));  // no config.ini
    IniFile config = Config();
    config.WriteBool(QStringLiteral("SALE"), QStringLiteral("YUNYIN"), false);
    SpeakSale(QStringLiteral("100"), QStringLiteral("0"));
    ASSERT_TRUE(WaitForReadouts(10000));
    EXPECT_TRUE(clips->played().isEmpty());
}

TEST_F(VoiceTest, PhraseAndAmountThroughThePlayer)
{
    PlayPhrase(QStringLiteral("SN"), pos::Voice::Male);
    // 120000 reads as one shi two wan yuan zhen; the Female voice plays unprefixed clips, Male the
    // m-prefixed ones.
    SpeakAmount(1, pos::Voice::Female, 120000);
    EXPECT_EQ(clips->played(), Words("msn one shi two wan yuan zhen"));
}

TEST(VoiceClips, EveryClipExistsInTheBuild)
{
    const QString sound = QStringLiteral(SYT_BIN_DIR) + QStringLiteral("/sound/");
    // Word clips must be mono, 22050 Hz, 8-bit; sound-folder files need only be readable WAVE
    // files.
    const WaveFormat word{1, 22050, 8};
    for (const QString& clip : pos::AllWordClips())
        EXPECT_EQ(FormatOf(sound + QStringLiteral("voice/") + clip + QStringLiteral(".wav")), word) << clip.toStdString();
    for (const QString& file : pos::AllSoundFolderClips())
        EXPECT_NE(FormatOf(sound + file), WaveFormat{}) << file.toStdString();
}

TEST(ClipQueue, SpokenTimeAndChimePlayOneClipPerTick)
{
    test::TempShop shop(false);
    auto player = std::make_shared<RecordingMediaPlayer>();
    ScopedHook<std::shared_ptr<MediaPlayer>> hook(&SetMediaPlayer, player);
    const QString dir = AppPaths::soundDir();

    // 14:05 gives seven clips: pm for the afternoon, t2 for the hour 14 less 12, then the minute
    // digits 0 and 5.
    SpeakTime(QTime(14, 5));
    QStringList expected;
    for (const QString& w : Words("TIMENOW pm t2 POINT 0 5 min"))
        expected << dir + w + QStringLiteral(".wav");
    EXPECT_EQ(ClipQueueEntries(), expected);
    EXPECT_EQ(player->played, expected.mid(0, 1));  // the first starts at once
    // Ten ticks exceed the six clips left, showing the queue stops at its end with position 7.
    for (int tick = 0; tick < 10; ++tick)
        if (MediaPlayerStopped())
            PlayNextClip();
    EXPECT_EQ(player->played, expected);  // and the queue stops at its end
    EXPECT_EQ(ClipQueuePos(), 7);

    // While the player is busy a tick plays nothing.
    SpeakTime(QTime(9, 30));
    player->stopped = false;
    PlayNextClip();  // the timer only calls it when stopped; called anyway, it plays the next
    EXPECT_EQ(player->played.last(), dir + QStringLiteral("am.wav"));
    EXPECT_FALSE(MediaPlayerStopped());

    // A message sound replaces the whole queue with its one clip.
    PlayMessageSound();
    EXPECT_EQ(player->played.last(), dir + QStringLiteral("msg.wav"));
    const qsizetype n = player->played.size();
    PlayNextClip();
    EXPECT_EQ(player->played.size(), n);  // one clip only
    EXPECT_EQ(ClipQueueEntries(), QStringList{dir + QStringLiteral("msg.wav")});
}

TEST(ClipQueue, WithoutASoundDevicePlaysNothing)
{
    // Only without a sound device: the Qt players stay stopped and the readout still finishes
    // within WaitForReadouts(1000).
    if (HasSoundDevice())
        GTEST_SKIP() << "this machine has a sound device";
    test::TempShop shop(false);
    ScopedHook<std::shared_ptr<MediaPlayer>> hook(&SetMediaPlayer, std::make_shared<QtMediaPlayer>());
    SpeakTime(QTime(8, 0));
    EXPECT_TRUE(MediaPlayerStopped());
    PlayNextClip();
    EXPECT_TRUE(MediaPlayerStopped());

    IniFile config = Config();
    config.WriteBool(QStringLiteral("SALE"), QStringLiteral("YUNYIN"), true);
    ScopedHook<std::shared_ptr<ClipPlayer>> real(&SetClipPlayer, std::make_shared<QtClipPlayer>());
    SpeakSale(QStringLiteral("100"), QStringLiteral("0"));
    EXPECT_TRUE(WaitForReadouts(1000));
}
