#include "ui/kit/grid_export.h"

#include "core/data/inifile.h"
#include "core/util/numbers.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/waitwindow.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <cstdio>
#include <exception>
#include <memory>
#include <xlsxwriter.h>

namespace syt::ui {

QString ExportFilter()
{
    return QStringLiteral("Excel文件 (*.xlsx)|*.xlsx|XML文件 (*.xml)|*.xml|文本文件 (*.txt)|*.txt|网页文件 (*.html)|*.html");
}

ExportFormat ExportFormatOf(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const int dot = int(name.lastIndexOf(u'.'));
    if (dot < 0)
        return ExportFormat::Unsupported;
    const QString ext = name.mid(dot).toUpper();
    if (ext == QLatin1String(".XLSX"))
        return ExportFormat::Xlsx;
    if (ext == QLatin1String(".XML"))
        return ExportFormat::Xml;
    if (ext == QLatin1String(".TXT"))
        return ExportFormat::Text;
    if (ext == QLatin1String(".HTML"))
        return ExportFormat::Html;
    return ExportFormat::Unsupported;
}

namespace {

QString cannotWrite(const QString& fileName)
{
    return QStringLiteral("无法写入文件: %1").arg(fileName);
}

// A grid number pattern as an Excel number format; text outside the digits is quoted. A
// percent sign is text too: the grid writes it after the value, where Excel would scale.
QString excelNumberFormat(const QString& pattern)
{
    QString out;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) {
            out += u'"' + literal + u'"';
            literal.clear();
        }
    };
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && QStringLiteral("0#.,;").contains(c)) {
            flush();
            out += c;
        } else {
            literal += c;
        }
    }
    flush();
    return out;
}

// A grid date pattern ("yyyy-MM-dd hh:mm") as an Excel date format; Excel tells minutes
// from months by the hours or seconds beside them, as the patterns here always place them.
QString excelDateFormat(const QString& pattern)
{
    QString out;
    for (const QChar c : pattern) {
        if (c == u'M')
            out += u'm';
        else if (c == u'H')
            out += u'h';
        else if (QStringLiteral("ydhms -:/.").contains(c))
            out += c;
        else
            out += u'"' + QString(c) + u'"';
    }
    return out;
}

// A cell's date and time, when the cell holds one: a column with a date pattern, or a
// value stored as the program stores dates, which a column without a pattern shows as it
// stands. Also the grid pattern that shows it (the column's, or the stored form's).
bool cellDate(const QVariant& v, const QString& columnFormat, QDateTime* out, QString* shownPattern)
{
    QDateTime t;
    QString shown = columnFormat;
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
        t = v.toDateTime();
        if (shown.isEmpty())
            shown = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    } else if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        t = GridModel::storedDateTime(s);
        const bool dateColumn = GridModel::isDateFormat(columnFormat);
        if (!t.isValid() && !dateColumn)
            return false;
        if (!t.isValid())
            t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!t.isValid())
            t = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        if (shown.isEmpty())
            shown = s.size() > 10 ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : QStringLiteral("yyyy-MM-dd");
    }
    // Excel's calendar starts in 1900.
    if (!t.isValid() || t.date().year() < 1900 || t.date().year() > 9999 || !GridModel::isDateFormat(shown))
        return false;
    *out = t;
    *shownPattern = shown;
    return true;
}

// How a spreadsheet is to read a cell: a number (a figure of a number column), a date, or text.
enum class CellKind { Number, Date, Text };

CellKind kindOf(const QVariant& v, const QString& pattern)
{
    if (GridModel::isNumber(v) && !GridModel::isDateFormat(pattern))
        return CellKind::Number;
    QDateTime when;
    QString shown;
    return cellDate(v, pattern, &when, &shown) ? CellKind::Date : CellKind::Text;
}

