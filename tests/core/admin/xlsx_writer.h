#pragma once
// Workbooks of any shape for the import tests, written with libxlsxwriter as the grid export
// and spreadsheet programs write them (shared strings; inline strings with constantMemory).

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

#include <xlsxwriter.h>

namespace syt::test {

struct Sheet {
    QString name;
    QVector<QVector<QVariant>> rows;  // row 1 first; QDate/QDateTime cells get a date format
};

inline void WriteXlsx(const QString& path, const QVector<Sheet>& sheets, bool constantMemory = false)
{
    lxw_workbook_options options = {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    const QByteArray file = path.toUtf8();
    lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    for (const Sheet& s : sheets) {
        const QByteArray name = s.name.toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());
        for (int r = 0; r < s.rows.size(); ++r) {
            for (int c = 0; c < s.rows[r].size(); ++c) {
                const QVariant& v = s.rows[r][c];
                if (!v.isValid())
                    continue;
                switch (v.typeId()) {
                case QMetaType::Double:
                case QMetaType::Int:
                case QMetaType::LongLong:
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
                    break;
                case QMetaType::Bool:
                    worksheet_write_boolean(ws, lxw_row_t(r), lxw_col_t(c), v.toBool(), nullptr);
                    break;
                case QMetaType::QDate:
                case QMetaType::QDateTime: {
                    const QDateTime d = v.toDateTime();
                    lxw_datetime dt = {d.date().year(), d.date().month(), d.date().day(),
                                       d.time().hour(), d.time().minute(), double(d.time().second())};
                    worksheet_write_datetime(ws, lxw_row_t(r), lxw_col_t(c), &dt, date);
                    break;
                }
                default: {
                    const QByteArray t = v.toString().toUtf8();
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), t.constData(), nullptr);
                }
                }
            }
        }
    }
    workbook_close(wb);
}

}  // namespace syt::test
