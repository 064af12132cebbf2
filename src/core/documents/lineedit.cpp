/*
 * Loads one unposted line of a document screen's work table together with its goods record for the
 * line editor, writes the edited fields back, and converts between a price and a discount
 * percentage against a strategy price. RulesOf maps the editor's mode 1 to 14 onto a work table
 * and onto which fields that table shows and writes; LoadLineEdit and SaveLineEdit both start from
 * it and do nothing for an unknown mode. Typed numbers are parsed and checked before the single
 * update, so a bad entry throws InputRefusal and leaves the row as it was.
 */
#include "core/documents/lineedit.h"

#include "core/posting/worktable.h"
#include "core/util/error.h"
#include "core/util/numbers.h"

namespace syt::documents {

using namespace posting;

namespace {

// Parses the trimmed text; on failure the refusal names the box and repeats what was typed.
double number(const QString& text, const QString& box)
{
    bool ok = false;
    const double v = StrToFloat(text.trimmed(), &ok);
    if (!ok)
        throw InputRefusal(QStringLiteral("%1“%2”不是有效的数字，请重新输入").arg(box, text.trimmed()));
    return v;
}

// Where scalar gives no valid value the price reads as 0.
double namedPrice(Db& db, int goodsid, const QString& strategy)
{
    return db.scalar(QStringLiteral("select price from t_goods_price_detail where goodsid=:a and jgcl=:b"),
                     {{QStringLiteral(":a"), goodsid}, {QStringLiteral(":b"), strategy}})
        .toDouble();
}

}  // namespace

LineEditorRules RulesOf(LineEditorMode mode)
{
    LineEditorRules r;
    const int m = int(mode);
    // An out-of-range mode returns rules with known false, which both the loader and the saver
    // treat as nothing to do.
    if (m < 1 || m > 14)
        return r;
    r.known = true;
    // The array follows the WorkTable enum, so mode m selects tables[m - 1]: mode 7 is the till's
    // cart, mode 14 the purchase price adjustment.
    static const WorkTable tables[] = {WorkTable::BuyRk,  WorkTable::BuyTh,   WorkTable::SaleCk, WorkTable::SaleTh,
                                       WorkTable::CheckRk, WorkTable::CheckCk, WorkTable::Sale,   WorkTable::SaleLsTh,
                                       WorkTable::StoreYd, WorkTable::BuyDd,   WorkTable::YdRk,   WorkTable::SaleDd,
                                       WorkTable::YdCk,   WorkTable::BuyTj};
    r.table = tables[m - 1];
    // Modes 5, 6 and 9 are the stock-taking and transfer tables, which hold a quantity only.
    r.showsPrice = !(m == 5 || m == 6 || m == 9);
    // Mode 14 shows the warehouse of the adjusted receipt line and keeps it.
    r.showsStore = (m >= 1 && m <= 7) || m == 9 || m == 11 || m == 13 || m == 14;
    // Writing the warehouse is narrower than showing it: modes 5, 6, 7 and 14 show it but never
    // update it.
    r.writesStore = (m >= 1 && m <= 4) || m == 9 || m == 11 || m == 13;
    r.writesRemark = (m >= 1 && m <= 6) || m == 9;
    r.discount = m == 7;
    r.refreshSettled = (m >= 1 && m <= 4) || m == 11 || m == 13;
    r.refreshCartTotals = m == 7 || m == 8;
    return r;
}

std::optional<LineEditView> LoadLineEdit(Db& db, LineEditorMode mode, qint64 rowId)
{
    const LineEditorRules rules = RulesOf(mode);
    if (!rules.known)
        return std::nullopt;
    LineEditView v;
    {
        Query line(db, QStringLiteral("select * from %1 where ID=:id").arg(WorkTableName(rules.table)));
        line.bind(QStringLiteral(":id"), rowId).exec();
        if (!line.next())
            return std::nullopt;
        v.goodsid = line.toInt(QStringLiteral("goodsid"));
        if (rules.showsPrice)
            v.price = line.dbl(QStringLiteral("price"));
        v.total = line.dbl(QStringLiteral("total"));
        if (rules.showsStore)
            v.store = line.str(QStringLiteral("store"));
        if (rules.discount) {
            v.dpzk = line.toInt(QStringLiteral("dpzk"));
            v.converted = line.flag(QStringLiteral("hs"));
        }
    }
    Query g(db, QStringLiteral("select * from t_goods_info where goodsid=:a"));
    g.bind(QStringLiteral(":a"), v.goodsid).exec();
    if (!g.next())
        return std::nullopt;
    v.company = g.str(QStringLiteral("company"));
    v.cc = g.str(QStringLiteral("cc"));
    v.unit = g.str(QStringLiteral("unit"));
    v.spec = g.str(QStringLiteral("spec"));
    v.jj = g.str(QStringLiteral("jj"));
    v.goodsClass = g.str(QStringLiteral("class"));
    v.color = g.str(QStringLiteral("color"));
    v.tm = g.str(QStringLiteral("tm"));
    v.zbtm = g.str(QStringLiteral("zbtm"));
    v.hsdw = g.str(QStringLiteral("hsdw"));
    v.gtbh = g.str(QStringLiteral("gtbh"));
    v.remark = g.str(QStringLiteral("bz"));
    v.hssl = g.dbl(QStringLiteral("hssl"));
    v.kcsx = g.dbl(QStringLiteral("kcsx"));
    v.kcxx = g.dbl(QStringLiteral("kcxx"));
    v.ckjj = g.dbl(QStringLiteral("ckjj"));
    v.cksj = g.dbl(QStringLiteral("cksj"));
    v.jjtc = g.dbl(QStringLiteral("jjtc"));
    v.spjr = g.flag(QStringLiteral("spjr"));
    v.spjx = g.flag(QStringLiteral("spjx"));
    v.fkc = g.flag(QStringLiteral("fkc"));
    v.dpjfqy = g.flag(QStringLiteral("dpjfqy"));
    v.dpjf = g.dbl(QStringLiteral("dpjf"));
    const QString jpgbs = g.str(QStringLiteral("jpgbs")).trimmed();
    // The photo is read only when jpgbs is exactly 1 or 0 after trimming.
    if (jpgbs == QLatin1String("1") || jpgbs == QLatin1String("0"))
        v.photo = g.value(QStringLiteral("jpg")).toByteArray();
    v.retailPrice = namedPrice(db, v.goodsid, QStringLiteral("零售价"));
    v.memberPrice = namedPrice(db, v.goodsid, QStringLiteral("会员价"));
    // For a converted cart line with a conversion count of 12, a retail price of 24 becomes 2 per
    // piece.
    if (rules.discount) {
        // The till shows a converted line's figures per piece; without a conversion count
        // there is nothing to divide by and the figures stay per unit.
        v.ckjj = 0;
        if (v.converted) {
            v.unit = v.hsdw;
            if (v.hssl != 0) {
                v.retailPrice /= v.hssl;
                v.memberPrice /= v.hssl;
                v.cksj /= v.hssl;
                v.jjtc /= v.hssl;
            }
        }
    }
    return v;
}

bool SaveLineEdit(Db& db, LineEditorMode mode, qint64 rowId, const LineEditInput& in)
{
    const LineEditorRules rules = RulesOf(mode);
    if (!rules.known)
        return false;
    Params p{{QStringLiteral(":id"), rowId},
             {QStringLiteral(":spec"), in.spec.trimmed()},
             {QStringLiteral(":unit"), in.unit.trimmed()},
             {QStringLiteral(":cc"), in.cc.trimmed()},
             {QStringLiteral(":jj"), in.jj.trimmed()},
             {QStringLiteral(":color"), in.color.trimmed()},
             {QStringLiteral(":company"), in.company.trimmed()}};
    QString set = QStringLiteral("spec=:spec, unit=:unit, cc=:cc, jj=:jj, color=:color, company=:company");
    if (rules.writesStore) {
        set += QStringLiteral(", store=:store");
        p.append({QStringLiteral(":store"), in.store.trimmed()});
    }
    // The quantity is parsed before the price, so a bad quantity is refused first.
    const double quantity = number(in.quantity, QStringLiteral("数量"));
    set += QStringLiteral(", total=:total");
    p.append({QStringLiteral(":total"), Round6(quantity)});
    if (rules.showsPrice) {
        const double price = number(in.price, QStringLiteral("单价"));
        // The amount's range is checked before anything is written, so an overflowing line throws
        // with the row untouched.
        if (!NumberInRange(price * quantity))
            throw InputRefusal(LineAmountRefusal());
        set += QStringLiteral(", price=:price, amount=:amount");
        p.append({QStringLiteral(":price"), Round6(price)});
        p.append({QStringLiteral(":amount"), Round6(price * quantity)});
    }
    if (rules.writesRemark) {
        set += QStringLiteral(", bz=:bz");
        p.append({QStringLiteral(":bz"), in.remark.trimmed()});
    }
    if (rules.discount) {
        bool ok = false;
        // In the cart's mode the remark box carries the line discount, which must parse as an
        // integer; since writesRemark is false there, bz is never written from it.
        const int dpzk = in.remark.trimmed().toInt(&ok);
        if (!ok)
            throw InputRefusal(QStringLiteral("“%1”不是有效的整数").arg(in.remark.trimmed()));
        set += QStringLiteral(", dpzk=:dpzk");
        p.append({QStringLiteral(":dpzk"), dpzk});
    }
    // All chosen fields go out in one update keyed by the row's ID, and the table name comes from
    // WorkTableName.
    db.exec(QStringLiteral("update %1 set %2 where ID=:id").arg(WorkTableName(rules.table), set), p);
    return true;
}

std::optional<double> StrategyPrice(Db& db, int goodsid, const QString& strategy)
{
    const QVariant v = db.scalar(QStringLiteral("select price from t_goods_price where goodsid=:a and jgcl=:b"),
                                 {{QStringLiteral(":a"), goodsid}, {QStringLiteral(":b"), strategy.trimmed()}});
    // No valid value from the strategy's price row means the strategy has no price for the goods.
    if (!v.isValid())
        return std::nullopt;
    return v.toDouble();
}

// With a strategy price of 20 and a discount of 85, an unconverted line gives 85 * 20 / 100 = 17;
// a converted one with a count of 10 gives 20 * 85 / 10 / 100 = 1.7. An empty discount is written
// back as "100", and a discount that does not parse counts as 0.
std::optional<QString> PriceFromDiscount(std::optional<double> sp, QString& discount, bool converted, double hssl)
{
    if (!sp)
        return std::nullopt;
    if (discount.trimmed().isEmpty())
        discount = QStringLiteral("100");
    const double d = StrToFloatDef(discount.trimmed(), 0);
    // Without a conversion count a converted line is priced per unit.
    return Fmt2(converted && hssl != 0 ? *sp * d / hssl / 100 : d * *sp / 100);
}

// The inverse of PriceFromDiscount: a price of 17 against 20 gives "85", and a converted price of
// 1.7 with a count of 10 gives 1.7 * 10 / 20 * 100 = 85. With no strategy price, or a zero one, it
// answers "100" without dividing; an empty price is written back as "0".
QString DiscountFromPrice(std::optional<double> sp, QString& price, bool converted, double hssl)
{
    if (!sp)
        return QStringLiteral("100");
    if (price.trimmed().isEmpty())
        price = QStringLiteral("0");
    if (*sp == 0)
        return QStringLiteral("100");
    const double p = StrToFloatDef(price.trimmed(), 0);
    return QString::asprintf("%.0f", converted ? p * hssl / *sp * 100 : p / *sp * 100);
}

}  // namespace syt::documents
