#pragma once
// A small trading shop for posting tests: goods, partners, employees, warehouses and money
// accounts written straight into their tables.

#include "core/data/db.h"
#include "core/posting/worktable.h"

#include <QString>

namespace syt::test {

struct GoodsSpec {
    QString company = QStringLiteral("抛光砖");
    QString spec = QStringLiteral("佛山");
    QString cc = QStringLiteral("800x800");
    QString jj = QStringLiteral("A01");
    QString color = QStringLiteral("优等品");
    QString unit = QStringLiteral("箱");
    QString bz;
    QString tm;
};
// Returns the new goods id (one more than the largest).
int AddGoods(Db& db, const GoodsSpec& g = {});
int AddGoods(Db& db, const QString& company);
// A partner of the class khmc (created under "全部" when missing); returns its companyid.
qint64 AddPartner(Db& db, const QString& name, const QString& khmc = QStringLiteral("供货商"));
// An employee (no password); returns the userid.
int AddEmployee(Db& db, const QString& name);
void AddWarehouse(Db& db, const QString& name);
void AddAccount(Db& db, const QString& name, double opening = 0);
// A line on a work table as the entry screens add one (AddWorkLine), in the warehouse given.
void AddLine(Db& db, posting::WorkTable table, int goodsid, double quantity, double price, const QString& store = QString());

// Figures of one stock row, partner or account, read back for assertions.
struct StockFigures {
    bool found = false;
    double total = 0, amount = 0, price = 0;
};
StockFigures StoreRow(Db& db, const QString& store, int goodsid);
StockFigures StockRowOf(Db& db, int goodsid);

}  // namespace syt::test
