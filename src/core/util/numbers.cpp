/*
 * Rounds, parses and formats money and quantity figures. Grid-matching rounding goes through
 * ShownUnits, which reads a value's decimal text (decimalValue, RoundHalfUp) only near a half
 * unit. FormatFloat splits a pattern into sections, parses each into a Section and renders the
 * absolute value by the same half-away-from-zero rule, so its text agrees with ShownUnits.
 */
#include "core/util/numbers.h"

#include <QStringList>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace syt {

namespace {

// Drops binary noise below the 15th significant digit (267.49999999999997 -> 267.5).
double decimalValue(double v)
{
    char buf[64];
    // Printing to 15 significant digits and reading the text back snaps the value to its nearest
    // 15-digit decimal.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return std::strtod(buf, nullptr);
}

}  // namespace

double Round2(double v)
{
    return Fmt2(v).toDouble();
}

double Round6(double v)
{
    return Fmt6(v).toDouble();
}

QString Fmt2(double v)
{
    return QString::asprintf("%.2f", v);
}

QString Fmt6(double v)
{
    return QString::asprintf("%.6f", v);
}

qint64 RoundHalfUp(double x)
{
    const double d = decimalValue(x);
    // 2.675 * 100 is 267.49999999999997, read as 267.5, and floor(268.0) gives 268; -2.5 gives -3.
    const double r = std::floor(std::fabs(d) + 0.5);
    return qint64(d < 0 ? -r : r);
}

qint64 Cents(double v)
{
    return ShownUnits(v, 2);
}

bool WholeCents(double v)
{
    // (10.69 - 5) * 100 is 568.99999999999994, read as 569, so the answer is true; 5.005 * 100
    // reads as 500.5, so false; infinity and NaN give false.
    const double cents = decimalValue(v * 100);
    return std::isfinite(cents) && cents == std::floor(cents);
}

Money Money::FromStored(double v)
{
    return FromCents(std::isfinite(v) ? Cents(v) : 0);
}

qint64 ShownUnits(double v, int decimals)
{
    static const double kScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    // Scales for 0 to 6 decimals come from the table; any other count comes from pow.
    const double x = v * (decimals >= 0 && decimals <= 6 ? kScales[decimals] : std::pow(10.0, decimals));
    // As renderNumber rounds: the decimal value of x, halves away from zero. Away from a half
    // unit the double rounds to the same unit as its 15 digits do (they move it by less than
    // the margin): only a figure on or near a half, or too big for the digits to reach its
    // units, is read in decimal, which costs a text round trip.
    const double a = std::fabs(x);
    // llround also rounds halves away from zero, so it agrees with RoundHalfUp when x is clearly
    // off a half: 3.14159 at 2 decimals is 314.159, so 314. -487.645 scales to about -48764.5 and
    // goes to RoundHalfUp, giving -48765.
    if (a < 1e15 && std::fabs(a - std::floor(a) - 0.5) > a * 1e-14 + 1e-9)
        return std::llround(x);
    return RoundHalfUp(x);
}

double ShownValue(double v, int decimals)
{
    if (decimals < 0 || !std::isfinite(v))
        return v;
    return double(ShownUnits(v, decimals)) / std::pow(10.0, decimals);
}

QString FloatToStr(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (v == 0)
        return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    QString s = QString::fromLatin1(buf);
    const int e = int(s.indexOf(u'e'));
    if (e >= 0) {
        // 1e+20 -> 1E20, 1e-07 -> 1E-7
        QString mant = s.left(e);
        int exp = s.mid(e + 1).toInt();
        s = mant + QStringLiteral("E") + QString::number(exp);
    }
    return s;
}

bool NumberInRange(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kNumberLimit;
}

