#pragma once
// The retail return (零售退回): goods a retail customer brings back. The lines wait in the
// work table t_sale_ls_th (each till its own, by workstation) and are posted in one
// transaction through the posting engine, like a sale in reverse: stock back into the chosen
// warehouse at its moving average cost, the retail statistics and margin moved back, negative
// lines and header, the walk-in partner, the member's visits, points and log row. The whole
// amount is refunded in cash. The drawer and the receipt follow the commit, from the screen.
//
//     const ReturnLineResult r = AddReturnLine(db, goodsid, store, priceText, quantityText);
//     const PostedRetailReturn p = PostRetailReturn(db, entry);  // Refusal: show, focus;
//                                                                // other throws: "零售退回失败"

#include "core/data/db.h"
#include "core/posting/posting.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace syt::pos {

// 加入退回单: the picked goods with the boxes 单价 and 数量 as typed (the till's rules: empty
// price 0, empty or "0" quantity 1). The line copies the goods' texts and remark; store is the
// 退回仓库 box (the posting uses the screen's warehouse, not this).
struct ReturnLineResult {
    enum Status { Added, NothingPicked, NoGoods, BadNumber };
    Status status = NothingPicked;
    QString message;  // "请重新选择商品信息！", "请检查商品信息后重新录入！", a bad number
    qint64 id = 0;
};
ReturnLineResult AddReturnLine(Db& db, int goodsid, const QString& store, const QString& priceText,
                               const QString& quantityText);

// What the return screen hands to the posting.
struct RetailReturnEntry {
    QString warehouse;    // 退回仓库
    QString card;         // 卡号 (blank: no member)
    QString salesperson;  // 销售员, found by name (0 when blank or unknown)
    QDate businessDate;   // 发生日期; invalid: today
    // The lines as the screen showed them: the posting refuses lines that changed since.
    // None: nothing showed them (tests).
    std::optional<posting::ShownLines> shown;
};

struct PostedRetailReturn {
    qint64 bseqid = 0;             // 0: the work table was empty and nothing happened
    double refund = 0;             // S, positive; the header's amount is -S
    std::optional<double> points;  // the header's jfamount (negative or 0)
    QDateTime czrq;                // the entry time of every row
    bool member = false;           // the card's member took the return
};

// Posts this till's lines of t_sale_ls_th. Refuses (posting::Refusal, nothing written) a
// warehouse that is blank, no warehouse or a group of the tree ("请选择有效【退回仓库】"), lines
// that are not those shown, and a line whose goods record is gone (nothing of it could come
// back into stock, yet it would be refunded). Throws on any other failure; the transaction is
// then rolled back and the lines, stock and member are as before.
PostedRetailReturn PostRetailReturn(Db& db, const RetailReturnEntry& entry);

QString RetailReturnFailureText();  // "零售退回失败"
// What the return screen says once the return is posted, whether or not a receipt prints:
// its number and the cash to pay back, "本单已退回成功(单号12)，请退给顾客现金25.00".
QString RetailReturnPostedText(const PostedRetailReturn& posted);

}  // namespace syt::pos
