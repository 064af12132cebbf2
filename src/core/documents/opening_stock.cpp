#include "core/documents/opening_stock.h"

#include "core/masterdata/codetree.h"
#include "core/masterdata/goods.h"
#include "core/posting/bill.h"
#include "core/posting/kinds.h"
#include "core/posting/money.h"
#include "core/posting/posting.h"
#include "core/posting/stock.h"
#include "core/posting/worktable.h"
#include "core/shell/keys.h"
#include "core/shell/session.h"
#include "core/util/numbers.h"
#include "core/util/pinyin.h"

#include <cmath>

namespace syt::documents {

using namespace posting;

namespace {

double boxNumber(const QString& text, const QString& caption)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v = StrToFloat(t, &ok);
    if (!ok || !std::isfinite(v))
        throw Error(QStringLiteral("%1“%2”不是有效的数字").arg(caption, t));
    return v;
}

}  // namespace

qint64 EnsureBookingPartner(Db& db, const QString& name, const QString& khmc, const QString& bz)
{
    RequireTransaction(db, QStringLiteral("往来单位"));
    const QVariant found = db.scalar(QStringLiteral("select companyid from t_company_info where companyinfo=:a "
                                                    "order by companyid limit 1"),
                                     {{QStringLiteral(":a"), name}});
    if (found.isValid())
        return found.toLongLong();
    const QString root = CodeRootName();
    db.exec(QStringLiteral("insert into t_kh_class(khmc,parentname,IsBase) select :a,'',1 "
                           "where not exists(select 1 from t_kh_class where khmc=:a)"),
            {{QStringLiteral(":a"), root}});
    db.exec(QStringLiteral("insert into t_kh_class(khmc,parentname,IsBase) select :b,:a,0 "
                           "where not exists(select 1 from t_kh_class where khmc=:b)"),
            {{QStringLiteral(":a"), root}, {QStringLiteral(":b"), khmc}});
    const qint64 id = NextCompanyId(db);
    db.exec(QStringLiteral("insert into t_company_info(companyid,companyinfo,khmc,pym,bz) values(:id,:n,:k,:p,:bz)"),
            {{QStringLiteral(":id"), id},
             {QStringLiteral(":n"), name},
             {QStringLiteral(":k"), khmc},
             {QStringLiteral(":p"), PinyinInitials(name)},
             {QStringLiteral(":bz"), bz}});
    return id;
}

