#pragma once
// The rows a posted document prints through its template.

#include "core/printing/data.h"

namespace syt {
class Db;
}

namespace syt::printing {

// The posted lines of one document number from t_detail, in the order they were written.
ReportData DocumentPrintRows(Db& db, qint64 bseqid);

}  // namespace syt::printing
