/*
 * Converts text between UTF-8 and GBK through iconv, opening one conversion descriptor per call.
 * The shared convert loop grows its output buffer on demand. Where a character cannot be converted
 * or the input is broken, it writes one '?' and skips that character, so a conversion goes on to
 * the end of its input. An empty result comes back when iconv cannot open the pair.
 */
#include "core/util/gbk.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace syt {

namespace {

QByteArray convert(const char* to, const char* from, const QByteArray& in, int unitBytes)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    // Twice the input plus some slack is the first guess; on E2BIG the loop doubles the buffer and
    // keeps the bytes already written.
    out.resize(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            const auto used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
            continue;
        }
        // Unconvertible or broken input: one '?' in its place, then go on.
        if (dstLeft < 2) {
            const auto used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
        }
        *dst++ = '?';
        --dstLeft;
        int skip = 1;
        if (unitBytes == 0) {  // UTF-8 source: skip the whole character
            const auto lead = static_cast<unsigned char>(*src);
            // The lead byte gives the character's length, so 0xE4 skips 3 bytes; a stray
            // continuation byte skips 1.
            skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        } else {  // GBK source: a lead byte with its trail
            skip = static_cast<unsigned char>(*src) >= 0x81 && srcLeft >= 2 ? 2 : 1;
        }
        // Never skip past the end of the input.
        skip = int(std::min<size_t>(size_t(skip), srcLeft));
        src += skip;
        srcLeft -= size_t(skip);
    }
    // Flushes any pending shift state into the output before it is cut to the bytes written.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.resize(dst - out.data());
    iconv_close(cd);
    return out;
}

}  // namespace

QByteArray ToGbk(const QString& text)
{
    return convert("GBK", "UTF-8", text.toUtf8(), 0);
}

QString FromGbk(const QByteArray& bytes)
{
    return QString::fromUtf8(convert("UTF-8", "GBK", bytes, 1));
}

}  // namespace syt
