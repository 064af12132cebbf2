#pragma once
// Workbooks of any shape for the import tests, written with libxlsxwriter as the grid export
// and spreadsheet programs write them (shared strings; inline strings with constantMemory),
// and raw packages of shapes no spreadsheet program writes (a cell of a gigabyte, millions
// of empty strings), written through libzip as their parts are produced.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>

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

// Appends the next piece of a part to out; returns false when that was the last.
using PartProducer = std::function<bool(QByteArray& out)>;

struct XlsxPart {
    QString name;  // "xl/worksheets/sheet1.xml"
    PartProducer next;
};

inline PartProducer FixedPart(const QByteArray& text)
{
    return [text](QByteArray& out) {
        out += text;
        return false;
    };
}

// A producer repeating piece(i) for i in [0, count), bracketed by head and tail, in chunks.
inline PartProducer RepeatedPart(const QByteArray& head, qint64 count, std::function<QByteArray(qint64)> piece,
                                 const QByteArray& tail)
{
    auto i = std::make_shared<qint64>(-1);
    return [=](QByteArray& out) {
        if (*i < 0) {
            out += head;
            *i = 0;
        }
        while (*i < count && out.size() < (1 << 20))
            out += piece((*i)++);
        if (*i < count)
            return true;
        out += tail;
        return false;
    };
}

// What inner produces, between head and tail.
inline PartProducer WrappedPart(const QByteArray& head, PartProducer inner, const QByteArray& tail)
{
    return [head, inner, tail, started = false, done = false](QByteArray& out) mutable {
        if (!started) {
            out += head;
            started = true;
        }
        if (!done && inner(out))
            return true;
        done = true;
        out += tail;
        return false;
    };
}

// Writes a zip package of the parts, deflated at the highest level.
inline void WriteXlsxParts(const QString& path, const QVector<XlsxPart>& parts)
{
    struct Source {
        PartProducer next;
        QByteArray buf;
        qsizetype pos = 0;
        bool more = true;
    };
    auto callback = [](void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) -> zip_int64_t {
        auto* s = static_cast<Source*>(user);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_READ: {
            zip_uint64_t n = 0;
            while (n < len) {
                if (s->pos == s->buf.size()) {
                    if (!s->more)
                        break;
                    s->buf.clear();
                    s->pos = 0;
                    s->more = s->next(s->buf);
                    continue;
                }
                const zip_uint64_t k = std::min<zip_uint64_t>(len - n, zip_uint64_t(s->buf.size() - s->pos));
                std::memcpy(static_cast<char*>(data) + n, s->buf.constData() + s->pos, k);
                s->pos += qsizetype(k);
                n += k;
            }
            return zip_int64_t(n);
        }
        case ZIP_SOURCE_STAT:
            zip_stat_init(static_cast<zip_stat_t*>(data));
            return sizeof(zip_stat_t);
        case ZIP_SOURCE_ERROR:
            std::memset(data, 0, 2 * sizeof(int));
            return 2 * sizeof(int);
        case ZIP_SOURCE_FREE:
            delete s;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return -1;
        }
    };
    int error = 0;
    zip_t* zip = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        throw std::runtime_error("cannot create " + path.toStdString());
    for (const XlsxPart& p : parts) {
        zip_source_t* src = zip_source_function(zip, callback, new Source{p.next});
        const zip_int64_t index = zip_file_add(zip, p.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (!src || index < 0)
            throw std::runtime_error("cannot add " + p.name.toStdString());
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(zip) != 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

// A one-sheet workbook: the sheet named sheet holds the <row> elements rows produces, and
// strings, when given, the <si> items of the shared strings; prolog goes before the sheet's
// root element, epilog after its rows (<mergeCells>).
inline void WriteRawXlsx(const QString& path, const QString& sheet, PartProducer rows, PartProducer strings = {},
                         const QByteArray& prolog = {}, const QByteArray& epilog = {})
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray workbookRels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (strings)
        workbookRels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    workbookRels += "</Relationships>";
    QVector<XlsxPart> parts = {
        {QStringLiteral("_rels/.rels"),
         FixedPart("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                   "</Relationships>")},
        {QStringLiteral("xl/workbook.xml"),
         FixedPart("<workbook " + ns + " xmlns:r=\"" + rel + "\"><sheets><sheet name=\"" + sheet.toUtf8() +
                   "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), FixedPart(workbookRels)},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         WrappedPart(prolog + "<worksheet " + ns + "><sheetData>", rows, "</sheetData>" + epilog + "</worksheet>")},
    };
    if (strings)
        parts.append({QStringLiteral("xl/sharedStrings.xml"), WrappedPart("<sst " + ns + ">", strings, "</sst>")});
    WriteXlsxParts(path, parts);
}

// The letters of a column as a sheet names it (0: A, 16383: XFD).
inline QByteArray ColumnLetters(int column)
{
    QByteArray s;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        s.prepend(char('A' + (n - 1) % 26));
    return s;
}

// An inline-string cell.
inline QByteArray InlineCell(const QByteArray& ref, const QString& text)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text.toHtmlEscaped().toUtf8() + "</t></is></c>";
}

// A row of inline-string cells from column A on.
inline QByteArray InlineRow(int row, const QStringList& texts)
{
    const QByteArray r = QByteArray::number(row);
    QByteArray out = "<row r=\"" + r + "\">";
    for (int c = 0; c < texts.size(); ++c)
        out += InlineCell(ColumnLetters(c) + r, texts[c]);
    return out + "</row>";
}

}  // namespace syt::test
