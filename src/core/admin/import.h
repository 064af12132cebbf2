#pragma once
// The workbook import's first stage: a sheet of a goods, member or customer workbook read
// into its staging table (t_goods_dr, t_member_dr, t_company_dr), where the user looks the
// rows over before they are transferred (core/admin/transfer.h). The sheet's first row
// names the columns; every header of the kind is required, others are ignored. Every row
// after it becomes a staging row, blank rows included, and a sheet is staged whole or not
// at all: read and checked first, outside any transaction, then written in one.

#include "core/admin/workbook.h"
#include "core/data/db.h"
#include "core/masterdata/listsql.h"
#include "core/util/error.h"

#include <QString>
#include <QVector>

namespace syt::admin {

enum class ImportKind { Goods, Members, Customers };

// The import screen's open modes: the main menu, or the purchase receipt screen, which
// takes the staged goods as receipt lines and refreshes its settlement amount afterwards.
enum class ImportMode { Menu = 1, PurchaseReceipt = 2 };

enum class ColumnType {
    Text,     // numbers become their digits ("13800138000", not "1.38e10")
    Name,     // a text that names the record: control characters become blanks (PlainName)
    Number,   // a number, or a text that reads as one
    Integer,  // a whole number
    Money,    // a number to the cent (a member's stored value is never split below it)
    YesNo,    // 是/否, yes/no, true/false, 1/0, or a check cell
    Date,     // a date cell, a text such as 2024-03-05 or 2024/3/5, or a day serial
};

struct ImportColumn {
    QString header;  // as the first row of the sheet names it
    QString column;  // the staging table's column
    ColumnType type = ColumnType::Text;
};

struct ImportSpec {
    ImportKind kind;
    QString sheet;  // the sheet's name, "商品导入"
    QString table;  // the staging table
    QString templateFile;  // the blank template in doc/, "商品导入.xls"
    QVector<ImportColumn> columns;
    QString waitText;     // "正在导入商品信息，请稍候..."
    QString successText;  // "商品批量导入EXCEL成功!"
    QString failureText;  // "商品批量导入EXCEL失败!"
};

const ImportSpec& ImportSpecOf(ImportKind kind);

// Why a workbook was not staged: the file, the sheet, a header, or the row and column of a
// bad cell. Nothing was staged.
class ImportError : public Error {
public:
    using Error::Error;
};

// A sheet read and checked, not yet written: each row's values in the order of the kind's
// columns (ImportSpecOf(kind).columns), a null for a blank cell.
struct StagedSheet {
    ImportKind kind = ImportKind::Goods;
    QVector<QVector<QVariant>> rows;
};

// Reads the kind's sheet of the workbook at path and checks every cell, within the bounds of
// read (a shop's sheet never reaches them); the values read are held against its memory
// bound. A merged range's value counts for every row of it below the column titles, in its
// first column, as the sheet shows it. Touches no database, so it may run on any thread while the program works on. The
// path reaches only the reader, never SQL. Throws ImportError (a bound passed names it),
// ReadCancelled when read was cancelled.
StagedSheet ReadImportSheet(ImportKind kind, const QString& path, WorkbookRead& read);

// Appends the rows to the kind's staging table in one transaction, which holds the database
// only while they are written; returns the number of rows. Throws DbError; nothing is
// staged then.
int WriteStagedSheet(Db& db, const StagedSheet& sheet);

// Both on the caller's thread, with the bounds of an import.
int ImportWorkbook(Db& db, ImportKind kind, const QString& path);

// A cell's value as a column of that type stores it (null for a blank cell). Throws
// ImportError with the reason alone ("“abc”不是数字"; an error cell, a formula the workbook
// stored without its result); the import adds row and header.
QVariant StagedValue(const Cell& cell, ColumnType type);

// The staging list of a kind, in staging order.
ListSql StagingList(ImportKind kind);
int StagingCount(Db& db, ImportKind kind);
// "删除(F10)": one staging row by its ID.
void DeleteStagingRow(Db& db, ImportKind kind, qint64 id);
// "作废(F11)": the whole staging table of the kind.
void VoidStaging(Db& db, ImportKind kind);
// The question of "删除(F10)" for a row showing that name: "确定删除品牌:" + name + "吗？"
// (members "确定删除导入会员:", customers "确定删除导入客户:").
QString StagingDeleteQuestion(ImportKind kind, const QString& name);
// The field that question names: company, member, company.
QString StagingNameField(ImportKind kind);
QString VoidStagingQuestion();  // "确定作废本次导入数据吗？"

}  // namespace syt::admin
