/*
 * Builds the text receipt as GBK byte lines. LoadReceiptSettings reads the first settings row and
 * ReceiptItems the bill's posted lines. SaleReceipt and ReturnReceipt fill a ReceiptBody from
 * these and the screen's figures. LayoutReceipt turns the settings and body into lines with the
 * width helpers, and WriteReceiptFile stores them. Every width counts bytes after GBK conversion,
 * so text passes through ReceiptBytes before it is measured.
 */
#include "core/pos/receipt.h"

#include "core/data/inifile.h"
#include "core/pos/members.h"
#include "core/pos/possettings.h"
#include "core/util/gbk.h"
#include "core/util/numbers.h"

#include <QFile>
#include <algorithm>
#include <initializer_list>

namespace syt::pos {

namespace {

// The separator rule is 29 dashes, narrower than the 32-column line.
const QByteArray kRule(29, '-');

// The printer's line: a 58 mm roll prints 32 columns.
constexpr int kLineWidth = 32;

// Only lengthens: a text already width bytes or longer comes back whole.
QByteArray pad(QByteArray bytes, int width)
{
    if (bytes.size() < width)
        bytes.append(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

// Fields side by side as the layout places them; a value that fills its field or runs past
// it keeps one blank from the byte before it, so that 1 x 128.00 never reads "1128.00".
QByteArray besideEachOther(std::initializer_list<QByteArray> fields)
{
    // Example: " 1" then "128.00" gives " 1 128.00", because neither touching byte is a blank. A
    // field that already starts with a blank is joined directly, and an empty field adds nothing.
    QByteArray line;
    for (const QByteArray& f : fields) {
        if (!line.isEmpty() && !f.isEmpty() && line.back() != ' ' && f.front() != ' ')
            line += ' ';
        line += f;
    }
    return line;
}

int feedLines(const QString& feed)
{
    // "" gives 2, "-3" gives 0, and "abc" gives 2.
    const QString t = feed.trimmed();
    if (t.isEmpty())
        return 2;
    bool ok = false;
    const int n = t.toInt(&ok);
    // A text the settings screen would not take feeds as an empty one does.
    return ok ? qMax(0, n) : 2;
}

}  // namespace

QVector<ReceiptOutput> ReceiptSettings::outputs() const
{
    // When both flags are off the vector is empty and the caller prints nothing.
    QVector<ReceiptOutput> o;
    if (toPort)
        o << ReceiptOutput::Port;
    if (toPrinter)
        o << ReceiptOutput::Printer;
    return o;
}

std::optional<ReceiptSettings> LoadReceiptSettings(Db& db)
{
    // Ordering by ID with limit 1 picks the row with the lowest ID.
    Query q(db, QStringLiteral("select TAITOUONE, TAITOUTWO, YEWEIONE, YEWEITWO, YEWEITHREE, YEWEIFOUR, BSEQID, ZHERANG, "
                               "ZOUZHI, BINGKOU, USBKOU from t_jbsz order by ID limit 1"));
    q.exec();
    if (!q.next())
        return std::nullopt;
    ReceiptSettings s;
    s.header1 = q.str(QStringLiteral("TAITOUONE"));
    s.header2 = q.str(QStringLiteral("TAITOUTWO"));
    // There are always four footers; empty ones are skipped at layout.
    s.footers = {q.str(QStringLiteral("YEWEIONE")), q.str(QStringLiteral("YEWEITWO")), q.str(QStringLiteral("YEWEITHREE")),
                 q.str(QStringLiteral("YEWEIFOUR"))};
    s.printNumber = q.flag(QStringLiteral("BSEQID"));
    s.allowance = q.flag(QStringLiteral("ZHERANG"));
    s.feed = q.str(QStringLiteral("ZOUZHI"));
    s.toPort = q.flag(QStringLiteral("BINGKOU"));
    s.toPrinter = q.flag(QStringLiteral("USBKOU"));
    return s;
}

QVector<ReceiptItem> ReceiptItems(Db& db, qint64 bseqid)
{
    QVector<ReceiptItem> items;
    Query q(db, QStringLiteral("select company, total, price, amount from t_detail where bseqid=:a order by ID"));
    q.bind(QStringLiteral(":a"), bseqid).exec();
    while (q.next())
        items << ReceiptItem{q.str(QStringLiteral("company")), q.dbl(QStringLiteral("total")), q.dbl(QStringLiteral("price")),
                             q.dbl(QStringLiteral("amount"))};
    return items;
}

QByteArray ReceiptBytes(const QString& text)
{
    QList<char32_t> shown;
    bool blank = false;
    // Working on UCS-4 classifies a character outside the BMP once, as one code point, not as two
    // surrogates.
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            // "\r\n" is one break: one blank.
            if (!blank)
                shown << U' ';
            blank = true;
            break;
        case QChar::Other_Format:  // invisible on screen too
            break;
        default:
            shown << c;
            // A printable character resets the run, so a later control character adds a blank
            // again.
            blank = false;
        }
    }
    // Conversion comes after filtering, so the widths callers measure are GBK bytes of printable
    // text only.
    return ToGbk(QString::fromUcs4(shown.constData(), shown.size()));
}

QByteArray ReceiptField(const QString& text, int width)
{
    const QByteArray b = ReceiptBytes(text);
    // A value at least width bytes long is returned uncut and may push the rest of the line past
    // 32 columns.
    return b.size() >= width ? b : QByteArray(width - b.size(), ' ') + b;
}

QByteArray ReceiptCentred(const QString& text, int width)
{
    const QByteArray b = ReceiptBytes(text);
    // Only leading blanks are added and an odd remainder rounds down: a 9-byte text in 32 gets 11
    // blanks.
    return b.size() >= width ? b : QByteArray((width - b.size()) / 2, ' ') + b;
}

QByteArray ReceiptName(const QString& company)
{
    const QByteArray b = ReceiptBytes(company);
    if (b.size() <= 14)
        return pad(b, 14);
    // A name of even length is cut to 14 bytes, one of odd length to 13 and a blank; a cut
    // that would split a two-byte character leaves it out whole, a blank in its place.
    const int cut = b.size() % 2 == 0 ? 14 : 13;
    int n = 0;
    while (n < b.size()) {
        // A byte of 0x81 or more starts a two-byte GBK character; a lead byte with nothing after
        // it counts as one byte.
        const int step = quint8(b[n]) >= 0x81 && n + 1 < b.size() ? 2 : 1;
        if (n + step > cut)
            break;
        n += step;
    }
    return pad(b.left(n), 14);
}

QByteArray ReceiptPair(const QString& caption, const QString& value, int width, const QString& caption2,
                       const QString& value2, int width2)
{
    // The ':' is a literal byte between the two halves, before the second caption.
    return ReceiptBytes(caption) + ReceiptField(value, width) + ':' + ReceiptBytes(caption2) + ReceiptField(value2, width2);
}

QByteArray MemberLine(const QString& name, const QString& points)
{
    return ReceiptPair(QStringLiteral("会员:"), name, 8, QStringLiteral("积分:"), points, 7);
}

QList<QByteArray> LayoutReceipt(const ReceiptSettings& s, ReceiptOutput output, const ReceiptBody& body)
{
    QList<QByteArray> out;
    if (!s.header1.isEmpty())
        out << ReceiptCentred(s.header1, 32);
    // The blank line after the headers is added only when header2 is present.
    if (!s.header2.isEmpty())
        out << ReceiptCentred(s.header2, 32) << " ";
    // The firm name is centred on 32 columns for the port and 30 for the printer.
    out << ReceiptCentred(body.firm, output == ReceiptOutput::Port ? 32 : 30) << " ";
    out << ReceiptBytes(body.dateLine);
    out << kRule << ReceiptBytes(QStringLiteral("品牌           数量 单价 金额")) << kRule;
    for (const ReceiptItem& i : body.items) {
        const QByteArray name = ReceiptName(i.company);
        const QByteArray figures = besideEachOther({ReceiptField(FloatToStr(i.total), 2),
                                                    ReceiptField(FormatFloat(QStringLiteral("0.00"), i.price), 6),
                                                    ReceiptField(FormatFloat(QStringLiteral("0.0"), i.amount), 6)});
        // The name is always at least 14 bytes; if it ends in a non-blank, a blank separates it
        // from the figures.
        const QByteArray line = besideEachOther({name, figures});
        // Example: quantity 1, price 128.00 and amount 128.0 give 15 bytes of figures, and 14 + 1
        // + 15 = 30 fits. A price of 1280.00 with an amount of 12800.0 makes 18 bytes, and 33 > 32
        // moves the figures under the name.
        if (line.size() <= kLineWidth)
            out << line;
        else  // figures too wide to follow the name: under it, ending where the line ends
            out << name << QByteArray(std::max(0, kLineWidth - int(figures.size())), ' ') + figures;
    }
    out << kRule;
    // Summary lines are already GBK bytes and are appended unchanged.
    out << body.summary;
    out << pad(ReceiptBytes(body.operatorCaption), 10)
               + ReceiptBytes(s.printNumber ? QStringLiteral(" 单号:") + QString::number(body.bseqid) : QStringLiteral(" 单号:   "));
    for (const QString& f : s.footers)
        if (!f.isEmpty())
            out << ReceiptField(f, 16);
    for (int i = feedLines(s.feed); i > 0; --i)
        out << " ";
    return out;
}

ReceiptBody SaleReceipt(Db& db, const ReceiptSettings& s, ReceiptOutput output, const SaleReceiptFigures& f)
{
    ReceiptBody b;
    b.firm = ShopFirmName(db);
    b.dateLine = (output == ReceiptOutput::Port ? QStringLiteral("日期:") : QStringLiteral("销售日期:"))
                 + f.printed.toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
    b.items = ReceiptItems(db, f.bseqid);
    b.summary << ReceiptPair(QStringLiteral("合计:"), f.total, 8, QStringLiteral("应收:"), f.due, 7);
    if (s.allowance)
        b.summary << ReceiptPair(QStringLiteral("打折:"), f.discount, 8, QStringLiteral("折让:"),
                                 Fmt2(StrToFloatDef(f.total.trimmed(), 0) - StrToFloatDef(f.due.trimmed(), 0)), 7);
    else
        b.summary << ReceiptBytes(QStringLiteral("打折:")) + ReceiptField(f.discount, 8);
    b.summary << ReceiptPair(QStringLiteral("实收:"), f.cash, 8, QStringLiteral("找零:"), f.change, 7);
    // The member line needs both a named member and a card that FindMemberByCard finds; it shows
    // the card's stored points.
    if (!f.member.trimmed().isEmpty())
        if (const std::optional<Member> m = FindMemberByCard(db, f.card))
            b.summary << MemberLine(f.member.trimmed(), FloatToStr(m->jf));
    b.operatorCaption = f.operatorCaption;
    b.bseqid = f.bseqid;
    return b;
}

ReceiptBody ReturnReceipt(Db& db, ReceiptOutput output, const ReturnReceiptFigures& f)
{
    const bool port = output == ReceiptOutput::Port;
    ReceiptBody b;
    b.firm = ShopFirmName(db);
    b.dateLine = (port ? QStringLiteral("日期:") : QStringLiteral("退回日期:")) + f.printed.toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
    b.items = ReceiptItems(db, f.bseqid);
    double total = 0;
    for (const ReceiptItem& i : b.items)
        total = Round6(total + i.amount);
    b.summary << (port ? ReceiptBytes(QStringLiteral("退货:")) + ReceiptField(QString::asprintf("%.1f", total), 8)
                       : ReceiptBytes(QStringLiteral("退款:")) + ReceiptField(Fmt6(total), 8));
    if (!f.member.trimmed().isEmpty()) {
        if (const std::optional<Member> m = FindMemberByCard(db, f.card))
            b.summary << MemberLine(f.member.trimmed(), FloatToStr(m->jf));
        else if (!port)
            b.summary << MemberLine(f.member.trimmed(), f.points.trimmed());
    }
    b.operatorCaption = f.operatorCaption;
    b.bseqid = f.bseqid;
    return b;
}

void WriteReceiptFile(const QString& path, const QList<QByteArray>& lines)
{
    QFile file(path);
    // Truncate makes each call replace the previous receipt file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("无法写入小票文件 %1：%2").arg(path, file.errorString()));
    for (const QByteArray& l : lines)
        file.write(l + "\r\n");
    // A flush failure is reported with the path and the file's error text.
    if (!file.flush())
        throw Error(QStringLiteral("无法写入小票文件 %1：%2").arg(path, file.errorString()));
}

}  // namespace syt::pos
