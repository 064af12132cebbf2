#include "core/printing/document.h"

#include "core/data/db.h"

namespace syt::printing {

ReportData DocumentPrintRows(Db& db, qint64 bseqid)
{
    return ReportData::fromSql(db, QStringLiteral("select * from t_detail where bseqid=:a order by ID"),
                               {{QStringLiteral(":a"), bseqid}});
}

}  // namespace syt::printing
