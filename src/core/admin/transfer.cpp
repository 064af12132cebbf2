/*
 * Carries staged rows from the staging tables into the shop: t_goods_dr into goods and their
 * retail and member prices, then the same rows into receipt work lines, t_member_dr into members
 * and t_company_dr into customers. Each transfer reads its staging table whole in ID order inside
 * one Transaction and commits only after its last row, throwing TransferError, named by the row's
 * 1-based staging position, at the first row it cannot take. The goods transfer writes each row's
 * goodsid and pym back into t_goods_dr; the receipt transfer reads that goodsid and passes over
 * rows that lack one, so goods must be transferred first.
 */
#include "core/admin/transfer.h"

#include "core/masterdata/pricestrategy.h"
#include "core/posting/worktable.h"
#include "core/shell/keys.h"
#include "core/util/numbers.h"
#include "core/util/pinyin.h"

#include <QVariantMap>
#include <QVector>

#include <cmath>
#include <optional>

namespace syt::admin {

namespace {

// The staging rows of a table in staging order, read whole before anything is written.
QVector<QVariantMap> stagedRows(Db& db, const QString& table)
{
    QVector<QVariantMap> rows;
    // ORDER BY ID fixes the staging order, and with it the positions that rowLabel names in
    // errors.
    Query q(db, QStringLiteral("select * from %1 order by ID").arg(table));
    q.exec();
    const QStringList fields = q.fieldNames();
    while (q.next()) {
        QVariantMap m;
        // Keys are lowercased so the helpers below can look a column up as "company" or "id"
        // whatever case the staging table gives its columns.
        for (const QString& f : fields)
            m.insert(f.toLower(), q.value(f));
        rows << m;
    }
    return rows;
}

// A staged text as a record stores it: trimmed, empty for nothing.
QString text(const QVariantMap& row, const char* column)
{
    // Trimming drops padding from the sheet; a missing or null column comes out as a null QString,
    // which the next line turns into an empty one, so it is stored as empty text.
    const QString t = row.value(QLatin1String(column)).toString().trimmed();
    return t.isNull() ? QStringLiteral("") : t;
}

// A missing, null or non-numeric value reads as 0.0.
double number(const QVariantMap& row, const char* column)
{
    return row.value(QLatin1String(column)).toDouble();
}

// Keeps an absent price apart from a price of 0, so an empty staged price can leave an existing
// price untouched.
std::optional<double> optionalNumber(const QVariantMap& row, const char* column)
{
    const QVariant v = row.value(QLatin1String(column));
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toDouble();
}

// position counts from 1 in staging order, not by ID: the third row read gives "草拟库第3行".
QString rowLabel(int position)
{
    return QStringLiteral("草拟库第%1行").arg(position);
}

// One built-in price of a goods from its staged value.
void transferPrice(Db& db, int goodsid, const QString& strategy, std::optional<double> staged, bool update)
{
    // Takes the lowest-ID price row of this goods for the strategy's name, if there are several.
    const QVariant id = db.scalar(QStringLiteral("select ID from t_goods_price where goodsid=:a and jgcl=:b order by ID limit 1"),
                                  {{QStringLiteral(":a"), goodsid}, {QStringLiteral(":b"), strategy}});
    // With no price row, the strategy is made if needed and a row is inserted with the staged
    // price, or 0 when none is staged, whatever update says.
    if (!id.isValid()) {
        const int jgclid = EnsurePriceStrategy(db, strategy);
        db.exec(QStringLiteral("insert into t_goods_price(goodsid, jgclid, jgcl, price) values(:g, :s, :n, :p)"),
                {{QStringLiteral(":g"), goodsid},
                 {QStringLiteral(":s"), jgclid},
                 {QStringLiteral(":n"), strategy},
                 {QStringLiteral(":p"), Round6(staged.value_or(0))}});
        return;
    }
    // An existing price changes only when the user chose to update prices and the sheet holds a
    // value; otherwise it stays as it was.
    if (update && staged)
        db.exec(QStringLiteral("update t_goods_price set price=:p where ID=:id"),
                {{QStringLiteral(":p"), Round6(*staged)}, {QStringLiteral(":id"), id}});
}

}  // namespace

QString TransferWaitText(const QString& name)
{
    return QStringLiteral("正在处理数据:") + name + QStringLiteral("！请稍候...");
}

GoodsTransfer TransferStagedGoods(Db& db, bool updatePrices, const TransferProgress& progress)
{
    GoodsTransfer r;
    Transaction t(db);
    const QVector<QVariantMap> rows = stagedRows(db, QStringLiteral("t_goods_dr"));
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap& row = rows[i];
        const QString company = text(row, "company");
        if (progress)
            progress(company);
        if (company.isEmpty())
            throw TransferError(rowLabel(i + 1) + QStringLiteral("没有品牌品名，不能导入商品信息，请修改或删除该行"));
        const Params attributes = {{QStringLiteral(":a"), company},
                                   {QStringLiteral(":b"), text(row, "spec")},
                                   {QStringLiteral(":c"), text(row, "unit")},
                                   {QStringLiteral(":e"), text(row, "cc")},
                                   {QStringLiteral(":f"), text(row, "jj")},
                                   {QStringLiteral(":g"), text(row, "color")}};
        // company must match exactly, while spec, unit, cc, jj and color match ignoring case, with
        // NULL counting as empty text; if several goods match, the lowest goodsid wins.
        Query found(db, QStringLiteral("select goodsid, pym, tm, zbtm from t_goods_info where company=:a "
                                       "and ifnull(spec,'')=:b collate nocase and ifnull(unit,'')=:c collate nocase "
                                       "and ifnull(cc,'')=:e collate nocase and ifnull(jj,'')=:f collate nocase "
                                       "and ifnull(color,'')=:g collate nocase order by goodsid limit 1"));
        found.bind(attributes).exec();
        int goodsid = 0;
        // A match is linked, not changed: only the staging row takes its goodsid and pym, and its
        // barcodes fall back to the goods' own when the sheet leaves them empty.
        if (found.next()) {
            goodsid = found.toInt(QStringLiteral("goodsid"));
            const QString pym = found.str(QStringLiteral("pym"));
            const QString tm = text(row, "tm").isEmpty() ? found.str(QStringLiteral("tm")) : text(row, "tm");
            const QString zbtm = text(row, "zbtm").isEmpty() ? found.str(QStringLiteral("zbtm")) : text(row, "zbtm");
            db.exec(QStringLiteral("update t_goods_dr set goodsid=:g, pym=:p, tm=:tm, zbtm=:zbtm where ID=:id"),
                    {{QStringLiteral(":g"), goodsid},
                     {QStringLiteral(":p"), pym},
                     {QStringLiteral(":tm"), tm},
                     {QStringLiteral(":zbtm"), zbtm},
                     {QStringLiteral(":id"), row.value(QStringLiteral("id"))}});
            ++r.linked;
        } else {
            goodsid = NextGoodsId(db);
            const QString pym = PinyinInitials(company);
            db.exec(QStringLiteral("update t_goods_dr set goodsid=:g, pym=:p where ID=:id"),
                    {{QStringLiteral(":g"), goodsid}, {QStringLiteral(":p"), pym}, {QStringLiteral(":id"), row.value(QStringLiteral("id"))}});
            Params p = attributes;
            // Staged flags and points are normalised: any nonzero dpjfqy becomes 1, and dpjf
            // rounds to the nearest whole number, half away from zero (2.5 gives 3).
            p << std::pair{QStringLiteral(":goodsid"), QVariant(goodsid)} << std::pair{QStringLiteral(":pym"), QVariant(pym)}
              << std::pair{QStringLiteral(":class"), QVariant(text(row, "class"))}
              << std::pair{QStringLiteral(":tm"), QVariant(text(row, "tm"))}
              << std::pair{QStringLiteral(":zbtm"), QVariant(text(row, "zbtm"))}
              << std::pair{QStringLiteral(":gtbh"), QVariant(text(row, "gtbh"))}
              << std::pair{QStringLiteral(":kcsx"), QVariant(number(row, "kcsx"))}
              << std::pair{QStringLiteral(":kcxx"), QVariant(number(row, "kcxx"))}
              << std::pair{QStringLiteral(":jjtc"), QVariant(number(row, "jjtc"))}
              << std::pair{QStringLiteral(":dpjfqy"), QVariant(number(row, "dpjfqy") != 0 ? 1 : 0)}
              << std::pair{QStringLiteral(":dpjf"), QVariant(double(std::llround(number(row, "dpjf"))))};
            db.exec(QStringLiteral("insert into t_goods_info(goodsid,pym,class,spec,unit,company,jj,cc,color,tm,zbtm,kcsx,kcxx,"
                                   "jjtc,gtbh,dpjfqy,dpjf) values(:goodsid,:pym,:class,:b,:c,:a,:f,:e,:g,:tm,:zbtm,:kcsx,"
                                   ":kcxx,:jjtc,:gtbh,:dpjfqy,:dpjf)"),
                    p);
            ++r.created;
        }
        // Both prices go through transferPrice for linked and new goods alike; for a new goods no
        // price row exists yet, so both are inserted.
        transferPrice(db, goodsid, RetailPriceName(), optionalNumber(row, "lsj"), updatePrices);
        transferPrice(db, goodsid, MemberPriceName(), optionalNumber(row, "hyj"), updatePrices);
        // Every staged row counts once, so rows ends equal to linked plus created.
        ++r.rows;
    }
    // Until this commit nothing of the batch is committed here; a TransferError on any row throws
    // before it.
    t.commit();
    return r;
}