// Whether a spreadsheet opening the text would take it for something else: a number, date,
// time or truth value ("00123" would lose its zeros, "+8613800138000" its plus, "1/2" become
// a date), a formula ("=1+2", "+A1", "@SUM(A1)"), an error ("#N/A"), or a quoted field whose
// quote it drops ("\"abc"). Leading blanks hide none of these from it.
bool readAsOther(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QChar c = t.front();
    if ((c >= u'0' && c <= u'9') || QStringView(u"+-=@.(#'\"$¥￥€£").contains(c))
        return true;
    return t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
           || t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0;
}

// Writes an export a piece at a time: the head (captions, patterns, widths, footer) when made,
// rows as they come, the footer and the file made complete by finish(). A writer dropped
// before finish() leaves no file.
class ExportWriter {
public:
    explicit ExportWriter(ExportTable head) : m_head(std::move(head)) {}
    virtual ~ExportWriter() = default;
    // The rows of part (texts, values, groupFooters), after those written before.
    virtual void rows(const ExportTable& part) = 0;
    virtual ExportNotes finish() = 0;

protected:
    ExportTable m_head;
};

// The text formats are written into a file that appears only when complete.
class FileWriter : public ExportWriter {
public:
    FileWriter(ExportTable head, const QString& fileName) : ExportWriter(std::move(head)), m_file(fileName), m_name(fileName)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            throw ExportError(cannotWrite(m_name));
    }

protected:
    void write(const QByteArray& data)
    {
        if (m_file.write(data) != data.size())
            throw ExportError(cannotWrite(m_name));
    }
    void commit()
    {
        if (!m_file.commit())
            throw ExportError(cannotWrite(m_name));
    }

    QSaveFile m_file;
    QString m_name;
};

// Tab-separated lines. A spreadsheet that opens the file reads each cell as the grid shows it:
// figures and dates as they stand; a text it would take for something else (readAsOther) as
// a formula whose value is that text, ="00123", so that a code keeps its zeros and a name that
// begins with "=" stays a name, never a formula that runs.
class TextWriter : public FileWriter {
public:
    TextWriter(ExportTable head, const QString& fileName) : FileWriter(std::move(head), fileName)
    {
        // A byte-order mark lets spreadsheet programs read the Chinese text right.
        write("\xEF\xBB\xBF");
        QStringList cells;
        for (const QString& c : m_head.captions)
            cells << cell(c, CellKind::Text);
        line(cells);
    }
    void rows(const ExportTable& part) override
    {
        for (int r = 0; r < part.texts.size(); ++r) {
            QStringList cells;
            for (int c = 0; c < part.texts[r].size(); ++c)
                cells << cell(part.texts[r][c], kindOf(part.values.value(r).value(c), m_head.formats.value(c)));
            line(cells);
        }
    }
    ExportNotes finish() override
    {
        if (!m_head.footer.isEmpty()) {
            QStringList cells;
            for (int c = 0; c < m_head.footer.size(); ++c)
                cells << cell(m_head.footer[c], GridModel::isNumber(m_head.footerValues.value(c)) ? CellKind::Number
                                                                                                  : CellKind::Text);
            line(cells);
        }
        commit();
        return {};
    }

private:
    void line(const QStringList& cells) { write((cells.join(u'\t') + QStringLiteral("\r\n")).toUtf8()); }

    static QString cell(QString text, CellKind kind)
    {
        text.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
        return kind == CellKind::Text && readAsOther(text) ? formulaOfText(text) : text;
    }

    // ="text", its quotes doubled; Excel holds at most 255 characters in one such literal,
    // so a longer text is joined from pieces ("…"&"…").
    static QString formulaOfText(const QString& text)
    {
        constexpr qsizetype kPiece = 255;
        QString out(u'=');
        for (qsizetype i = 0; i < text.size();) {
            qsizetype n = std::min(kPiece, text.size() - i);
            if (i + n < text.size() && text[i + n - 1].isHighSurrogate())
                --n;
            if (i > 0)
                out += u'&';
            out += u'"' + text.mid(i, n).replace(u'"', QStringLiteral("\"\"")) + u'"';
            i += n;
        }
        return out;
    }
};

