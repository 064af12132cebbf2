#pragma once
// Amounts in Chinese capital figures, as written on vouchers and slips:
// 1005.30 -> "壹仟零伍元叁角", 100000 -> "壹拾万元整", 10.05 -> "壹拾元零伍分".

#include <QString>

namespace syt::printing {

// Rounded to the cent (halves away from zero); a negative amount starts with "负"; 0 is
// "零元整". Amounts of ten thousand billion and more are written with 万亿.
QString MoneyInCapitals(double amount);

}  // namespace syt::printing