ReceiptTransfer TransferStagedReceiptLines(Db& db, const TransferProgress& progress)
{
    ReceiptTransfer r;
    Transaction t(db);
    const QVector<QVariantMap> rows = stagedRows(db, QStringLiteral("t_goods_dr"));
    for (const QVariantMap& row : rows) {
        if (progress)
            progress(text(row, "company"));
        ++r.rows;
        // goodsid is set only by a goods transfer; a row it has not reached is counted in rows but
        // adds no line.
        const QVariant goodsid = row.value(QStringLiteral("goodsid"));
        if (goodsid.isNull())
            continue;
        posting::NewWorkLine line;
        line.goodsid = goodsid.toInt();
        line.price = number(row, "price");
        line.quantity = number(row, "total");
        // rows was already incremented, so rowLabel(r.rows) names this row's 1-based position; the
        // product of price and quantity must stay within NumberInRange.
        if (!NumberInRange(line.price * line.quantity))
            throw TransferError(rowLabel(r.rows) + QStringLiteral("的数量乘以单价超出有效范围，不能导入"));
        // Rows whose goods is gone are passed over.
        if (posting::AddWorkLine(db, posting::WorkTable::BuyRk, line) == 0)
            continue;
        // lines counts only the work lines actually added, so it may be below rows.
        ++r.lines;
    }
    t.commit();
    return r;
}