class XmlWriter : public FileWriter {
public:
    XmlWriter(ExportTable head, const QString& fileName) : FileWriter(std::move(head), fileName), m_xml(&m_file)
    {
        m_xml.setAutoFormatting(true);
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("grid"));
        m_xml.writeStartElement(QStringLiteral("columns"));
        for (int c = 0; c < m_head.captions.size(); ++c) {
            m_xml.writeStartElement(QStringLiteral("column"));
            m_xml.writeAttribute(QStringLiteral("index"), QString::number(c));
            m_xml.writeAttribute(QStringLiteral("caption"), m_head.captions[c]);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
        m_xml.writeStartElement(QStringLiteral("rows"));
        check();
    }
    void rows(const ExportTable& part) override
    {
        for (const QStringList& r : part.texts)
            cells(QStringLiteral("row"), r);
        check();
    }
    ExportNotes finish() override
    {
        m_xml.writeEndElement();
        if (!m_head.footer.isEmpty())
            cells(QStringLiteral("footer"), m_head.footer);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
        check();
        commit();
        return {};
    }

private:
    void cells(const QString& element, const QStringList& texts)
    {
        m_xml.writeStartElement(element);
        for (int c = 0; c < texts.size(); ++c) {
            m_xml.writeStartElement(QStringLiteral("cell"));
            m_xml.writeAttribute(QStringLiteral("caption"), m_head.captions.value(c));
            m_xml.writeCharacters(texts[c]);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }
    void check()
    {
        if (m_xml.hasError())
            throw ExportError(cannotWrite(m_name));
    }

    QXmlStreamWriter m_xml;
};

// A table in a page. The totals row is the table's last row: a spreadsheet's import keeps it,
// where it drops a <tfoot>. A text a spreadsheet would take for something else carries the
// text format of LibreOffice Calc (sdnum) and of Excel (mso-number-format).
class HtmlWriter : public FileWriter {
public:
    HtmlWriter(ExportTable head, const QString& fileName) : FileWriter(std::move(head), fileName)
    {
        QString h = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                                   "<style>table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 4px}"
                                   ".n{text-align:right}.total td{font-weight:bold}</style>\n</head>\n<body>\n<table>\n"
                                   "<thead>\n<tr>")
                        .arg(QFileInfo(fileName).completeBaseName().toHtmlEscaped());
        for (const QString& c : m_head.captions)
            h += QStringLiteral("<th>%1</th>").arg(c.toHtmlEscaped());
        h += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
        write(h.toUtf8());
    }
    void rows(const ExportTable& part) override
    {
        QString h;
        for (int r = 0; r < part.texts.size(); ++r) {
            h += QStringLiteral("<tr>");
            const bool groupFooter = part.groupFooters.value(r);
            for (int c = 0; c < part.texts[r].size(); ++c)
                h += cell(part.texts[r][c], kindOf(part.values.value(r).value(c), m_head.formats.value(c)), groupFooter);
            h += QStringLiteral("</tr>\n");
        }
        write(h.toUtf8());
    }
    ExportNotes finish() override
    {
        QString h;
        if (!m_head.footer.isEmpty()) {
            h += QStringLiteral("<tr class=\"total\">");
            for (int c = 0; c < m_head.footer.size(); ++c)
                h += cell(m_head.footer[c],
                          GridModel::isNumber(m_head.footerValues.value(c)) ? CellKind::Number : CellKind::Text);
            h += QStringLiteral("</tr>\n");
        }
        h += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
        write(h.toUtf8());
        commit();
        return {};
    }

private:
    // A group footer's figure is text aligned as a figure.
    static QString cell(const QString& text, CellKind kind, bool groupFooter = false)
    {
        if (kind == CellKind::Number)
            return QStringLiteral("<td class=\"n\">") + text.toHtmlEscaped() + QStringLiteral("</td>");
        const QString aligned = groupFooter && !text.isEmpty() ? QStringLiteral(" class=\"n\"") : QString();
        if (kind == CellKind::Text && readAsOther(text))
            return QStringLiteral("<td%1 sdnum=\"2052;0;@\" style=\"mso-number-format:'\\@'\">").arg(aligned)
                   + text.toHtmlEscaped() + QStringLiteral("</td>");
        return QStringLiteral("<td%1>").arg(aligned) + text.toHtmlEscaped() + QStringLiteral("</td>");
    }
};

