#pragma once
// The workbook import's second stage: staged rows become records. Each transfer works
// through its staging table in staging order, in one transaction: a row that cannot be
// transferred stops it with TransferError naming the row, and nothing of the run stays.
// Staging rows are never deleted; the goods transfer writes the goods id (and search code)
// back into each goods staging row, which the purchase receipt transfer then follows.

#include "core/data/db.h"
#include "core/util/error.h"

#include <QString>
#include <functional>

namespace syt::admin {

class TransferError : public Error {
public:
    using Error::Error;
};

// Told before each staging row is handled: its name (company or member).
using TransferProgress = std::function<void(const QString& name)>;

// "正在处理数据:" + name + "！请稍候..."
QString TransferWaitText(const QString& name);

struct GoodsTransfer {
    int rows = 0;     // staging rows handled
    int created = 0;  // new goods
    int linked = 0;   // rows that found their goods
};

// "④导入[商品信息]". A row finds its goods when brand, maker, unit, size, colour number and
// grade all equal (letter case ignored, an empty cell equal to an empty attribute), else it
// makes a new goods. Then the goods' retail and member prices ("零售价" from lsj, "会员价"
// from hyj) are added when missing, or, with updatePrices, set to the staged ones; an empty
// staged price leaves a recorded price alone. A row without a brand is refused.
GoodsTransfer TransferStagedGoods(Db& db, bool updatePrices, const TransferProgress& progress = {});

struct ReceiptTransfer {
    int rows = 0;   // staging rows looked at
    int lines = 0;  // lines appended to the purchase receipt
};

// "⑤导入[采购入库]": each staged goods whose goods id names a goods becomes a line of the
// purchase receipt's work table t_buy_rk (texts from the goods record, the staged purchase
// price and quantity, amount = price x quantity, each through "%.6f"); the receipt screen
// posts them. Rows without a goods are passed over.
ReceiptTransfer TransferStagedReceiptLines(Db& db, const TransferProgress& progress = {});

// "④导入[会员管理]": a card per staged member with a new member id, the staged counters,
// points and wallet, and the level's discount. A row without a card number, or with a
// number another card has, is refused.
int TransferStagedMembers(Db& db, const TransferProgress& progress = {});

// "④导入[客户管理]": a partner and its contact entry per staged customer. A row without a
// name, or with a name another partner has, is refused.
int TransferStagedCustomers(Db& db, const TransferProgress& progress = {});

// The texts of the transfer buttons.
QString GoodsTransferQuestion();         // "确定进行商品信息导入吗？"
QString GoodsPriceQuestion();            // "是否用模板里的价格更新系统原有价格？..."
QString GoodsTransferDoneText();         // "导入成功,请打开[商品信息],查看导入基本信息"
QString ReceiptTransferQuestion();       // "导入[采购入库]前,请先操作第四步..."
QString ReceiptTransferDoneText();       // "导入成功,请打开[采购入库],进行"入库审核""
QString ReceiptTransferNothingText();    // nothing to transfer: the goods transfer comes first
QString MemberTransferQuestion();        // "确定把草拟库会员信息导入[会员管理]吗？"
QString MemberTransferDoneText();        // "导入成功,请打开[会员管理],查看导入信息"
QString CustomerTransferQuestion();      // "确定把草拟库客户信息导入[客户管理]吗？"
QString CustomerTransferDoneText();      // "导入成功,请打开[客户管理],查看导入信息"

}  // namespace syt::admin
