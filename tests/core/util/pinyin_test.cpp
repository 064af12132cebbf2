#include "core/util/gbk.h"
#include "core/util/pinyin.h"

#include <gtest/gtest.h>

using namespace syt;

TEST(PinyinInitials, Names)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"瓷 砖", "cz"},
        {"800x800抛光砖", "800x800pgz"},
        {"系统管理员", "xtgly"},
        {"亍齄", "cz"},
        {"ＡＢ瓷", "c"},
        {"", ""},
        {"   ", ""},
        {"ABc-1", "ABc-1"},
        {"乜鬲", "ng"},
        {"兀噩荻鼾", "wedh"},
        {"仿古砖", "fgz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PinyinInitials(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(PinyinInitials, RawBytes)
{
    // A trailing lone high byte is dropped.
    EXPECT_EQ(PinyinInitialsGbk(QByteArray("ab\xB0")), QByteArray("ab"));
    // A lead byte followed by a low trail byte: the lead goes, the trail stays.
    EXPECT_EQ(PinyinInitialsGbk(QByteArray("\xB0\x41x")), QByteArray("Ax"));
    // Both bytes 0xA0 or less pass through unchanged.
    EXPECT_EQ(PinyinInitialsGbk(QByteArray("\x81\x40")), QByteArray("\x81\x40"));
}

TEST(PinyinInitialOf, Codes)
{
    struct Case {
        int code;
        char out;
    } cases[] = {
        {0xB0A1, 'a'}, {0xB0C4, 'a'}, {0xB0C5, 'b'}, {0xD7F9, 'z'}, {0xD7FA, 0}, {0xD8AD, 0},
        {0xD8A1, 'c'}, {0xD8A3, 'w'}, {0xD8AC, 'e'}, {0xDDB6, 'd'}, {0xF7FD, 'h'}, {0xF7FE, 'z'},
        {0xA1A1, 0}, {0xAFFE, 0}, {0xF8A1, 0}, {0xF4E9, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PinyinInitialOfCode(c.code), c.out) << std::hex << c.code;
        QByteArray two;
        two.append(char(c.code >> 8)).append(char(c.code & 0xFF));
        EXPECT_EQ(PinyinInitialOf(two), c.out ? QString(QLatin1Char(c.out)) : QString());
    }
}

TEST(PinyinInitialOf, LevelTwoSample)
{
    // A spread of level-2 characters with a single standard reading.
    struct Case {
        const char* ch;
        char out;
    } cases[] = {
        {"嗨", 'h'}, {"蹁", 'p'}, {"氆", 'p'}, {"蜓", 't'}, {"馑", 'j'}, {"铨", 'q'}, {"镳", 'b'},
        {"昙", 't'}, {"婺", 'w'}, {"犸", 'm'}, {"锟", 'k'}, {"鳕", 'x'}, {"龊", 'c'},
        // The standard reading, not an old or variant one.
        {"芎", 'x'}, {"豉", 'c'}, {"蹒", 'p'}, {"呒", 'm'}, {"碡", 'z'}, {"蚵", 'k'},
    };
    for (const auto& c : cases) {
        const QByteArray g = ToGbk(QString::fromUtf8(c.ch));
        ASSERT_EQ(g.size(), 2) << c.ch;
        const int code = static_cast<unsigned char>(g[0]) * 256 + static_cast<unsigned char>(g[1]);
        ASSERT_GE(code, 0xD8A1) << c.ch;
        EXPECT_EQ(PinyinInitialOfCode(code), c.out) << c.ch;
    }
}

TEST(Gbk, RoundTripAndUnconvertible)
{
    EXPECT_EQ(FromGbk(ToGbk(QStringLiteral("石韵通 ABC"))), QStringLiteral("石韵通 ABC"));
    EXPECT_EQ(ToGbk(QStringLiteral("a😀b")), QByteArray("a?b"));
}
