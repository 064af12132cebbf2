#pragma once
// The rows a posted document prints through its template.

#include "core/printing/data.h"

namespace syt {
class Db;
}

namespace syt::printing {

// The posted lines of one document number from t_detail, in the order they were written; a
// template adds them up exactly, as the document's total (ReportData::sumsStored).
ReportData DocumentPrintRows(Db& db, qint64 bseqid);

// The header of the document for its slip, by name:
//   ck    the warehouses of its lines ("一号仓、二号仓")
//   zy    its remark (摘要)
//   hjje  its total; jsje what was paid (结算金额); yhje the discount; wjs what stays open
//   czy   the operator who posted it
// with the lines' own columns (bseqid, fsrq, companyid, companyinfo, name for the handler).
// The total in capitals is [DAXIE(hjje)]. Empty for a number without a header.
ReportValues DocumentPrintValues(Db& db, qint64 bseqid);
// The names DocumentPrintValues gives, for checking a slip's fields.
QStringList DocumentPrintValueNames();

}  // namespace syt::printing