double StrToFloat(const QString& s, bool* ok)
{
    bool good = false;
    const double v = s.trimmed().toDouble(&good);
    good = good && NumberInRange(v);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

double StrToFloatDef(const QString& s, double def)
{
    bool ok = false;
    const double v = StrToFloat(s, &ok);
    return ok ? v : def;
}

namespace {

// Splits on ';' outside quotes; the quotes stay in each part for parseSection to strip. It returns
// at least one part, so sections[0] always exists.
QStringList splitSections(const QString& pattern)
{
    QStringList parts;
    QString cur;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur;
    return parts;
}

// One pattern section: literal text before the first digit or point is the prefix, text after it
// the suffix. "#,##0.0#" gives minInt 1, minDec 1, maxDec 2 and thousands.
struct Section {
    QString prefix, suffix;
    int minInt = 0;        // forced integer digits
    int minDec = 0;        // forced decimals
    int maxDec = 0;        // all decimal places
    bool thousands = false;
    bool hasDigits = false;
};

Section parseSection(const QString& s)
{
    Section r;
    bool seenDigit = false, seenPoint = false;
    QChar quote;
    int decPos = 0;
    for (const QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenDigit ? r.suffix : r.prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (c == u'0' || c == u'#') {
            seenDigit = true;
            r.hasDigits = true;
            if (seenPoint) {
                ++decPos;
                r.maxDec = decPos;
                if (c == u'0')
                    r.minDec = decPos;
            } else if (c == u'0') {
                ++r.minInt;
            }
            continue;
        }
        // Only the first point is the decimal point; a later one, or a ',' after it, is literal
        // suffix text.
        if (c == u'.' && !seenPoint) {
            seenPoint = true;
            seenDigit = true;
            continue;
        }
        if (c == u',' && !seenPoint) {
            r.thousands = true;
            continue;
        }
        (seenDigit ? r.suffix : r.prefix) += c;
    }
    return r;
}

QString renderNumber(const Section& sec, double absValue)
{
    // Round half away from zero on the decimal value, not its binary neighbour.
    const double scale = std::pow(10.0, sec.maxDec);
    double scaled = std::floor(decimalValue(absValue * scale) + 0.5);
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.0f", scaled);
    QString digits = QString::fromLatin1(buf);
    // Padding keeps at least one integer digit. 0.5 under "#.##" scales to "50", padded to "050"
    // and split into "0" and "50". The "0" goes because minInt is 0, and "50" is cut to "5",
    // giving ".5".
    while (digits.size() <= sec.maxDec)
        digits.prepend(u'0');
    QString intPart = digits.left(digits.size() - sec.maxDec);
    QString decPart = digits.right(sec.maxDec);
    while (decPart.size() > sec.minDec && decPart.endsWith(u'0'))
        decPart.chop(1);
    // Leading zeros beyond the forced integer digits go.
    while (intPart.size() > sec.minInt && intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    while (intPart.size() < sec.minInt)
        intPart.prepend(u'0');
    if (sec.thousands && intPart.size() > 3) {
        QString grouped;
        const int n = int(intPart.size());
        for (int i = 0; i < n; ++i) {
            // A comma goes before each digit that has a multiple of three digits after it, so
            // "1234567" becomes "1,234,567".
            if (i > 0 && (n - i) % 3 == 0)
                grouped += u',';
            grouped += intPart[i];
        }
        intPart = grouped;
    }
    QString out = intPart;
    if (!decPart.isEmpty())
        out += u'.' + decPart;
    return out;
}

bool roundsToZero(const Section& sec, double absValue)
{
    const double scale = std::pow(10.0, sec.maxDec);
    return std::floor(decimalValue(absValue * scale) + 0.5) == 0;
}

}  // namespace

int PatternDecimals(const QString& pattern)
{
    if (pattern.isEmpty())
        return -1;
    // Only the first section counts; a first section with no '0' or '#' gives -1.
    const Section first = parseSection(splitSections(pattern)[0]);
    return first.hasDigits ? first.maxDec : -1;
}

ShownSum::ShownSum(int decimals) : m_decimals(decimals < 0 ? kMillionths : decimals) {}

void ShownSum::add(double v)
{
    // No text of a pattern shows NaN or infinity as a figure: it adds nothing.
    if (!std::isfinite(v))
        return;
    m_units += ShownUnits(v, m_decimals);
    m_any = true;
}

double ShownSum::value() const
{
    return double(m_units) / std::pow(10.0, m_decimals);
}

QString FormatFloat(const QString& pattern, double v)
{
    if (pattern.isEmpty())
        return FloatToStr(v);
    if (std::isnan(v) || std::isinf(v))
        return FloatToStr(v);
    const QStringList sections = splitSections(pattern);
    Section pos = parseSection(sections[0]);
    const double a = std::fabs(v);
    // The zero section wins when it is present and non-empty and the value rounds to zero under
    // the positive section, whatever its sign.
    if (sections.size() >= 3 && !sections[2].isEmpty() && roundsToZero(pos, a)) {
        Section zero = parseSection(sections[2]);
        if (!zero.hasDigits)
            return zero.prefix + zero.suffix;
        return zero.prefix + renderNumber(zero, 0.0) + zero.suffix;
    }
    // The negative section renders the absolute value and adds no '-' of its own, so "0.00;(0.00)"
    // shows -3.456 as "(3.46)".
    if (v < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
        Section neg = parseSection(sections[1]);
        if (!neg.hasDigits)
            return neg.prefix + neg.suffix;
        return neg.prefix + renderNumber(neg, a) + neg.suffix;
    }
    if (!pos.hasDigits)
        return pos.prefix + pos.suffix;
    const QString body = pos.prefix + renderNumber(pos, a) + pos.suffix;
    // A minus goes only before a value that still shows a nonzero figure, so -0.004 under "0.00"
    // is "0.00".
    if (v < 0 && !roundsToZero(pos, a))
        return u'-' + body;
    return body;
}

}  // namespace syt