// Excel's sheet size: the captions, the rows and the footer must fit.
constexpr qsizetype kExcelRows = 1048576;

// The text of a cell as Excel can hold it; a cut never splits a character in two.
QString excelText(const QString& text, bool* cut)
{
    *cut = text.size() > ExcelCellMaxChars;
    if (!*cut)
        return text;
    QString s = text.left(ExcelCellMaxChars);
    if (s.back().isHighSurrogate())
        s.chop(1);
    return s;
}

// A workbook of one sheet. Figures are numbers as the grid shows them: rounded to their
// pattern's decimals as a footer adds them (ShownValue), so that the sheet's own sum of a
// column is its total row; dates are dates, showing as the grid shows them; the rest text,
// a group footer's sums too (a sum of the column passes them by).
class XlsxWriter : public ExportWriter {
public:
    XlsxWriter(ExportTable head, qsizetype rows, const QString& fileName)
        : ExportWriter(std::move(head)), m_name(fileName), m_tmp(fileName + QStringLiteral(".part"))
    {
        if (1 + rows + (m_head.footer.isEmpty() ? 0 : 1) > kExcelRows)
            throw ExportError(QStringLiteral("表格有 %1 行，超过 Excel 工作表的上限（%2 行），请缩小查询范围或导出为文本文件。")
                                  .arg(rows)
                                  .arg(kExcelRows));
        QFile::remove(m_tmp);
        m_wb = workbook_new(QFile::encodeName(m_tmp).constData());
        if (!m_wb)
            throw ExportError(cannotWrite(m_name));
        m_ws = workbook_add_worksheet(m_wb, "Sheet1");
        lxw_format* bold = formatFor(QString(), false, true);
        for (int c = 0; c < m_head.captions.size(); ++c) {
            const int px = m_head.widths.value(c, 80);
            check(worksheet_set_column(m_ws, lxw_col_t(c), lxw_col_t(c), std::max(4.0, px / 7.0), nullptr));
            writeText(0, c, m_head.captions[c], bold, Place::Captions);
        }
    }
    ~XlsxWriter() override
    {
        if (m_wb) {
            lxw_workbook_free(m_wb);
            QFile::remove(m_tmp);
        }
    }
    void rows(const ExportTable& part) override
    {
        for (int r = 0; r < part.texts.size(); ++r) {
            ++m_row;
            const bool groupFooter = part.groupFooters.value(r);
            for (int c = 0; c < part.texts[r].size(); ++c) {
                if (groupFooter) {
                    if (!part.texts[r][c].isEmpty())
                        writeText(m_row, c, part.texts[r][c], rightAligned(), Place::Row);
                    continue;
                }
                writeCell(m_row, c, part.values.value(r).value(c), part.texts[r][c], m_head.formats.value(c), false);
            }
        }
    }
    ExportNotes finish() override
    {
        if (!m_head.footer.isEmpty()) {
            const lxw_row_t row = m_row + 1;
            for (int c = 0; c < m_head.footer.size(); ++c)
                writeCell(row, c, m_head.footerValues.value(c), m_head.footer[c], m_head.footerFormats.value(c), true);
        }
        // A cell the library refused would be missing from a file that looks complete.
        const lxw_error closed = workbook_close(m_wb);
        m_wb = nullptr;
        if (closed != LXW_NO_ERROR || m_failed != LXW_NO_ERROR
            || std::rename(QFile::encodeName(m_tmp).constData(), QFile::encodeName(m_name).constData()) != 0) {
            QFile::remove(m_tmp);
            throw ExportError(cannotWrite(m_name));
        }
        return m_notes;
    }

private:
    void check(lxw_error e)
    {
        if (m_failed == LXW_NO_ERROR)
            m_failed = e;
    }
    // One format per grid pattern, kind and boldness, made when first needed.
    lxw_format* formatFor(const QString& pattern, bool date, bool bold)
    {
        const QString excel = pattern.isEmpty() ? QString() : date ? excelDateFormat(pattern) : excelNumberFormat(pattern);
        if (excel.isEmpty() && !bold)
            return nullptr;
        const QString key = (bold ? u'b' : u'|') + QString(date ? u'd' : u'n') + pattern;
        lxw_format*& f = m_formats[key];
        if (!f) {
            f = workbook_add_format(m_wb);
            if (!excel.isEmpty())
                format_set_num_format(f, excel.toUtf8().constData());
            if (bold)
                format_set_bold(f);
        }
        return f;
    }
    // Text aligned as a figure (a group footer's sums).
    lxw_format* rightAligned()
    {
        if (!m_rightAligned) {
            m_rightAligned = workbook_add_format(m_wb);
            format_set_align(m_rightAligned, LXW_ALIGN_RIGHT);
        }
        return m_rightAligned;
    }
    enum class Place { Captions, Row, Footer };
    // A cut is noted by where it was: "标题行", "第3行" (the rows numbered as the grid numbers
    // them, the sheet's row below the captions), "合计行".
    void writeText(lxw_row_t row, int c, const QString& text, lxw_format* format, Place place)
    {
        bool cut = false;
        const QByteArray utf8 = excelText(text, &cut).toUtf8();
        if (cut) {
            const QString where = place == Place::Captions ? QStringLiteral("标题行")
                                  : place == Place::Footer ? QStringLiteral("合计行")
                                                           : QStringLiteral("第%1行").arg(row);
            m_notes.truncatedCells << QStringLiteral("%1“%2”").arg(where, m_head.captions.value(c));
        }
        check(worksheet_write_string(m_ws, row, lxw_col_t(c), utf8.constData(), format));
    }
    // A value as a number or a date where it is one, else its text.
    void writeCell(lxw_row_t row, int c, const QVariant& v, const QString& text, const QString& pattern, bool footer)
    {
        QDateTime when;
        QString shown;
        if (GridModel::isNumber(v) && !GridModel::isDateFormat(pattern)) {
            check(worksheet_write_number(m_ws, row, lxw_col_t(c), ShownValue(v.toDouble(), PatternDecimals(pattern)),
                                         formatFor(pattern, false, footer)));
        } else if (cellDate(v, pattern, &when, &shown)) {
            lxw_datetime d{};
            d.year = uint16_t(when.date().year());
            d.month = uint8_t(when.date().month());
            d.day = uint8_t(when.date().day());
            d.hour = uint8_t(when.time().hour());
            d.min = uint8_t(when.time().minute());
            d.sec = when.time().second() + when.time().msec() / 1000.0;
            check(worksheet_write_datetime(m_ws, row, lxw_col_t(c), &d, formatFor(shown, true, footer)));
        } else if (!text.isEmpty()) {
            writeText(row, c, text, formatFor(QString(), false, footer), footer ? Place::Footer : Place::Row);
        }
    }

