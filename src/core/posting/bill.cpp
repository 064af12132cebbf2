/*
 * Writes posted documents into t_bill_detail and t_bill_header through the Db and Query wrappers.
 * BillLineWrite and BillHeaderWrite each insert one row from their struct, binding every named
 * placeholder once. BillHeaderGrow instead updates the header row that already carries
 * added.bseqid. All three call RequireTransaction, labelled with their table, before any SQL is
 * run. Empty optional fields reach the database as null through orNull.
 */
#include "core/posting/bill.h"

#include "core/posting/money.h"

namespace syt::posting {

namespace {

// An engaged optional is bound as its value and an empty one as a null QVariant. An engaged empty
// QString, such as a blank card, is bound as empty text, not null.
template <class T>
QVariant orNull(const std::optional<T>& v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

}  // namespace

void BillLineWrite(Db& db, const BillLine& l)
{
    RequireTransaction(db, QStringLiteral("单据明细"));
    Query q(db, QStringLiteral(
                    "insert into t_bill_detail(bseqid,goodsid,ywlx,companyid,price,total,amount,userid,jbrid,store,tjyf,"
                    "fsrq,czrq,bz,cb,ml,mll,jjtc,memberid,cxyid,jf,jfbs,pdqtotal,byqtotal) "
                    "values(:bseqid,:goodsid,:ywlx,:companyid,:price,:total,:amount,:userid,:jbrid,:store,:tjyf,"
                    ":fsrq,:czrq,:bz,:cb,:ml,:mll,:jjtc,:memberid,:cxyid,:jf,:jfbs,:pdqtotal,:byqtotal)"));
    // Plain fields are always written, zero or empty included. jfbs is the one optional never
    // written as null: absent it is 0, present it is 1 or 0.
    q.bind(QStringLiteral(":bseqid"), l.bseqid)
        .bind(QStringLiteral(":goodsid"), l.goodsid)
        .bind(QStringLiteral(":ywlx"), l.ywlx)
        .bind(QStringLiteral(":companyid"), l.companyid)
        .bind(QStringLiteral(":price"), l.price)
        .bind(QStringLiteral(":total"), l.total)
        .bind(QStringLiteral(":amount"), l.amount)
        .bind(QStringLiteral(":userid"), l.userid)
        .bind(QStringLiteral(":jbrid"), l.jbrid)
        .bind(QStringLiteral(":store"), l.store)
        .bind(QStringLiteral(":tjyf"), l.tjyf)
        .bind(QStringLiteral(":fsrq"), l.fsrq)
        .bind(QStringLiteral(":czrq"), l.czrq)
        .bind(QStringLiteral(":bz"), l.bz)
        .bind(QStringLiteral(":cb"), orNull(l.cb))
        .bind(QStringLiteral(":ml"), orNull(l.ml))
        .bind(QStringLiteral(":mll"), orNull(l.mll))
        .bind(QStringLiteral(":jjtc"), orNull(l.jjtc))
        .bind(QStringLiteral(":memberid"), orNull(l.memberid))
        .bind(QStringLiteral(":cxyid"), orNull(l.cxyid))
        .bind(QStringLiteral(":jf"), orNull(l.jf))
        .bind(QStringLiteral(":jfbs"), l.jfbs ? QVariant(*l.jfbs ? 1 : 0) : QVariant(0))
        .bind(QStringLiteral(":pdqtotal"), orNull(l.pdqtotal))
        .bind(QStringLiteral(":byqtotal"), orNull(l.byqtotal))
        .exec();
}

void BillHeaderWrite(Db& db, const BillHeader& h)
{
    RequireTransaction(db, QStringLiteral("单据表头"));
    Query q(db, QStringLiteral(
                    "insert into t_bill_header(bseqid,ywlx,companyid,amount,yjs,wjs,yhje,userid,jbrid,store,fsrq,czrq,bz,"
                    "zdzk,zkje,card,mlje,xjje,ylje,czje,ssje,zlje,kdsl,jfamount) "
                    "values(:bseqid,:ywlx,:companyid,:amount,:yjs,:wjs,:yhje,:userid,:jbrid,:store,:fsrq,:czrq,:bz,"
                    ":zdzk,:zkje,:card,:mlje,:xjje,:ylje,:czje,:ssje,:zlje,:kdsl,:jfamount)"));
    // Every optional header field binds null when empty; there is no default like the line's jfbs.
    q.bind(QStringLiteral(":bseqid"), h.bseqid)
        .bind(QStringLiteral(":ywlx"), h.ywlx)
        .bind(QStringLiteral(":companyid"), h.companyid)
        .bind(QStringLiteral(":amount"), h.amount)
        .bind(QStringLiteral(":yjs"), orNull(h.yjs))
        .bind(QStringLiteral(":wjs"), orNull(h.wjs))
        .bind(QStringLiteral(":yhje"), orNull(h.yhje))
        .bind(QStringLiteral(":userid"), h.userid)
        .bind(QStringLiteral(":jbrid"), h.jbrid)
        .bind(QStringLiteral(":store"), h.store)
        .bind(QStringLiteral(":fsrq"), h.fsrq)
        .bind(QStringLiteral(":czrq"), h.czrq)
        .bind(QStringLiteral(":bz"), h.bz)
        .bind(QStringLiteral(":zdzk"), orNull(h.zdzk))
        .bind(QStringLiteral(":zkje"), orNull(h.zkje))
        .bind(QStringLiteral(":card"), orNull(h.card))
        .bind(QStringLiteral(":mlje"), orNull(h.mlje))
        .bind(QStringLiteral(":xjje"), orNull(h.xjje))
        .bind(QStringLiteral(":ylje"), orNull(h.ylje))
        .bind(QStringLiteral(":czje"), orNull(h.czje))
        .bind(QStringLiteral(":ssje"), orNull(h.ssje))
        .bind(QStringLiteral(":zlje"), orNull(h.zlje))
        .bind(QStringLiteral(":kdsl"), orNull(h.kdsl))
        .bind(QStringLiteral(":jfamount"), orNull(h.jfamount))
        .exec();
}

// Only the listed columns change; ywlx, companyid and jbrid keep the row's values. A bseqid with
// no header row changes no row.
void BillHeaderGrow(Db& db, const BillHeader& a)
{
    RequireTransaction(db, QStringLiteral("单据表头"));
    // The right-hand sides read the row as it was: yjs takes the amount after the addition.
    // What it owes is money: whole cents, as each entry's own.
    const QString owed = CentsAdded(QStringLiteral("amount"), QStringLiteral(":a"));
    db.exec(QStringLiteral("update t_bill_header set amount=%1, yjs=%1, wjs=0, yhje=0, "
                           "userid=:u, store=:w, bz=:r, fsrq=:d, czrq=:t where bseqid=:b")
                .arg(owed),
            {{QStringLiteral(":b"), a.bseqid}, {QStringLiteral(":a"), a.amount}, {QStringLiteral(":u"), a.userid},
             {QStringLiteral(":w"), a.store}, {QStringLiteral(":r"), a.bz}, {QStringLiteral(":d"), a.fsrq},
             {QStringLiteral(":t"), a.czrq}});
}

}  // namespace syt::posting
