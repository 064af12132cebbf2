#include "ui/kit/grid_export.h"

#include "core/data/inifile.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <cstdio>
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

void commitText(const QString& fileName, const QByteArray& data)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw ExportError(cannotWrite(fileName));
}

QByteArray textExport(const ExportTable& t)
{
    QString out;
    auto line = [&out](const QStringList& cells) {
        QStringList clean;
        for (QString c : cells) {
            c.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
            clean << c;
        }
        out += clean.join(u'\t') + QStringLiteral("\r\n");
    };
    line(t.captions);
    for (const QStringList& r : t.texts)
        line(r);
    if (!t.footer.isEmpty())
        line(t.footer);
    // A byte-order mark lets spreadsheet programs read the Chinese text right.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray xmlExport(const ExportTable& t)
{
    QByteArray data;
    QXmlStreamWriter w(&data);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("grid"));
    w.writeStartElement(QStringLiteral("columns"));
    for (int c = 0; c < t.captions.size(); ++c) {
        w.writeStartElement(QStringLiteral("column"));
        w.writeAttribute(QStringLiteral("index"), QString::number(c));
        w.writeAttribute(QStringLiteral("caption"), t.captions[c]);
        w.writeEndElement();
    }
    w.writeEndElement();
    auto cells = [&](const QString& element, const QStringList& texts) {
        w.writeStartElement(element);
        for (int c = 0; c < texts.size(); ++c) {
            w.writeStartElement(QStringLiteral("cell"));
            w.writeAttribute(QStringLiteral("caption"), t.captions.value(c));
            w.writeCharacters(texts[c]);
            w.writeEndElement();
        }
        w.writeEndElement();
    };
    w.writeStartElement(QStringLiteral("rows"));
    for (const QStringList& r : t.texts)
        cells(QStringLiteral("row"), r);
    w.writeEndElement();
    if (!t.footer.isEmpty())
        cells(QStringLiteral("footer"), t.footer);
    w.writeEndElement();
    w.writeEndDocument();
    return data;
}

QByteArray htmlExport(const ExportTable& t, const QString& title)
{
    QString h = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                               "<style>table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 4px}"
                               ".n{text-align:right}</style>\n</head>\n<body>\n<table>\n<thead>\n<tr>")
                    .arg(title.toHtmlEscaped());
    for (const QString& c : t.captions)
        h += QStringLiteral("<th>%1</th>").arg(c.toHtmlEscaped());
    h += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (int r = 0; r < t.texts.size(); ++r) {
        h += QStringLiteral("<tr>");
        for (int c = 0; c < t.texts[r].size(); ++c) {
            const bool number = GridModel::isNumber(t.values.value(r).value(c));
            h += (number ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td>")) + t.texts[r][c].toHtmlEscaped()
                 + QStringLiteral("</td>");
        }
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</tbody>\n");
    if (!t.footer.isEmpty()) {
        h += QStringLiteral("<tfoot>\n<tr>");
        for (const QString& c : t.footer)
            h += QStringLiteral("<td class=\"n\">%1</td>").arg(c.toHtmlEscaped());
        h += QStringLiteral("</tr>\n</tfoot>\n");
    }
    h += QStringLiteral("</table>\n</body>\n</html>\n");
    return h.toUtf8();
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
// value stored as the program stores dates ("yyyy-MM-dd hh:mm:ss", a day alone as
// "yyyy-MM-dd"), which a column without a pattern shows as it stands. Also the Excel
// format that shows it as the grid does.
bool cellDate(const QVariant& v, const QString& columnFormat, lxw_datetime* out, QString* excelFormat)
{
    QDateTime t;
    QString shown = columnFormat;
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
        t = v.toDateTime();
        if (shown.isEmpty())
            shown = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    } else if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}:\\d{2})?$"));
        const bool stored = stamp.match(s).hasMatch();
        if (!stored && !GridModel::isDateFormat(columnFormat))
            return false;
        t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!t.isValid())
            t = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        if (shown.isEmpty())
            shown = s.size() > 10 ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : QStringLiteral("yyyy-MM-dd");
    }
    // Excel's calendar starts in 1900.
    if (!t.isValid() || t.date().year() < 1900 || t.date().year() > 9999 || !GridModel::isDateFormat(shown))
        return false;
    out->year = uint16_t(t.date().year());
    out->month = uint8_t(t.date().month());
    out->day = uint8_t(t.date().day());
    out->hour = uint8_t(t.time().hour());
    out->min = uint8_t(t.time().minute());
    out->sec = t.time().second() + t.time().msec() / 1000.0;
    *excelFormat = excelDateFormat(shown);
    return true;
}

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