    QString m_name;
    QString m_tmp;
    lxw_workbook* m_wb = nullptr;
    lxw_worksheet* m_ws = nullptr;
    lxw_row_t m_row = 0;  // the last row written
    lxw_error m_failed = LXW_NO_ERROR;
    QHash<QString, lxw_format*> m_formats;
    lxw_format* m_rightAligned = nullptr;
    ExportNotes m_notes;
};

std::unique_ptr<ExportWriter> startExport(ExportTable head, qsizetype rows, const QString& fileName, ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xlsx:
        return std::make_unique<XlsxWriter>(std::move(head), rows, fileName);
    case ExportFormat::Xml:
        return std::make_unique<XmlWriter>(std::move(head), fileName);
    case ExportFormat::Text:
        return std::make_unique<TextWriter>(std::move(head), fileName);
    case ExportFormat::Html:
        return std::make_unique<HtmlWriter>(std::move(head), fileName);
    case ExportFormat::Unsupported:
        break;
    }
    throw ExportError(QStringLiteral("不支持的导出格式"));
}

// The notice after an export that had to cut cells.
QString truncatedNotice(const QString& fileName, const QStringList& cells)
{
    constexpr int kListed = 10;
    QString text = QStringLiteral("已导出到“%1”。\n以下单元格的内容超过 Excel 单元格的上限（%2 个字符），只导出了前 %2 个字符：\n")
                       .arg(QFileInfo(fileName).fileName())
                       .arg(ExcelCellMaxChars);
    text += cells.mid(0, kListed).join(u'\n');
    if (cells.size() > kListed)
        text += QStringLiteral("\n……共 %1 个单元格").arg(cells.size());
    text += QStringLiteral("\n完整内容可导出为文本文件。");
    return text;
}