int TransferStagedMembers(Db& db, const TransferProgress& progress)
{
    Transaction t(db);
    const QVector<QVariantMap> rows = stagedRows(db, QStringLiteral("t_member_dr"));
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap& row = rows[i];
        const QString name = text(row, "member");
        if (progress)
            progress(name);
        const QString card = text(row, "card");
        // Position i+1 and the member's name both go into the message so the user can find the row
        // on the sheet.
        if (card.isEmpty())
            throw TransferError(rowLabel(i + 1) + QStringLiteral("（会员:%1）没有卡号，不能导入会员").arg(name));
        // Rows inserted earlier in this loop are visible in the same transaction, so a card
        // repeated within the sheet throws at its second row, as does one already in t_member.
        if (db.scalar(QStringLiteral("select 1 from t_member where card=:a limit 1"), {{QStringLiteral(":a"), card}}).isValid())
            throw TransferError(rowLabel(i + 1) + QStringLiteral("（会员:%1）的卡号%2已有会员使用，不能重复导入").arg(name, card));
        const QString level = text(row, "hydj");
        // The discount is that of the lowest-ID level row with this name; the ty column is written
        // as 0 for every imported member.
        const QVariant discount = db.scalar(QStringLiteral("select djzk from t_member_dj where hydj=:a order by ID limit 1"),
                                            {{QStringLiteral(":a"), level}});
        const int id = NextMemberId(db);
        db.exec(QStringLiteral("insert into t_member(memberid,card,member,pym,hydj,djzk,sex,age,csrq,sfz,sj,dh,address,jdrq,"
                               "bz,ty,xfcs,czcs,jf,ydjf,dzqb) values(:id,:card,:member,:pym,:hydj,:djzk,:sex,:age,:csrq,"
                               ":sfz,:sj,:dh,:address,:jdrq,:bz,0,:xfcs,:czcs,:jf,:ydjf,:dzqb)"),
                {{QStringLiteral(":id"), id},
                 {QStringLiteral(":card"), card},
                 {QStringLiteral(":member"), name},
                 {QStringLiteral(":pym"), PinyinInitials(name)},
                 {QStringLiteral(":hydj"), level},
                 {QStringLiteral(":djzk"), discount},
                 {QStringLiteral(":sex"), text(row, "sex")},
                 {QStringLiteral(":age"), row.value(QStringLiteral("age")).toInt()},
                 {QStringLiteral(":csrq"), row.value(QStringLiteral("csrq"))},
                 {QStringLiteral(":sfz"), text(row, "sfz")},
                 {QStringLiteral(":sj"), text(row, "sj")},
                 {QStringLiteral(":dh"), text(row, "dh")},
                 {QStringLiteral(":address"), text(row, "address")},
                 {QStringLiteral(":jdrq"), row.value(QStringLiteral("jdrq"))},
                 {QStringLiteral(":bz"), text(row, "bz")},
                 {QStringLiteral(":xfcs"), row.value(QStringLiteral("xfcs")).toInt()},
                 {QStringLiteral(":czcs"), row.value(QStringLiteral("czcs")).toInt()},
                 {QStringLiteral(":jf"), number(row, "jf")},
                 {QStringLiteral(":ydjf"), number(row, "ydjf")},
                 {QStringLiteral(":dzqb"), number(row, "dzqb")}});
    }
    t.commit();
    // Any rejected row throws, so reaching here means every staged row was inserted.
    return int(rows.size());
}