ExportNotes xlsxExport(const ExportTable& t, const QString& fileName)
{
    const qsizetype rows = 1 + t.texts.size() + (t.footer.isEmpty() ? 0 : 1);
    if (rows > kExcelRows)
        throw ExportError(QStringLiteral("表格有 %1 行，超过 Excel 工作表的上限（%2 行），请缩小查询范围或导出为文本文件。")
                              .arg(t.texts.size())
                              .arg(kExcelRows));
    ExportNotes notes;
    const QString tmp = fileName + QStringLiteral(".part");
    QFile::remove(tmp);
    const QByteArray path = QFile::encodeName(tmp);
    lxw_workbook* wb = workbook_new(path.constData());
    if (!wb)
        throw ExportError(cannotWrite(fileName));
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_error failed = LXW_NO_ERROR;
    auto check = [&failed](lxw_error e) {
        if (failed == LXW_NO_ERROR)
            failed = e;
    };
    // where: how the message names the row ("第3行"); the column's caption follows.
    auto writeText = [&](lxw_row_t row, int c, const QString& text, lxw_format* format, const QString& where) {
        bool cut = false;
        const QByteArray utf8 = excelText(text, &cut).toUtf8();
        if (cut)
            notes.truncatedCells << QStringLiteral("%1“%2”").arg(where, t.captions.value(c));
        check(worksheet_write_string(ws, row, lxw_col_t(c), utf8.constData(), format));
    };

    // One format per Excel number format (and boldness), made when first needed.
    QHash<QString, lxw_format*> formats;
    auto formatFor = [&](const QString& excel, bool isBold) -> lxw_format* {
        if (excel.isEmpty() && !isBold)
            return nullptr;
        const QString key = (isBold ? QStringLiteral("b|") : QStringLiteral("|")) + excel;
        lxw_format*& f = formats[key];
        if (!f) {
            f = workbook_add_format(wb);
            if (!excel.isEmpty())
                format_set_num_format(f, excel.toUtf8().constData());
            if (isBold)
                format_set_bold(f);
        }
        return f;
    };
    auto numberFormat = [](const QString& pattern) {
        return pattern.isEmpty() || GridModel::isDateFormat(pattern) ? QString() : excelNumberFormat(pattern);
    };
    // A value as a number or a date where it is one, else its text.
    auto writeCell = [&](lxw_row_t row, int c, const QVariant& v, const QString& text, const QString& pattern,
                         bool isBold, const QString& where) {
        lxw_datetime when{};
        QString dateFormat;
        if (GridModel::isNumber(v) && !GridModel::isDateFormat(pattern))
            check(worksheet_write_number(ws, row, lxw_col_t(c), v.toDouble(), formatFor(numberFormat(pattern), isBold)));
        else if (cellDate(v, pattern, &when, &dateFormat))
            check(worksheet_write_datetime(ws, row, lxw_col_t(c), &when, formatFor(dateFormat, isBold)));
        else if (!text.isEmpty())
            writeText(row, c, text, formatFor(QString(), isBold), where);
    };

    for (int c = 0; c < t.captions.size(); ++c) {
        const int px = t.widths.value(c, 80);
        check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(4.0, px / 7.0), nullptr));
        writeText(0, c, t.captions[c], bold, QStringLiteral("标题行"));
    }
    for (int r = 0; r < t.texts.size(); ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        const QStringList& own = t.cellFormats.value(r);
        for (int c = 0; c < t.texts[r].size(); ++c) {
            const QString pattern = own.value(c).isEmpty() ? t.formats.value(c) : own.value(c);
            writeCell(row, c, t.values.value(r).value(c), t.texts[r][c], pattern, false,
                      QStringLiteral("第%1行").arg(r + 1));
        }
    }
    if (!t.footer.isEmpty()) {
        const lxw_row_t row = lxw_row_t(t.texts.size() + 1);
        for (int c = 0; c < t.footer.size(); ++c)
            writeCell(row, c, t.footerValues.value(c), t.footer[c], t.footerFormats.value(c), true,
                      QStringLiteral("合计行"));
    }
    // A cell the library refused would be missing from a file that looks complete.
    if (workbook_close(wb) != LXW_NO_ERROR || failed != LXW_NO_ERROR) {
        QFile::remove(tmp);
        throw ExportError(cannotWrite(fileName));
    }
    if (std::rename(path.constData(), QFile::encodeName(fileName).constData()) != 0) {
        QFile::remove(tmp);
        throw ExportError(cannotWrite(fileName));
    }
    return notes;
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

}  // namespace

ExportNotes WriteExport(const ExportTable& table, const QString& fileName, ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xlsx:
        return xlsxExport(table, fileName);
    case ExportFormat::Xml:
        commitText(fileName, xmlExport(table));
        return {};
    case ExportFormat::Text:
        commitText(fileName, textExport(table));
        return {};
    case ExportFormat::Html:
        commitText(fileName, htmlExport(table, QFileInfo(fileName).completeBaseName()));
        return {};
    case ExportFormat::Unsupported:
        break;
    }
    throw ExportError(QStringLiteral("不支持的导出格式"));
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
        notes = WriteExport(grid.exportTable(), file, format);
    } catch (const std::exception& e) {
        ShowError(e, parent);
        return;
    }
    if (!notes.truncatedCells.isEmpty())
        Msg(truncatedNotice(file, notes.truncatedCells), QStringLiteral("温馨提示"), QMessageBox::Warning, QMessageBox::Ok,
            parent);
}

}  // namespace syt::ui
