/*
 * Loads, saves and deletes goods records for the goods editor. LoadGoods fills two copies of the
 * boxes: one formatted for display, one with the exact stored numbers. KeepUntouchedNumbers then
 * lets a save keep the stored values for boxes the user did not change. SaveGoods checks the
 * boxes, then either rewrites an import staging row (mode 6) or, in one transaction, writes
 * t_goods_info, the photo and the two built-in prices, and in modes 4 and 5 calls the process-wide
 * booker installed through SetOpeningStockBooker. Before a delete, GoodsLeftovers lists the tables
 * that still mention the goods; DeleteGoods removes only the record.
 */
#include "core/masterdata/goods.h"

#include "core/data/worktables.h"
#include "core/masterdata/pricestrategy.h"
#include "core/shell/keys.h"
#include "core/util/names.h"
#include "core/util/numbers.h"
#include "core/util/pinyin.h"

#include <cmath>

namespace syt {

namespace {

// A function-local static, so every save shares one booker. It starts as an empty std::function,
// which makes SaveGoods refuse modes 4 and 5 until a booker is installed.
OpeningStockBooker& booker()
{
    static OpeningStockBooker b;
    return b;
}

// Modes 4 and 5 are the opening-stock modes: ckjj and cksj mean opening cost and quantity, a store
// is required and the booker runs.
bool opening(GoodsEditMode m)
{
    return m == GoodsEditMode::StockNew || m == GoodsEditMode::OpeningNew;
}

// A result that is not Saved; goodsid stays 0 and detail stays empty unless the caller fills it.
GoodsSave refusal(GoodsSave::Status s, const QString& message)
{
    GoodsSave r;
    r.status = s;
    r.message = message;
    return r;
}

// A number box's value; a box that is empty or no number stops the save.
double number(const QString& text, const char* caption)
{
    bool ok = false;
    // A text that parses but gives an infinity or NaN is refused too. The caption names the box in
    // the message, for example “库存上限”不是数字.
    const double v = StrToFloat(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        throw InputRefusal(QStringLiteral("“%1”不是数字").arg(QString::fromUtf8(caption)));
    return v;
}

// An empty box counts as 0. Text that toInt rejects, such as "1.5", throws instead.
int wholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        throw InputRefusal(QStringLiteral("“单品积分比例”不是整数"));
    return v;
}

// The columns every save writes, from the boxes.
Params recordParams(GoodsEditMode mode, const GoodsEntry& e)
{
    // Trimmed once because it feeds both :company and the pinyin initials in :pym.
    const QString company = e.company.trimmed();
    // In the opening-stock modes the second price box holds the quantity; the reference
    // sale price is the retail price.
    const double cksj = opening(mode) ? number(e.retail, "零售价格") : number(e.cksj, "参考售价");
    // The caller appends :goodsid. In opening modes the retail box is parsed first (at cksj
    // above), so a bad retail box is reported before the others.
    return {{QStringLiteral(":hsdw"), e.hsdw.trimmed()},
            {QStringLiteral(":hssl"), number(e.hssl, "换算数量")},
            {QStringLiteral(":pym"), PinyinInitials(company)},
            {QStringLiteral(":class"), e.cls.trimmed()},
            {QStringLiteral(":spec"), e.spec.trimmed()},
            {QStringLiteral(":unit"), e.unit.trimmed()},
            {QStringLiteral(":cc"), e.cc.trimmed()},
            {QStringLiteral(":jj"), e.jj.trimmed()},
            {QStringLiteral(":color"), e.color.trimmed()},
            {QStringLiteral(":company"), company},
            {QStringLiteral(":tm"), e.tm.trimmed()},
            {QStringLiteral(":zbtm"), e.zbtm.trimmed()},
            {QStringLiteral(":kcsx"), number(e.kcsx, "库存上限")},
            {QStringLiteral(":kcxx"), number(e.kcxx, "库存下限")},
            {QStringLiteral(":spjr"), e.spjr},
            {QStringLiteral(":spjx"), e.spjx},
            {QStringLiteral(":fkc"), e.fkc},
            {QStringLiteral(":jjtc"), number(e.jjtc, "提成奖金")},
            {QStringLiteral(":ckjj"), number(e.ckjj, opening(mode) ? "初始进价" : "参考进价")},
            {QStringLiteral(":cksj"), cksj},
            {QStringLiteral(":bz"), e.bz.trimmed()},
            {QStringLiteral(":gtbh"), e.gtbh.trimmed()},
            {QStringLiteral(":dpjfqy"), e.dpjfqy},
            {QStringLiteral(":dpjf"), wholeNumber(e.dpjf)}};
}

// The same columns as recordParams plus goodsid. The photo and the prices are written by separate
// statements.
const QString kInsert = QStringLiteral(
    "insert into t_goods_info(goodsid, hsdw, hssl, pym, class, spec, unit, cc, jj, color, company, tm, zbtm, kcsx, "
    "kcxx, spjr, spjx, fkc, jjtc, ckjj, cksj, bz, gtbh, dpjfqy, dpjf) values(:goodsid, :hsdw, :hssl, :pym, :class, "
    ":spec, :unit, :cc, :jj, :color, :company, :tm, :zbtm, :kcsx, :kcxx, :spjr, :spjx, :fkc, :jjtc, :ckjj, :cksj, "
    ":bz, :gtbh, :dpjfqy, :dpjf)");
// jpg and jpgbs are not in the set list, so a Modify keeps the stored photo unless SaveGoods
// writes a new one.
const QString kUpdate = QStringLiteral(
    "update t_goods_info set hsdw=:hsdw, hssl=:hssl, pym=:pym, class=:class, spec=:spec, unit=:unit, cc=:cc, jj=:jj, "
    "color=:color, company=:company, tm=:tm, zbtm=:zbtm, kcsx=:kcsx, kcxx=:kcxx, spjr=:spjr, spjx=:spjx, fkc=:fkc, "
    "jjtc=:jjtc, ckjj=:ckjj, cksj=:cksj, bz=:bz, gtbh=:gtbh, dpjfqy=:dpjfqy, dpjf=:dpjf where goodsid=:goodsid");

// Takes the price row of that strategy with the lowest ID. With no row the box shows "0.00". Used
// only for the display copy; the exact copy uses PriceOf.
QString priceText(Db& db, int goodsid, const QString& strategy)
{
    Query q(db, QStringLiteral("select price from t_goods_price_detail where goodsid=:a and jgcl=:b order by ID"));
    q.bind(QStringLiteral(":a"), goodsid).bind(QStringLiteral(":b"), strategy).exec();
    return q.next() ? Fmt2(q.dbl(QStringLiteral("price"))) : QStringLiteral("0.00");
}

}  // namespace

OpeningStockBooker SetOpeningStockBooker(OpeningStockBooker b)
{
    // Moves the current booker out before the new one is assigned, so the caller gets the old one
    // back to restore it later.
    OpeningStockBooker old = std::move(booker());
    booker() = std::move(b);
    return old;
}

std::optional<LoadedGoods> LoadGoods(Db& db, int goodsid)
{
    Query q(db, QStringLiteral("select goodsid, company, cc, unit, spec, jj, class, color, tm, zbtm, gtbh, hsdw, hssl, "
                               "kcsx, kcxx, ckjj, cksj, jjtc, spjr, spjx, fkc, dpjfqy, dpjf, bz, jpg, jpgbs "
                               "from t_goods_info where goodsid=:a"));
    q.bind(QStringLiteral(":a"), goodsid).exec();
    // No row with this goodsid means no goods, reported as nullopt and not as an error.
    if (!q.next())
        return std::nullopt;
    LoadedGoods g;
    g.goodsid = q.toInt(QStringLiteral("goodsid"));
    GoodsEntry& e = g.entry;
    e.company = q.str(QStringLiteral("company"));
    e.cc = q.str(QStringLiteral("cc"));
    e.unit = q.str(QStringLiteral("unit"));
    e.spec = q.str(QStringLiteral("spec"));
    e.jj = q.str(QStringLiteral("jj"));
    e.cls = q.str(QStringLiteral("class"));
    e.color = q.str(QStringLiteral("color"));
    e.tm = q.str(QStringLiteral("tm"));
    e.zbtm = q.str(QStringLiteral("zbtm"));
    e.gtbh = q.str(QStringLiteral("gtbh"));
    e.hsdw = q.str(QStringLiteral("hsdw"));
    e.hssl = FloatToStr(q.dbl(QStringLiteral("hssl")));
    e.kcsx = Fmt2(q.dbl(QStringLiteral("kcsx")));
    e.kcxx = Fmt2(q.dbl(QStringLiteral("kcxx")));
    e.ckjj = Fmt2(q.dbl(QStringLiteral("ckjj")));
    e.cksj = Fmt2(q.dbl(QStringLiteral("cksj")));
    e.jjtc = Fmt2(q.dbl(QStringLiteral("jjtc")));
    e.spjr = q.flag(QStringLiteral("spjr"));
    e.spjx = q.flag(QStringLiteral("spjx"));
    e.fkc = q.flag(QStringLiteral("fkc"));
    e.dpjfqy = q.flag(QStringLiteral("dpjfqy"));
    // Points are shown as the nearest whole number: a stored 2.5 shows "3", since llround rounds
    // halves away from zero.
    e.dpjf = QString::number(qint64(std::llround(q.dbl(QStringLiteral("dpjf")))));
    e.bz = q.str(QStringLiteral("bz"));
    g.photo.data = q.value(QStringLiteral("jpg")).toByteArray();
    // Trimmed, so a flag made only of spaces counts as no photo under GoodsPhoto::empty.
    g.photo.flag = q.str(QStringLiteral("jpgbs")).trimmed();
    e.retail = priceText(db, goodsid, RetailPriceName());
    e.member = priceText(db, goodsid, MemberPriceName());
    // exact starts as a full copy so its text fields match entry. Only the seven number boxes are
    // then replaced with unrounded text, for example a stored ckjj of 9.999 shows "10.00" in
    // entry.
    GoodsEntry& x = g.exact;
    x = e;
    x.kcsx = FloatToStr(q.dbl(QStringLiteral("kcsx")));
    x.kcxx = FloatToStr(q.dbl(QStringLiteral("kcxx")));
    x.ckjj = FloatToStr(q.dbl(QStringLiteral("ckjj")));
    x.cksj = FloatToStr(q.dbl(QStringLiteral("cksj")));
    x.jjtc = FloatToStr(q.dbl(QStringLiteral("jjtc")));
    // A missing built-in price becomes 0 here, matching the "0.00" of the display copy.
    x.retail = FloatToStr(PriceOf(db, goodsid, RetailPriceName()).value_or(0));
    x.member = FloatToStr(PriceOf(db, goodsid, MemberPriceName()).value_or(0));
    return g;
}

GoodsEntry KeepUntouchedNumbers(GoodsEntry boxes, const LoadedGoods& loaded)
{
    // Pointers to the seven number members, so one loop handles them all. hssl and dpjf are not
    // included and are always saved as typed.
    QString GoodsEntry::* const numbers[] = {&GoodsEntry::kcsx, &GoodsEntry::kcxx,  &GoodsEntry::ckjj, &GoodsEntry::cksj,
                                             &GoodsEntry::jjtc, &GoodsEntry::retail, &GoodsEntry::member};
    for (const auto field : numbers) {
        // Example: a loaded 9.999 shows "10.00". If the box still reads "10.00", the box gets the
        // exact "9.999" back; if the user typed "10", it differs and 10 is saved.
        if ((boxes.*field).trimmed() == (loaded.entry.*field).trimmed())
            boxes.*field = loaded.exact.*field;
    }
    return boxes;
}

std::optional<GoodsEntry> LoadGoodsStaging(Db& db, int id, GoodsEntry boxes)
{
    // Only these staged columns overwrite the given boxes. Conversion, reference prices, spjr,
    // spjx, fkc and store keep whatever the caller passed in.
    Query q(db, QStringLiteral("select class, spec, unit, cc, jj, color, company, tm, zbtm, bz, gtbh, kcsx, kcxx, jjtc, "
                               "dpjfqy, dpjf, lsj, hyj from t_goods_dr where ID=:a"));
    q.bind(QStringLiteral(":a"), id).exec();
    if (!q.next())
        return std::nullopt;
    GoodsEntry& e = boxes;
    e.cls = q.str(QStringLiteral("class"));
    e.spec = q.str(QStringLiteral("spec"));
    e.unit = q.str(QStringLiteral("unit"));
    e.cc = q.str(QStringLiteral("cc"));
    e.jj = q.str(QStringLiteral("jj"));
    e.color = q.str(QStringLiteral("color"));
    e.company = q.str(QStringLiteral("company"));
    e.tm = q.str(QStringLiteral("tm"));
    e.zbtm = q.str(QStringLiteral("zbtm"));
    e.bz = q.str(QStringLiteral("bz"));
    e.gtbh = q.str(QStringLiteral("gtbh"));
    e.kcsx = Fmt2(q.dbl(QStringLiteral("kcsx")));
    e.kcxx = Fmt2(q.dbl(QStringLiteral("kcxx")));
    e.jjtc = Fmt2(q.dbl(QStringLiteral("jjtc")));
    e.dpjfqy = q.flag(QStringLiteral("dpjfqy"));
    e.dpjf = QString::number(qint64(std::llround(q.dbl(QStringLiteral("dpjf")))));
    e.retail = Fmt2(q.dbl(QStringLiteral("lsj")));
    e.member = Fmt2(q.dbl(QStringLiteral("hyj")));
    return boxes;
}

namespace {

// An empty number box leaves the staged cell empty, as the workbook did.
QVariant numberOrNull(const QString& text, const char* caption)
{
    // An empty box gives a null QVariant. Any other text goes through number(), which throws when
    // it is not a number.
    return text.trimmed().isEmpty() ? QVariant() : QVariant(number(text, caption));
}

// Mode 6: the corrected boxes go back into the staging row, which the goods transfer reads.
GoodsSave saveStaging(Db& db, int id, const GoodsEntry& e)
{
    try {
        // The row is read first so that unchanged boxes can keep the stored values. A vanished row
        // throws, and the catch below turns that into Failed.
        Query row(db, QStringLiteral("select kcsx, kcxx, jjtc, lsj, hyj, dpjf from t_goods_dr where ID=:id"));
        row.bind(QStringLiteral(":id"), id).exec();
        if (!row.next())
            throw Error(QStringLiteral("这一行导入数据已不存在"));
        // A box still showing the staged number as loaded keeps it unrounded.
        auto value = [&row](const QString& box, const char* column, const char* caption) {
            const QVariant stored = row.value(QLatin1String(column));
            // A null cell reads as 0 here, so a box showing "0.00" over a null cell keeps the cell
            // null.
            if (box.trimmed() == Fmt2(stored.toDouble()))
                return stored;
            return numberOrNull(box, caption);
        };
        const QVariant storedPoints = row.value(QStringLiteral("dpjf"));
        // Same rule for points: if the box still shows the rounded stored value, the stored value
        // is written back unchanged.
        const QVariant points = e.dpjf.trimmed() == QString::number(qint64(std::llround(storedPoints.toDouble())))
                                    ? storedPoints
                                    : QVariant(wholeNumber(e.dpjf));
        const Params p = {{QStringLiteral(":class"), e.cls.trimmed()},     {QStringLiteral(":spec"), e.spec.trimmed()},
                          {QStringLiteral(":unit"), e.unit.trimmed()},     {QStringLiteral(":cc"), e.cc.trimmed()},
                          {QStringLiteral(":jj"), e.jj.trimmed()},         {QStringLiteral(":color"), e.color.trimmed()},
                          {QStringLiteral(":company"), e.company.trimmed()}, {QStringLiteral(":tm"), e.tm.trimmed()},
                          {QStringLiteral(":zbtm"), e.zbtm.trimmed()},     {QStringLiteral(":bz"), e.bz.trimmed()},
                          {QStringLiteral(":gtbh"), e.gtbh.trimmed()},
                          {QStringLiteral(":kcsx"), value(e.kcsx, "kcsx", "库存上限")},
                          {QStringLiteral(":kcxx"), value(e.kcxx, "kcxx", "库存下限")},
                          {QStringLiteral(":jjtc"), value(e.jjtc, "jjtc", "奖金提成")},
                          {QStringLiteral(":lsj"), value(e.retail, "lsj", "零售价格")},
                          {QStringLiteral(":hyj"), value(e.member, "hyj", "会员价格")},
                          {QStringLiteral(":dpjf"), points},
                          {QStringLiteral(":dpjfqy"), e.dpjfqy},
                          {QStringLiteral(":id"), id}};
        // A single update with no transaction. The row count is not checked because the row was
        // just read.
        db.exec(QStringLiteral("update t_goods_dr set class=:class, spec=:spec, unit=:unit, cc=:cc, jj=:jj, "
                               "color=:color, company=:company, tm=:tm, zbtm=:zbtm, bz=:bz, gtbh=:gtbh, kcsx=:kcsx, "
                               "kcxx=:kcxx, jjtc=:jjtc, lsj=:lsj, hyj=:hyj, dpjf=:dpjf, dpjfqy=:dpjfqy where ID=:id"),
                p);
    } catch (const std::exception& err) {
        // Any std::exception ends as Failed with its text in detail. The message is "保存失败！",
        // unlike the other modes' "初始化新增失败！".
        GoodsSave f = refusal(GoodsSave::Failed, QStringLiteral("保存失败！"));
        f.detail = ErrorText(err);
        return f;
    }
    GoodsSave r;
    r.message = QStringLiteral("保存成功！");
    return r;
}

}  // namespace

GoodsSave SaveGoods(Db& db, GoodsEditMode mode, int goodsid, const GoodsEntry& entry, const QByteArray& jpeg)
{
    const QString hsdw = entry.hsdw.trimmed();
    // Checked before anything touches the database. An empty conversion unit never clashes, and
    // the comparison is exact after trimming.
    if (!hsdw.isEmpty() && hsdw == entry.unit.trimmed())
        return refusal(GoodsSave::UnitClash, QStringLiteral("换算单位不能和基本单位相同！"));
    // Made sure of whatever follows, and kept when the save stops or fails.
    EnsureBuiltinStrategies(db);

    GoodsEntry e = entry;
    // The brand check below runs on the PlainName form, so it tests what would be stored.
    e.company = PlainName(e.company);
    if (opening(mode)) {
        // Only in opening modes do empty number boxes become "0". In other modes number() refuses
        // an empty box, and in mode 6 an empty box becomes a null cell.
        for (QString* box : {&e.retail, &e.member, &e.jjtc, &e.kcsx, &e.kcxx, &e.ckjj, &e.cksj}) {
            if (box->trimmed().isEmpty())
                *box = QStringLiteral("0");
        }
    }
    if (e.company.trimmed().isEmpty())
        return refusal(GoodsSave::MissingBrand, QStringLiteral("请输入品牌名称"));
    if (e.cls.trimmed().isEmpty())
        return refusal(GoodsSave::MissingClass, QStringLiteral("请输入商品分类"));
    if (mode == GoodsEditMode::ImportRow)
        return saveStaging(db, goodsid, e);
    if (opening(mode) && e.store.trimmed().isEmpty())
        return refusal(GoodsSave::MissingStore, QStringLiteral("请输入存放仓库"));
    // The booker is copied once, so a SetOpeningStockBooker call during the save does not change
    // which booker this save runs.
    const OpeningStockBooker book = booker();
    if (opening(mode) && !book)
        return refusal(GoodsSave::NotBuilt, QStringLiteral("此功能尚未开放"));

    GoodsSave r;
    try {
        // The transaction is committed only at the end. Any throw before that leaves it
        // uncommitted.
        Transaction t(db);
        Params p = recordParams(mode, e);
        // Parsed inside the try, so a bad price box ends as Failed with the message in detail.
        const double retail = number(e.retail, "零售价格");
        const double member = number(e.member, "会员价格");
        if (mode == GoodsEditMode::Modify) {
            p << std::pair{QStringLiteral(":goodsid"), QVariant(goodsid)};
            // Zero rows updated means the goods was deleted in the meantime. Throwing here keeps
            // the price rows from being written for a missing record.
            if (db.exec(kUpdate, p) == 0)
                throw Error(QStringLiteral("商品已不存在"));
            r.goodsid = goodsid;
        } else {
            // New and Copy both take a fresh id, so a Copy never overwrites the goods it came
            // from.
            r.goodsid = NextGoodsId(db);
            p << std::pair{QStringLiteral(":goodsid"), QVariant(r.goodsid)};
            db.exec(kInsert, p);
        }
        // An empty jpeg leaves the stored photo alone. The flag '0' marks the data as JPEG.
        if (!jpeg.isEmpty())
            db.exec(QStringLiteral("update t_goods_info set jpg=:a, jpgbs='0' where goodsid=:id"),
                    {{QStringLiteral(":a"), jpeg}, {QStringLiteral(":id"), r.goodsid}});
        StoreGoodsPrice(db, r.goodsid, RetailPriceName(), retail);
        StoreGoodsPrice(db, r.goodsid, MemberPriceName(), member);
        // The booker runs last, after the record and prices exist, and inside the same
        // transaction, so a booking failure also undoes the record.
        if (opening(mode))
            book(db, r.goodsid, e);
        t.commit();
    } catch (const std::exception& err) {
        // Every mode except 6 reports a failure with this message, Modify included.
        GoodsSave f = refusal(GoodsSave::Failed, QStringLiteral("初始化新增失败！"));
        f.detail = ErrorText(err);
        return f;
    }
    r.message = QStringLiteral("保存成功！");
    return r;
}

void ClearGoodsPhoto(Db& db, int goodsid)
{
    // Runs at once, outside any save transaction. The empty flag makes GoodsPhoto::empty true on
    // the next load.
    db.exec(QStringLiteral("update t_goods_info set jpg=null, jpgbs='' where goodsid=:id"), {{QStringLiteral(":id"), goodsid}});
}

QStringList CodeValues(Db& db, CodeTable table)
{
    const CodeTableInfo& info = CodeTableOf(table);
    // Table and column are the fixed names of the code table, never typed text.
    Query q(db, QStringLiteral("select %1 from %2 order by ID").arg(info.column, info.table));
    q.exec();
    QStringList out;
    // Reads column 0, the code column named by CodeTableOf, in ID order.
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList UnitChoices()
{
    // The last item is an empty text.
    return {QStringLiteral("箱"), QStringLiteral("件"), QStringLiteral("片"), QString()};
}

QStringList GoodsLeftovers(Db& db, int goodsid)
{
    auto any = [&db, goodsid](const QString& table) {
        // A valid scalar means at least one row exists. "limit 1" stops the search at the first
        // match. The table names are fixed texts or come from UnpostedLineTables.
        return db.scalar(QStringLiteral("select 1 from %1 where goodsid=:a limit 1").arg(table),
                         {{QStringLiteral(":a"), goodsid}})
            .isValid();
    };
    QStringList out;
    // Stock in either table is reported as one item, "库存记录".
    if (any(QStringLiteral("t_stock")) || any(QStringLiteral("t_store")))
        out << QStringLiteral("库存记录");
    if (any(QStringLiteral("t_goods_price")))
        out << QStringLiteral("价格记录");
    if (any(QStringLiteral("t_bill_detail")))
        out << QStringLiteral("单据记录");
    for (const QString& work : UnpostedLineTables()) {
        // A work table may not exist yet, so it is checked before querying. The first hit breaks
        // out, so "未过账单据" appears at most once.
        if (db.hasTable(work) && any(work)) {
            out << QStringLiteral("未过账单据");
            break;
        }
    }
    return out;
}

QString GoodsLeftoverQuestion(const QString& goods, const QStringList& leftovers)
{
    // Example: goods "A" with {库存记录, 价格记录} gives 商品"A"还有库存记录、价格记录，删除后这些记录仍将保留。确定继续删除吗?
    return QStringLiteral("商品\"") + goods + QStringLiteral("\"还有") + leftovers.join(QStringLiteral("、"))
           + QStringLiteral("，删除后这些记录仍将保留。确定继续删除吗?");
}

void DeleteGoods(Db& db, int goodsid)
{
    // Deletes only the t_goods_info row. The tables listed by GoodsLeftovers are not touched here.
    db.exec(QStringLiteral("delete from t_goods_info where goodsid=:id"), {{QStringLiteral(":id"), goodsid}});
}

}  // namespace syt
