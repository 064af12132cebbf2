/*
 * Gives the lower-case reading initial of a two-byte GBK character and builds search codes from
 * them. A code in one contiguous range is found by a linear scan of the kLevel1 starts; any other
 * by a binary search of the kLevel2 table; a code in neither gives 0. PinyinInitials converts the
 * text to GBK, walks the bytes and converts the result back.
 */
#include "core/util/pinyin.h"

#include "core/util/gbk.h"

#include <algorithm>
#include <array>

namespace syt {

namespace {

struct Level2Entry {
    unsigned short code;
    char letter;
};

constexpr Level2Entry kLevel2[] = {
#include "core/util/pinyin_level2.inc"
};

struct RangeStart {
    int code;
    char letter;
};

// Level 1 is ordered by reading: each letter owns the codes from its start to the next.
constexpr std::array<RangeStart, 23> kLevel1 = {{
    {0xB0A1, 'a'}, {0xB0C5, 'b'}, {0xB2C1, 'c'}, {0xB4EE, 'd'}, {0xB6EA, 'e'}, {0xB7A2, 'f'},
    {0xB8C1, 'g'}, {0xB9FE, 'h'}, {0xBBF7, 'j'}, {0xBFA6, 'k'}, {0xC0AC, 'l'}, {0xC2E8, 'm'},
    {0xC4C3, 'n'}, {0xC5B6, 'o'}, {0xC5BE, 'p'}, {0xC6DA, 'q'}, {0xC8BB, 'r'}, {0xC8F6, 's'},
    {0xCBFA, 't'}, {0xCDDA, 'w'}, {0xCEF4, 'x'}, {0xD1B9, 'y'}, {0xD4D1, 'z'},
}};

}  // namespace

char PinyinInitialOfCode(int code)
{
    if (code >= 0xB0A1 && code <= 0xD7F9) {
        char letter = 'a';
        // The last start not above the code gives the letter.
        for (const auto& r : kLevel1) {
            if (code < r.code)
                break;
            letter = r.letter;
        }
        return letter;
    }
    const auto* end = std::end(kLevel2);
    // lower_bound needs kLevel2 sorted by ascending code.
    const auto* it = std::lower_bound(std::begin(kLevel2), end, code,
                                      [](const Level2Entry& e, int c) { return e.code < c; });
    if (it != end && it->code == code)
        return it->letter;
    return 0;
}

QString PinyinInitialOf(const QByteArray& twoBytes)
{
    if (twoBytes.size() != 2)
        return {};
    // The first byte is the high one.
    const int code = static_cast<unsigned char>(twoBytes[0]) * 256 + static_cast<unsigned char>(twoBytes[1]);
    const char c = PinyinInitialOfCode(code);
    return c ? QString(QLatin1Char(c)) : QString();
}

QByteArray PinyinInitialsGbk(const QByteArray& gbk)
{
    QByteArray out;
    int pending = 0;
    unsigned char lead = 0;
    for (const char ch : gbk) {
        const auto b = static_cast<unsigned char>(ch);
        // Spaces are dropped. Other bytes up to 0xA0 (digits, Latin letters, a '?' from ToGbk) are
        // copied as they stand and cancel any half-read pair.
        if (b == 0x20)
            continue;
        if (b <= 0xA0) {
            out += ch;
            pending = 0;
            continue;
        }
        // Bytes above 0xA0 pair up as lead and trail; a pair with no initial adds nothing.
        if (++pending == 2) {
            const char c = PinyinInitialOfCode(lead * 256 + b);
            if (c)
                out += c;
            pending = 0;
        } else {
            lead = b;
        }
    }
    return out;
}

QString PinyinInitials(const QString& text)
{
    return FromGbk(PinyinInitialsGbk(ToGbk(text)));
}

}  // namespace syt
