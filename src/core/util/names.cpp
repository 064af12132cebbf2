/*
 * Turns each run of control characters (C0, DEL, C1) into one blank, then trims whitespace at both
 * ends of the whole name.
 */
#include "core/util/names.h"

namespace syt {

namespace {

bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u <= 0x1F || (u >= 0x7F && u <= 0x9F);
}

}  // namespace

QString PlainName(const QString& typed)
{
    QString out;
    out.reserve(typed.size());
    bool inRun = false;
    for (const QChar c : typed) {
        if (isControl(c)) {
            if (!inRun)
                out += u' ';
            inRun = true;
            continue;
        }
        inRun = false;
        out += c;
    }
    out = out.trimmed();
    // An empty result comes back empty but not null.
    return out.isNull() ? QStringLiteral("") : out;
}

}  // namespace syt
