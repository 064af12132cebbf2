/*
 * Turns amounts, a sale's read-out and the time of day into ordered lists of clip names, and plays
 * none of them. SpokenAmountClips formats the amount, rounds it through RoundAmount when the text
 * has a fraction, and walks its characters, naming each word through PhraseClip in one voice.
 * SaleReadout groups such lists behind the "sn" and "zn" phrases, using the settings
 * ReadReadoutSettings took from the ini file. The time is built from fixed ".wav" names.
 * AllWordClips and AllSoundFolderClips list every name the other functions produce for hours 0–23
 * and minutes 0–59.
 */
#include "core/pos/voiceclips.h"

#include "core/data/inifile.h"
#include "core/util/numbers.h"

#include <cmath>

namespace syt::pos {

namespace {

// Indexed by a digit's value. Entry 0 is never read, because zeros are spoken as "ling" or not at
// all.
const char* const kDigits[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

// Multiplies in float so the scale has the same single precision the rounding uses; an n of 0 or
// less gives 1.
float Pow10(int n)
{
    float p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

}  // namespace

Voice VoiceOf(const QString& text)
{
    return text == QStringLiteral("女") ? Voice::Female : Voice::Male;
}

QString PhraseClip(const QString& name, Voice voice)
{
    const QString lower = name.toLower();
    return voice == Voice::Female ? lower : QStringLiteral("m") + lower;
}

QString RoundAmount(int decimals, float amount)
{
    // Decimals of 0 or less round to whole units. With 2 decimals, 3.456 scales to 345.6, plus a
    // half is 346.1, truncates to 346 and divides back to 3.46.
    const float scale = decimals <= 0 ? 1.0f : Pow10(decimals);
    // The scaled amount is rounded to single precision before the half is added, so 3.45
    // (stored a hair above) speaks as 3.5 with one decimal and 12.96 as 13.
    const float scaled = float(double(amount) * double(scale));
    // Truncating after adding a half rounds halves up only for amounts of zero or more;
    // SpokenAmountClips strips the sign before calling this.
    const float whole = float(std::trunc(double(scaled) + 0.5));
    return FloatToStr(double(whole) / double(scale));
}

QStringList SpokenAmountClips(int decimals, Voice voice, float amount)
{
    QStringList out;
    auto w = [&](const char* name) { out << PhraseClip(QLatin1String(name), voice); };
    float x = amount;
    // A negative amount speaks "fu" first and is then spoken as its absolute value.
    if (x < 0) {
        w("fu");
        x = -x;
    }
    QString s = FloatToStr(double(x));
    // Rounding can remove the point: 9.97 at one decimal becomes "10", and P is then 0.
    if (s.contains(u'.'))
        s = RoundAmount(decimals, x);
    const int P = int(s.indexOf(u'.')) + 1;  // 1-based, 0 when none
    const int L = int(s.size());
    // Positions outside the text read as a space, so looking one or two places past the end never
    // matches '0' or '.'.
    auto at = [&](int i) -> QChar { return i >= 1 && i <= L ? s[i - 1] : QChar(u' '); };
    for (int i = 1; i <= L; ++i) {
        const QChar c = at(i);
        // A leading zero, as in "0.5", is not spoken, so such an amount starts with "yuan".
        if (i == 1 && c == u'0')
            continue;
        // A run of zeros is spoken once, at its last zero, and only when a digit follows it; a
        // zero just before the point or at the end of the text stays silent.
        if (c == u'0') {
            if (at(i + 1) == u'0')
                continue;
            if (i != L && at(i + 1) != u'.')
                w("ling");
        } else if (c == u'.') {
            w("yuan");
        } else if (c >= u'1' && c <= u'9') {
            w(kDigits[c.unicode() - u'0']);
        }
        // k is the digit's place in the whole part: 1 units, 2 tens, 3 hundreds and so on; the
        // point and the fraction get 0. For "305.5", P is 4, so '3' gets k=3 ("bai"), '0' says
        // "ling" and '5' gets k=1, giving three bai ling five yuan five jiao.
        int k = 0;
        if (P > 0)
            k = P - i > 0 ? P - i : 0;
        else
            k = L - i + 1;
        if (c != u'0') {
            switch (k) {
            case 2: w("shi"); break;
            case 3: w("bai"); break;
            case 4: w("qian"); break;
            case 5: w("wan"); break;
            // "wan" is said here only when the ten-thousands digit is 0, since a non-zero one says
            // "wan" itself. 200000 gives two shi wan, then "yuan zhen".
            case 6:
                w("shi");
                if (at(i + 1) == u'0')
                    w("wan");
                break;
            // "wan" is added only when the next two digits are both 0; otherwise a later non-zero
            // digit of the group says it.
            case 7:
                w("bai");
                if (at(i + 1) == u'0' && at(i + 2) == u'0')
                    w("wan");
                break;
            default: break;
            }
        }
        // The first and second places after the point take "jiao" and "fen"; later places get no
        // unit.
        if (P > 0) {
            if (i == P + 1)
                w("jiao");
            else if (i == P + 2)
                w("fen");
        }
    }
    // Only a whole amount ends with "yuan zhen"; one with a point already spoke "yuan" at the
    // point.
    if (P == 0) {
        w("yuan");
        w("zhen");
    }
    return out;
}

QStringList AllWordClips()
{
    // Each of these words is listed in the female set and then in the male set.
    static const char* const words[] = {"fu",  "ling", "one", "two", "three", "four", "five", "six",  "seven", "eight",
                                        "nine", "shi", "bai", "qian", "wan",  "yuan", "jiao", "fen", "zhen",  "sn", "zn"};
    QStringList out;
    for (Voice v : {Voice::Female, Voice::Male})
        for (const char* word : words)
            out << PhraseClip(QLatin1String(word), v);
    return out;
}

ReadoutSettings ReadReadoutSettings(const IniFile& config)
{
    ReadoutSettings r;
    // Without the file the read-out stays off, keeping the struct's defaults.
    if (!config.exists())
        return r;
    const QString sale = QStringLiteral("SALE");
    r.on = config.ReadBool(sale, QStringLiteral("YUNYIN"), true);
    QString voice;
    // Both keys default to true, so when they are absent the female voice is chosen. Both false
    // leaves the text empty, which VoiceOf maps to male.
    if (config.ReadBool(sale, QStringLiteral("YUNYINNAN"), true))
        voice = QStringLiteral("男");
    if (config.ReadBool(sale, QStringLiteral("YUNYINNV"), true))
        voice = QStringLiteral("女");
    r.voice = VoiceOf(voice);
    r.decimals = config.ReadString(sale, QStringLiteral("YUNYINWEISHU"));
    if (r.decimals.isEmpty())
        r.decimals = QStringLiteral("1");
    return r;
}

QList<QStringList> SaleReadout(const ReadoutSettings& settings, const QString& paid, const QString& change)
{
    QList<QStringList> groups;
    if (!settings.on)
        return groups;
    // Spaces around the decimals are ignored, so "2 " reads as 2.
    bool decimalsOk = false;
    const int n = settings.decimals.trimmed().toInt(&decimalsOk);
    auto amount = [&](const QString& text) {
        bool ok = false;
        const double v = StrToFloat(text, &ok);
        if (!ok || !decimalsOk)
            return false;
        groups << SpokenAmountClips(n, settings.voice, float(v));
        return true;
    };
    // The received phrase is its own group and is kept even when the paid text is no number.
    groups << QStringList{PhraseClip(QStringLiteral("sn"), settings.voice)};
    if (!amount(paid))
        return groups;
    groups << QStringList{PhraseClip(QStringLiteral("zn"), settings.voice)};
    // A change that is no number leaves the change phrase as the last group.
    amount(change);
    return groups;
}

QStringList SpokenTimeClips(int hour, int minute)
{
    const auto wav = [](const QString& name) { return name + QStringLiteral(".wav"); };
    QStringList out{QStringLiteral("TIMENOW.wav")};
    // Parts of the day: hours 0–6 t0, 7–12 am, 13–19 pm, 20–23 em.
    if (hour <= 6)
        out << QStringLiteral("t0.wav");
    else if (hour <= 12)
        out << QStringLiteral("am.wav");
    else if (hour <= 19)
        out << QStringLiteral("pm.wav");
    else
        out << QStringLiteral("em.wav");
    int h = hour;
    // Only 13–23 are reduced, so 0 stays "0.wav", 12 stays "12.wav" and 15 becomes "3.wav".
    if (h >= 13 && h <= 23)
        h %= 12;
    // Hour 2 has its own clip. A units minute of 2 still uses "2.wav".
    out << (h == 2 ? QStringLiteral("t2.wav") : wav(QString::number(h)));
    out << QStringLiteral("POINT.wav");
    // Minute 0 ends the list at POINT.wav. Minute 37 gives "30.wav", "7.wav", "min.wav". Minute 5
    // gives "0.wav", "5.wav", "min.wav". Minute 40 gives "40.wav", "min.wav".
    if (minute > 0) {
        out << wav(QString::number(minute / 10 * 10));
        if (minute % 10 == 0) {
            out << QStringLiteral("min.wav");
        } else {
            out << wav(QString::number(minute % 10));
            out << QStringLiteral("min.wav");
        }
    }
    return out;
}

QString MessageSoundClip()
{
    return QStringLiteral("msg.wav");
}

QStringList AllSoundFolderClips()
{
    QStringList out{QStringLiteral("TIMENOW.wav"), QStringLiteral("t0.wav"),  QStringLiteral("am.wav"),
                    QStringLiteral("pm.wav"),      QStringLiteral("em.wav"),  QStringLiteral("t2.wav"),
                    QStringLiteral("POINT.wav"),   QStringLiteral("min.wav"), MessageSoundClip()};
    // 0–12 cover every hour after reduction, the units of minutes and the tens 0 and 10; 20–50
    // cover the remaining tens.
    for (int i = 0; i <= 12; ++i)
        out << QString::number(i) + QStringLiteral(".wav");
    for (int t = 20; t <= 50; t += 10)
        out << QString::number(t) + QStringLiteral(".wav");
    return out;
}

}  // namespace syt::pos
