/*
 * Writes an amount in Chinese capital figures. The amount is rounded to whole cents, the yuan are
 * split into groups of four digits from the highest, each nonzero digit is written with its place
 * and each group with its name, and 角 and 分 or 整 follow. A zero flag carries a pending 零 across
 * digits and groups.
 */
#include "core/printing/capitals.h"

#include "core/util/numbers.h"

#include <QVector>
#include <cmath>

namespace syt::printing {

QString MoneyInCapitals(double amount)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString places[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    static const QString groups[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万亿")};

    // 1005.30 gives 100530 cents: yuan 1005, jiao 3, fen 0.
    const qint64 cents = RoundHalfUp(std::fabs(amount) * 100);
    const qint64 yuan = cents / 100;
    const int jiao = int(cents / 10 % 10);
    const int fen = int(cents % 10);

    QString out;
    // Groups of four digits from the highest; a run of zeros between written digits reads
    // as one 零, zeros at the end of a group are not read.
    QVector<int> parts;
    for (qint64 y = yuan; y > 0; y /= 10000)
        parts.prepend(int(y % 10000));
    bool zero = false;
    for (int g = 0; g < parts.size(); ++g) {
        const int value = parts[g];
        const int group = int(parts.size()) - 1 - g;
        // A zero group writes no group name and only leaves a 零 pending: 100000001 (groups 1, 0,
        // 1) reads 壹亿零壹元.
        if (value == 0) {
            zero = !out.isEmpty();
            continue;
        }
        for (int pos = 3; pos >= 0; --pos) {
            const int d = value / int(std::pow(10, pos)) % 10;
            if (d == 0) {
                zero = zero || !out.isEmpty();
                continue;
            }
            if (zero)
                out += digits[0];
            zero = false;
            out += digits[d] + places[pos];
        }
        out += groups[qMin(group, 3)];
        zero = false;
    }
    if (yuan > 0)
        out += QStringLiteral("元");
    if (jiao == 0 && fen == 0) {
        if (out.isEmpty())
            out = QStringLiteral("零元");
        out += QStringLiteral("整");
    } else {
        if (jiao > 0)
            out += digits[jiao] + QStringLiteral("角");
        else if (yuan > 0)
            out += digits[0];
        if (fen > 0)
            out += digits[fen] + QStringLiteral("分");
    }
    // 负 is written only when some cents remain, so -0.001 reads 零元整.
    return cents > 0 && amount < 0 ? QStringLiteral("负") + out : out;
}

}  // namespace syt::printing
