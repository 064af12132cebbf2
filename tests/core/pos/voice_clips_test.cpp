/*
 * Checks the spoken read-out: the clip names SpokenAmountClips gives for an amount in either voice
 * at zero to two decimals, RoundAmount's single-precision rounding, the clips SpokenTimeClips
 * gives for a time of day, how ReadReadoutSettings reads the SALE switches from config.ini, and
 * how SaleReadout groups the sale and change amounts. Two sweeps require every clip that an amount
 * or time can produce to appear in the known clip lists.
 */
#include "core/data/inifile.h"
#include "core/pos/voiceclips.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::pos;

namespace {
// Splits a space-separated UTF-8 list into clip names. Empty parts are dropped, so doubled spaces
// add no blank clips.
QStringList Words(const char* spaced)
{
    return QString::fromUtf8(spaced).split(u' ', Qt::SkipEmptyParts);
}
}  // namespace

TEST(SpokenAmount, EdgeCasesInTheFemaleVoice)
{
    // Each case is an amount, a decimal count and the expected clips. Zeros inside a number give a
    // single ling, so 1002000 reads one bai wan ling two qian. With one decimal the amount is
    // rounded first, so 12.96 reads one shi three yuan zhen. An amount under 1 has no digit before
    // yuan.
    struct Case {
        float amount;
        int decimals;
        const char* clips;
    } cases[] = {
        {0, 1, "yuan zhen"},
        {100, 1, "one bai yuan zhen"},
        {105, 1, "one bai ling five yuan zhen"},
        {1050, 1, "one qian ling five shi yuan zhen"},
        {10000, 1, "one wan yuan zhen"},
        {100000, 1, "one shi wan yuan zhen"},
        {120000, 1, "one shi two wan yuan zhen"},
        {1002000, 1, "one bai wan ling two qian yuan zhen"},
        {7654321, 1, "seven bai six shi five wan four qian three bai two shi one yuan zhen"},
        {12.3f, 1, "one shi two yuan three jiao"},
        {0.5f, 1, "yuan five jiao"},
        {3.45f, 1, "three yuan five jiao"},
        {3.45f, 2, "three yuan four jiao five fen"},
        {5.05f, 2, "five yuan ling jiao five fen"},
        {12.96f, 1, "one shi three yuan zhen"},
        {-3, 1, "fu three yuan zhen"},
        {10.5f, 1, "one shi yuan five jiao"},
        // Above the seventh place no unit word is said.
        {12345678, 1, "one two bai three shi four wan five qian six bai seven shi eight yuan zhen"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpokenAmountClips(c.decimals, Voice::Female, c.amount), Words(c.clips))
            << c.amount << " n=" << c.decimals;
}

TEST(SpokenAmount, MaleVoicePrefixesEveryClip)
{
    // Each male clip is the female name with an m in front, and a negative amount starts with fu.
    // An empty voice setting gives the male voice.
    EXPECT_EQ(SpokenAmountClips(1, Voice::Male, 1050), Words("mone mqian mling mfive mshi myuan mzhen"));
    EXPECT_EQ(SpokenAmountClips(1, Voice::Male, -0.5f), Words("mfu myuan mfive mjiao"));
    EXPECT_EQ(VoiceOf(QStringLiteral("女")), Voice::Female);
    EXPECT_EQ(VoiceOf(QStringLiteral("男")), Voice::Male);
    EXPECT_EQ(VoiceOf(QString()), Voice::Male);
}

TEST(SpokenAmount, RoundAmountInSinglePrecision)
{
    // 3.45f is stored slightly above 3.45, so rounding to one place gives 3.5. At one place 12.96
    // becomes 13, with the trailing zero dropped.
    EXPECT_EQ(RoundAmount(1, 3.45f), QStringLiteral("3.5"));
    EXPECT_EQ(RoundAmount(2, 3.45f), QStringLiteral("3.45"));
    EXPECT_EQ(RoundAmount(1, 12.96f), QStringLiteral("13"));
    EXPECT_EQ(RoundAmount(0, 2.5f), QStringLiteral("3"));
    EXPECT_EQ(RoundAmount(-1, 2.4f), QStringLiteral("2"));  // 10^n is 1 for n <= 0
}

TEST(SpokenAmount, EveryClipASequenceNamesIsAWordClip)
{
    const QStringList all = AllWordClips();
    for (Voice v : {Voice::Female, Voice::Male})
        for (int cents = -2000; cents <= 2000000; cents += 997)
            for (int n : {0, 1, 2})
                for (const QString& clip : SpokenAmountClips(n, v, float(cents) / 100.0f))
                    ASSERT_TRUE(all.contains(clip)) << clip.toStdString();
}

TEST(SpokenTime, EdgeCases)
{
    // Expected names get .wav appended below. Zero minutes drop both the minutes and min, minutes
    // under ten say 0 first, and 45 says 40 5. Hours before seven take t0, and the hour 2 is said
    // as t2. From 13 on, the hour counts from twelve with pm, or with em from 20 on.
    struct Case {
        int h, m;
        const char* clips;
    } cases[] = {
        {14, 5, "TIMENOW pm t2 POINT 0 5 min"},
        {9, 30, "TIMENOW am 9 POINT 30 min"},
        {0, 0, "TIMENOW t0 0 POINT"},
        {6, 59, "TIMENOW t0 6 POINT 50 9 min"},
        {12, 10, "TIMENOW am 12 POINT 10 min"},
        {13, 0, "TIMENOW pm 1 POINT"},
        {20, 45, "TIMENOW em 8 POINT 40 5 min"},
        {2, 1, "TIMENOW t0 t2 POINT 0 1 min"},
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (const QString& w : Words(c.clips))
            expected << w + QStringLiteral(".wav");
        EXPECT_EQ(SpokenTimeClips(c.h, c.m), expected) << c.h << ":" << c.m;
    }
    // Every minute of the day must use only clips from the sound folder list, and so must the
    // message sound.
    const QStringList all = AllSoundFolderClips();
    for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; ++m)
            for (const QString& clip : SpokenTimeClips(h, m))
                ASSERT_TRUE(all.contains(clip)) << clip.toStdString();
    EXPECT_TRUE(all.contains(MessageSoundClip()));
}