void BookOpeningStock(Db& db, int goodsid, const OpeningStockEntry& e)
{
    RequireTransaction(db, QStringLiteral("期初入库"));
    const double p = boxNumber(e.cost, QStringLiteral("初始进价"));
    const double q = boxNumber(e.quantity, QStringLiteral("库存数量"));
    if (!NumberInRange(p * q))
        throw Error(LineAmountRefusal());
    const QString w = e.warehouse.trimmed();
    // The box is filled by the warehouse picker, but Backspace can still shorten it: stock
    // in a warehouse that does not exist could never be found again.
    if (!WarehouseExists(db, w))
        throw Error(QStringLiteral("存放仓库【%1】不存在，请重新选择").arg(w));
    const double price = Round6(p);
    const double qty = Round6(q);
    const double a = Round6(p * q);

    // A business date of today and one entry time for every row.
    const QDateTime now = PostingNow();
    const QString day = now.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const int user = Session::current().userid;
    const QString remark = e.goodsRemark.trimmed();

    const StockRow stock = StockInUpdate(db, StockKey::Goods(goodsid), qty, a, price);
    StockInUpdate(db, StockKey::Store(w, goodsid), qty, a, price);
    const qint64 partner = EnsureBookingPartner(db, OpeningPartnerName(), OpeningPartnerName(), QStringLiteral("期初账号"));
    JxcUpdate(db, goodsid, JxcPair::Opening, qty, a, qty, a);
    MovePartnerTotals(db, partner, Side::Payable, a, a, 0);

    if (q != 0) {
        PurchasePriceUpdate(db, goodsid, NextPackNo(db, goodsid), p, stock.price);

        // The day's opening document, found by its own business type so that no purchase
        // of the same partner, day and remark can take its lines.
        const QVariant header = db.scalar(QStringLiteral("select bseqid from t_bill_header where ywlx=:y and companyid=:c "
                                                         "and bz=:b and fsrq=:d order by ID limit 1"),
                                          {{QStringLiteral(":y"), ywlx::OpeningStock()},
                                           {QStringLiteral(":c"), partner},
                                           {QStringLiteral(":b"), OpeningDocumentRemark()},
                                           {QStringLiteral(":d"), day}});
        const qint64 bseqid = header.isValid() ? header.toLongLong() : NextBillSeq(db);

        BillLine line;
        line.bseqid = bseqid;
        line.goodsid = goodsid;
        line.ywlx = ywlx::OpeningStock();
        line.companyid = partner;
        line.price = price;
        line.total = qty;
        line.amount = a;
        line.userid = user;
        line.jbrid = user;
        line.store = w;
        line.tjyf = now.toString(QStringLiteral("yyyy-MM"));
        line.fsrq = day;
        line.czrq = stamp;
        line.bz = remark;

        if (!header.isValid()) {
            BillHeader h;
            h.bseqid = bseqid;
            h.ywlx = ywlx::OpeningStock();
            h.companyid = partner;
            h.amount = a;
            // Paid in full, as its settlement row says.
            h.yjs = a;
            h.wjs = 0.0;
            h.yhje = 0.0;
            h.userid = user;
            h.jbrid = user;
            h.store = w;
            h.fsrq = day;
            h.czrq = stamp;
            h.bz = OpeningDocumentRemark();
            BillHeaderWrite(db, h);
            BillLineWrite(db, line);

            const int jsbseqid = NextSettleSeq(db);
            SettlementRow s;
            s.jslx = SettlementKind(Side::Payable);
            s.ywlx = ywlx::PurchaseReceipt();
            s.bseqid = bseqid;
            s.companyid = partner;
            s.companyinfo = OpeningPartnerName();
            s.amount = a;
            s.jsamount = a;
            s.yhje = 0.0;
            s.yjs = a;
            s.wjs = 0;
            s.userid = user;
            s.jbrid = user;
            s.fsrq = day;
            s.czrq = stamp;
            s.jsbseqid = jsbseqid;
            s.bz = remark;
            AppendSettlementRow(db, s);

            CashBookRow c;
            c.direction = Direction::Out;
            c.szxm = szxm::OpeningPayment();
            c.jsbseqid = jsbseqid;
            c.companyid = partner;
            c.money = a;
            c.account = CashAccountName();
            c.jsfs = QString(QLatin1String(""));
            c.jbrid = user;
            c.amount = a;
            c.bseqid = bseqid;
            c.yhje = 0.0;
            c.userid = user;
            c.fsrq = day;
            c.kprq = day;
            c.bz = e.maker.trimmed();
            AppendCashBookRow(db, c);
        } else {
            const Params common{{QStringLiteral(":b"), bseqid}, {QStringLiteral(":a"), a}, {QStringLiteral(":u"), user},
                                {QStringLiteral(":d"), day}, {QStringLiteral(":t"), stamp}};
            db.exec(QStringLiteral("update t_bill_header set amount=coalesce(amount,0)+:a, yjs=coalesce(amount,0)+:a, wjs=0, "
                                   "yhje=0, userid=:u, store=:w, bz=:r, fsrq=:d, czrq=:t where bseqid=:b"),
                    Params(common) << std::pair{QStringLiteral(":w"), QVariant(w)}
                                   << std::pair{QStringLiteral(":r"), QVariant(OpeningDocumentRemark())});
            BillLineWrite(db, line);
            db.exec(QStringLiteral("update t_js_detail set amount=coalesce(amount,0)+:a, jsamount=coalesce(jsamount,0)+:a, "
                                   "yjs=coalesce(yjs,0)+:a, userid=:u, jbrid=:u, fsrq=:d, czrq=:t "
                                   "where ID=(select min(ID) from t_js_detail where bseqid=:b)"),
                    common);
            db.exec(QStringLiteral("update t_sz_detail set zc=coalesce(zc,0)+:a, amount=coalesce(amount,0)+:a, jbrid=:u, "
                                   "userid=:u, fsrq=:d, kprq=:d where ID=(select min(ID) from t_sz_detail where bseqid=:b)"),
                    Params{{QStringLiteral(":b"), bseqid}, {QStringLiteral(":a"), a}, {QStringLiteral(":u"), user},
                           {QStringLiteral(":d"), day}});
        }
    }

    // Paid before the books began: the opening balance absorbs the payment.
    EnsureCashAccount(db);
    db.exec(QStringLiteral("update t_yh_detail set qcje=coalesce(qcje,0)+:a, zc=coalesce(zc,0)+:a where yhname=:n"),
            {{QStringLiteral(":a"), a}, {QStringLiteral(":n"), CashAccountName()}});
}

void InstallOpeningStockBooker()
{
    SetOpeningStockBooker([](Db& db, int goodsid, const GoodsEntry& g) {
        OpeningStockEntry e;
        e.cost = g.ckjj;
        e.quantity = g.cksj;
        e.warehouse = g.store;
        e.goodsRemark = g.bz;
        e.maker = g.spec;
        BookOpeningStock(db, goodsid, e);
    });
}

}  // namespace syt::documents