QString progressText(int done, int total)
{
    return QStringLiteral("正在导出，已完成 %1 / %2 行，请稍候...").arg(done).arg(total);
}

// The grid's rows go to the writer a step at a time on the window's thread (a report's rows
// come from the program's connection as they are read), the window closed to input and
// repainting between steps, the wait window counting them; the file is then completed beside
// the window (an Excel file is compressed whole at its end).
ExportNotes exportInSteps(Grid& grid, const QString& fileName, ExportFormat format, QWidget* window)
{
    const int total = grid.exportRowCount();
    const std::unique_ptr<ExportWriter> writer = startExport(grid.exportHead(), total, fileName, format);
    if (total <= ExportRowsPerStep) {
        ExportTable part;
        grid.exportRows(0, total, part);
        writer->rows(part);
        return writer->finish();
    }
    const QPointer<Grid> alive(&grid);
    int done = 0;
    RunInSteps({window}, progressText(0, total), [&](QString& text) {
        if (!alive || alive->exportRowCount() != total)
            throw ExportError(QStringLiteral("导出时表格的内容有变动，文件未导出，请重新导出。"));
        ExportTable part;
        alive->exportRows(done, ExportRowsPerStep, part);
        writer->rows(part);
        done += int(part.texts.size());
        text = progressText(done, total);
        return done < total && !part.texts.isEmpty();
    });
    ExportNotes notes;
    std::exception_ptr failed;
    RunBesideWindow({window}, QStringLiteral("正在保存导出的文件，请稍候..."), [&] {
        try {
            notes = writer->finish();
        } catch (...) {
            failed = std::current_exception();
        }
    });
    if (failed)
        std::rethrow_exception(failed);
    return notes;
}

}  // namespace

ExportNotes WriteExport(const ExportTable& table, const QString& fileName, ExportFormat format)
{
    ExportTable head = table;
    head.texts.clear();
    head.values.clear();
    head.groupFooters.clear();
    const std::unique_ptr<ExportWriter> writer = startExport(std::move(head), table.texts.size(), fileName, format);
    writer->rows(table);
    return writer->finish();
}

void ExportGridWithDialog(Grid& grid, QWidget* parent)
{
    QString folder;
    const IniFile config = Config();
    if (config.exists())
        folder = config.ReadString(QStringLiteral("CONFIG"), QStringLiteral("DAOCHULUJING"));
    FileDialogRequest req;
    req.kind = FileDialogRequest::Save;
    req.title = QStringLiteral("导出为");
    req.filter = ExportFilter();
    req.defaultExt = QStringLiteral("xlsx");
    req.initialDir = folder;
    const QString file = RunFileDialog(req, parent ? parent : grid.window());
    if (file.isEmpty())
        return;
    const ExportFormat format = ExportFormatOf(file);
    if (format == ExportFormat::Unsupported) {
        Msg(QStringLiteral("不支持的导出格式"), QStringLiteral("温馨提示"), QMessageBox::NoIcon, QMessageBox::Ok, parent);
        return;
    }
    ExportNotes notes;
    try {
        notes = exportInSteps(grid, file, format, parent ? parent->window() : grid.window());
    } catch (const std::exception& e) {
        ShowError(e, parent);
        return;
    }
    if (!notes.truncatedCells.isEmpty())
        Msg(truncatedNotice(file, notes.truncatedCells), QStringLiteral("温馨提示"), QMessageBox::Warning, QMessageBox::Ok,
            parent);
}

}  // namespace syt::ui