TEST(SaleReadout, SettingsFromConfig)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("config.ini")));
    // A fresh temporary directory holds no config.ini.
    EXPECT_FALSE(ReadReadoutSettings(ini).on);  // no config.ini: no read-out

    ini.WriteString(QStringLiteral("OTHER"), QStringLiteral("X"), QStringLiteral("1"));
    ReadoutSettings s = ReadReadoutSettings(ini);  // every switch defaults to true
    EXPECT_TRUE(s.on);
    EXPECT_EQ(s.voice, Voice::Female);
    EXPECT_EQ(s.decimals, QStringLiteral("1"));

    ini.WriteBool(QStringLiteral("SALE"), QStringLiteral("YUNYINNAN"), false);
    ini.WriteBool(QStringLiteral("SALE"), QStringLiteral("YUNYINNV"), false);
    ini.WriteString(QStringLiteral("SALE"), QStringLiteral("YUNYINWEISHU"), QStringLiteral("2"));
    s = ReadReadoutSettings(ini);
    EXPECT_EQ(s.voice, Voice::Male);  // neither voice: the male one
    EXPECT_EQ(s.decimals, QStringLiteral("2"));

    // Turning YUNYIN itself off turns the read-out off, whatever the other switches say.
    ini.WriteBool(QStringLiteral("SALE"), QStringLiteral("YUNYIN"), false);
    EXPECT_FALSE(ReadReadoutSettings(ini).on);
}

TEST(SaleReadout, GroupsAndWhereABadTextStops)
{
    ReadoutSettings s;
    s.on = true;
    s.voice = Voice::Female;
    using Groups = QList<QStringList>;
    // The groups come in order: sn, the sale amount, zn, then the change amount. A text that is
    // not a number stops the list at that point, so abc leaves only sn, and an empty change makes
    // the list end at zn.
    EXPECT_EQ(SaleReadout(s, QStringLiteral("100"), QStringLiteral("5.5")),
              (Groups{{QStringLiteral("sn")}, Words("one bai yuan zhen"), {QStringLiteral("zn")}, Words("five yuan five jiao")}));
    EXPECT_EQ(SaleReadout(s, QStringLiteral("abc"), QStringLiteral("1")), (Groups{{QStringLiteral("sn")}}));
    EXPECT_EQ(SaleReadout(s, QStringLiteral("20"), QStringLiteral("")),
              (Groups{{QStringLiteral("sn")}, Words("two shi yuan zhen"), {QStringLiteral("zn")}}));
    // A decimals setting that is not a number stops the list right after sn.
    s.decimals = QStringLiteral("x");
    EXPECT_EQ(SaleReadout(s, QStringLiteral("20"), QStringLiteral("0")), (Groups{{QStringLiteral("sn")}}));
    // With on false, the result is empty.
    s.on = false;
    EXPECT_TRUE(SaleReadout(s, QStringLiteral("20"), QStringLiteral("0")).isEmpty());
}