int TransferStagedCustomers(Db& db, const TransferProgress& progress)
{
    Transaction t(db);
    const QVector<QVariantMap> rows = stagedRows(db, QStringLiteral("t_company_dr"));
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap& row = rows[i];
        const QString name = text(row, "company");
        if (progress)
            progress(name);
        // A customer needs a name; the check against t_company_info also sees names inserted
        // earlier in this batch, so a name repeated in the sheet is refused at its second row.
        if (name.isEmpty())
            throw TransferError(rowLabel(i + 1) + QStringLiteral("没有单位名称，不能导入客户"));
        if (db.scalar(QStringLiteral("select 1 from t_company_info where companyinfo=:a limit 1"), {{QStringLiteral(":a"), name}})
                .isValid())
            throw TransferError(rowLabel(i + 1) + QStringLiteral("的单位名称“%1”已经存在，不能重复导入").arg(name));
        // Both rows share this id: t_company_info takes the address, bank and tax details (khxm
        // from the sheet's khmc, name from its contact column), and t_company_fz the phones and
        // email.
        const int id = NextCompanyId(db);
        db.exec(QStringLiteral("insert into t_company_info(companyid,companyinfo,pym,address,khh,zh,khxm,name,sh,sf,bz) "
                               "values(:id,:name,:pym,:address,:khh,:zh,:khxm,:contact,:sh,:sf,:bz)"),
                {{QStringLiteral(":id"), id},
                 {QStringLiteral(":name"), name},
                 {QStringLiteral(":pym"), PinyinInitials(name)},
                 {QStringLiteral(":address"), text(row, "address")},
                 {QStringLiteral(":khh"), text(row, "khh")},
                 {QStringLiteral(":zh"), text(row, "zh")},
                 {QStringLiteral(":khxm"), text(row, "khmc")},
                 {QStringLiteral(":contact"), text(row, "name")},
                 {QStringLiteral(":sh"), text(row, "sh")},
                 {QStringLiteral(":sf"), text(row, "sf")},
                 {QStringLiteral(":bz"), text(row, "bz")}});
        db.exec(QStringLiteral("insert into t_company_fz(companyid,company,bgdh,yddh,czdh,zzdh,email) "
                               "values(:id,:name,:bgdh,:yddh,:czdh,:zzdh,:email)"),
                {{QStringLiteral(":id"), id},
                 {QStringLiteral(":name"), name},
                 {QStringLiteral(":bgdh"), text(row, "bgdh")},
                 {QStringLiteral(":yddh"), text(row, "yddh")},
                 {QStringLiteral(":czdh"), text(row, "czdh")},
                 {QStringLiteral(":zzdh"), text(row, "zzdh")},
                 {QStringLiteral(":email"), text(row, "email")}});
    }
    t.commit();
    return int(rows.size());
}

QString GoodsTransferQuestion()
{
    return QStringLiteral("确定进行商品信息导入吗？");
}

QString GoodsPriceQuestion()
{
    return QStringLiteral("是否用模板里的价格更新系统原有价格？\n\n更新先选择“是”,不更新请选择“否”");
}

QString GoodsTransferDoneText()
{
    return QStringLiteral("导入成功,请打开[商品信息],查看导入基本信息");
}

// Matches the order the code needs: receipt lines come only from staging rows that the goods
// transfer has already given a goodsid.
QString ReceiptTransferQuestion()
{
    return QStringLiteral("导入[采购入库]前,请先操作第四步“导入[商品信息]”\n\n确定把草拟库商品信息导入[采购入库]吗？");
}

QString ReceiptTransferDoneText()
{
    return QStringLiteral("导入成功,请打开[采购入库],进行\"入库审核\"");
}

QString ReceiptTransferNothingText()
{
    return QStringLiteral("没有可导入[采购入库]的商品：草拟库中的商品还没有导入[商品信息],请先操作第四步“导入[商品信息]”");
}

QString MemberTransferQuestion()
{
    return QStringLiteral("确定把草拟库会员信息导入[会员管理]吗？");
}

QString MemberTransferDoneText()
{
    return QStringLiteral("导入成功,请打开[会员管理],查看导入信息");
}

QString CustomerTransferQuestion()
{
    return QStringLiteral("确定把草拟库客户信息导入[客户管理]吗？");
}

QString CustomerTransferDoneText()
{
    return QStringLiteral("导入成功,请打开[客户管理],查看导入信息");
}

}  // namespace syt::admin
