/*
 * Converts report templates between their in-memory form and JSON text, and loads and saves them
 * as files. Writing emits the format marker, version, page setup and each band, and for objects
 * only the properties that differ from their defaults. Reading goes through Reader, which rejects
 * wrong types and out-of-range numbers but fills missing keys with defaults, keeping only the
 * first error. FromJson checks the marker and version, reads page and bands, rejects a repeated
 * single band, checks the printable area and then sorts the bands. Lookup tables map band kinds,
 * papers, object kinds and alignments to JSON keys and captions.
 */
#include "core/printing/template.h"

#include "core/data/apppaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace syt::printing {

// A fixed family name; nothing here checks whether that font is installed.
QString DefaultFontFamily()
{
    return QStringLiteral("WenQuanYi Micro Hei");
}

namespace {

// Ties a band kind to its JSON key and to the caption used in user messages.
struct KindName {
    BandKind kind;
    const char* key;
    const char16_t* caption;
};
// BandKindKey and BandKindCaption index this array by int(kind), so entries must stay in the
// enum's order with one entry per kind.
const KindName kKinds[] = {
    {BandKind::ReportTitle, "reportTitle", u"报表标题"},
    {BandKind::PageHeader, "pageHeader", u"页眉"},
    {BandKind::ColumnHeader, "columnHeader", u"栏目标题"},
    {BandKind::GroupHeader, "groupHeader", u"分组头"},
    {BandKind::MasterData, "masterData", u"主数据"},
    {BandKind::GroupFooter, "groupFooter", u"分组尾"},
    {BandKind::ReportSummary, "reportSummary", u"报表合计"},
    {BandKind::PageFooter, "pageFooter", u"页脚"},
};

// Found by linear search, so the order of entries does not matter here.
const std::pair<Paper, const char*> kPapers[] = {
    {Paper::A4, "A4"}, {Paper::A5, "A5"}, {Paper::B5, "B5"}, {Paper::Letter, "Letter"}, {Paper::Custom, "Custom"},
};

const std::pair<ObjectKind, const char*> kObjectKinds[] = {
    {ObjectKind::Text, "text"}, {ObjectKind::Line, "line"}, {ObjectKind::Rect, "rect"}, {ObjectKind::Image, "image"},
};
const std::pair<HAlign, const char*> kHAligns[] = {
    {HAlign::Left, "left"}, {HAlign::Center, "center"}, {HAlign::Right, "right"},
};
const std::pair<VAlign, const char*> kVAligns[] = {
    {VAlign::Top, "top"}, {VAlign::Center, "center"}, {VAlign::Bottom, "bottom"},
};

// Linear search; a value missing from the table gives an empty string.
template <typename E, size_t N>
QString keyOf(const std::pair<E, const char*> (&table)[N], E v)
{
    for (const auto& p : table)
        if (p.first == v)
            return QString::fromLatin1(p.second);
    return QString();
}

// Exact, case-sensitive match, so "a4" does not find Paper::A4 and gives nullopt.
template <typename E, size_t N>
std::optional<E> fromKey(const std::pair<E, const char*> (&table)[N], const QString& key)
{
    for (const auto& p : table)
        if (key == QLatin1String(p.second))
            return p.first;
    return std::nullopt;
}

// The parser's own texts are English; the user reads why in Chinese.
QString jsonErrorText(QJsonParseError::ParseError e)
{
    switch (e) {
    case QJsonParseError::UnterminatedObject: return QStringLiteral("缺少结束的“}”");
    case QJsonParseError::MissingNameSeparator: return QStringLiteral("缺少“:”");
    case QJsonParseError::UnterminatedArray: return QStringLiteral("缺少结束的“]”");
    case QJsonParseError::MissingValueSeparator: return QStringLiteral("缺少“,”");
    case QJsonParseError::IllegalValue: return QStringLiteral("有无法识别的值");
    case QJsonParseError::TerminationByNumber: return QStringLiteral("文件在数字处中断");
    case QJsonParseError::IllegalNumber: return QStringLiteral("数字写法不对");
    case QJsonParseError::IllegalEscapeSequence: return QStringLiteral("文字中有无效的转义符");
    case QJsonParseError::IllegalUTF8String: return QStringLiteral("文字不是有效的 UTF-8 编码");
    case QJsonParseError::UnterminatedString: return QStringLiteral("文字缺少结束的引号");
    case QJsonParseError::MissingObject: return QStringLiteral("缺少对象");
    case QJsonParseError::DeepNesting: return QStringLiteral("嵌套层数过多");
    case QJsonParseError::DocumentTooLarge: return QStringLiteral("内容过多");
    case QJsonParseError::GarbageAtEnd: return QStringLiteral("结尾有多余的内容");
    case QJsonParseError::NoError: break;
    }
    // Reached for NoError and for any parse error code not listed above.
    return QStringLiteral("格式不对");
}

// The enum's numeric value is the rank, so the declaration order of BandKind decides the order
// SortBands leaves bands in.
int bandRank(BandKind k)
{
    return int(k);
}

// --- writing: every property that differs from its default -------------------------

void putDouble(QJsonObject& o, const char* key, double v, double def)
{
    // Exact comparison: a value equal to the default is left out, and the reader restores that
    // default when the key is missing.
    if (v != def)
        o.insert(QLatin1String(key), v);
}

void putBool(QJsonObject& o, const char* key, bool v, bool def)
{
    if (v != def)
        o.insert(QLatin1String(key), v);
}

void putString(QJsonObject& o, const char* key, const QString& v)
{
    // An empty string is omitted; reading a missing string gives an empty QString, so the round
    // trip still holds.
    if (!v.isEmpty())
        o.insert(QLatin1String(key), v);
}

QJsonObject fontJson(const FontSpec& f)
{
    // A default-constructed font, used only as the reference for what counts as changed.
    const FontSpec d;
    QJsonObject o;
    if (f.family != d.family)
        o.insert(QStringLiteral("family"), f.family);
    putDouble(o, "size", f.size, d.size);
    putBool(o, "bold", f.bold, d.bold);
    putBool(o, "italic", f.italic, d.italic);
    putBool(o, "underline", f.underline, d.underline);
    return o;
}

QJsonObject objectJson(const ReportObject& ob)
{
    const ReportObject d;
    QJsonObject o;
    // Type and geometry are always written; every later property is written only when it differs
    // from a default ReportObject.
    o.insert(QStringLiteral("type"), keyOf(kObjectKinds, ob.kind));
    o.insert(QStringLiteral("x"), ob.x);
    o.insert(QStringLiteral("y"), ob.y);
    o.insert(QStringLiteral("w"), ob.w);
    o.insert(QStringLiteral("h"), ob.h);
    putString(o, "text", ob.text);
    putString(o, "format", ob.format);
    if (!(ob.font == d.font))
        o.insert(QStringLiteral("font"), fontJson(ob.font));
    if (ob.halign != d.halign)
        o.insert(QStringLiteral("halign"), keyOf(kHAligns, ob.halign));
    if (ob.valign != d.valign)
        o.insert(QStringLiteral("valign"), keyOf(kVAligns, ob.valign));
    // Sides are compared against false, which is also the default the reader uses for each missing
    // side.
    if (!(ob.frame == d.frame)) {
        QJsonObject f;
        putBool(f, "left", ob.frame.left, false);
        putBool(f, "top", ob.frame.top, false);
        putBool(f, "right", ob.frame.right, false);
        putBool(f, "bottom", ob.frame.bottom, false);
        putDouble(f, "width", ob.frame.width, d.frame.width);
        o.insert(QStringLiteral("frame"), f);
    }
    putBool(o, "wordWrap", ob.wordWrap, d.wordWrap);
    putBool(o, "stretch", ob.stretch, d.stretch);
    putBool(o, "shrink", ob.shrink, d.shrink);
    putBool(o, "hideEmpty", ob.hideEmpty, d.hideEmpty);
    putDouble(o, "lineWidth", ob.lineWidth, d.lineWidth);
    // Image bytes are stored as Base64 text; the reader decodes them and rejects any invalid
    // input.
    if (!ob.image.isEmpty())
        o.insert(QStringLiteral("image"), QString::fromLatin1(ob.image.toBase64()));
    putBool(o, "keepAspect", ob.keepAspect, d.keepAspect);
    return o;
}

// --- reading: strict about types, lenient about missing keys ----------------------

class Reader {
public:
    // Holds only the first failure; reading goes on after it with default values, but FromJson
    // stops its loops and reports this one.
    QString error;

    // Returns false so a caller can write return fail(...).
    bool fail(const QString& what)
    {
        if (error.isEmpty())
            error = what;
        return false;
    }

    // A missing key returns def silently; a string such as "12", a non-finite number or one
    // outside [lo, hi] records an error and also returns def. For example, a font "size" of 0
    // fails against lo = 1.
    double num(const QJsonObject& o, const char* key, double def, double lo, double hi, const QString& where)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return def;
        if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < lo || v.toDouble() > hi) {
            fail(QStringLiteral("%1的“%2”不是 %3 到 %4 之间的数").arg(where, QLatin1String(key)).arg(lo).arg(hi));
            return def;
        }
        return v.toDouble();
    }

    bool flag(const QJsonObject& o, const char* key, bool def, const QString& where)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return def;
        // Only JSON true and false are accepted; 1 or "true" is an error.
        if (!v.isBool()) {
            fail(QStringLiteral("%1的“%2”应为 true 或 false").arg(where, QLatin1String(key)));
            return def;
        }
        return v.toBool();
    }

    QString str(const QJsonObject& o, const char* key, const QString& where)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return QString();
        if (!v.isString()) {
            fail(QStringLiteral("%1的“%2”应为文字").arg(where, QLatin1String(key)));
            return QString();
        }
        return v.toString();
    }

    QJsonObject obj(const QJsonObject& o, const char* key, const QString& where)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return {};
        // On a wrong type this still returns v.toObject(), which is empty, so every nested read
        // falls back to its default.
        if (!v.isObject())
            fail(QStringLiteral("%1的“%2”格式不对").arg(where, QLatin1String(key)));
        return v.toObject();
    }

    template <typename E, size_t N>
    E choice(const std::pair<E, const char*> (&table)[N], const QJsonObject& o, const char* key, E def,
             const QString& where)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return def;
        // A non-string value converts to an empty string, which never matches, so the message then
        // shows an empty value.
        const auto e = fromKey(table, v.toString());
        if (!v.isString() || !e) {
            fail(QStringLiteral("%1的“%2”取值“%3”无法识别").arg(where, QLatin1String(key), v.toString()));
            return def;
        }
        return *e;
    }

    FontSpec font(const QJsonObject& o, const QString& where)
    {
        FontSpec f;
        const QString fam = str(o, "family", where);
        // An empty or missing family keeps the default family rather than storing an empty name.
        if (!fam.isEmpty())
            f.family = fam;
        f.size = num(o, "size", f.size, 1, MaxFontSize, where);
        f.bold = flag(o, "bold", f.bold, where);
        f.italic = flag(o, "italic", f.italic, where);
        f.underline = flag(o, "underline", f.underline, where);
        return f;
    }

    ReportObject object(const QJsonObject& o, const QString& where)
    {
        ReportObject ob;
        ob.kind = choice(kObjectKinds, o, "type", ob.kind, where);
        // Positions may be negative, down to -MaxLength, while width and height must be at least
        // 0; missing x and y become 0, missing w and h keep the ReportObject defaults.
        ob.x = num(o, "x", 0, -MaxLength, MaxLength, where);
        ob.y = num(o, "y", 0, -MaxLength, MaxLength, where);
        ob.w = num(o, "w", ob.w, 0, MaxLength, where);
        ob.h = num(o, "h", ob.h, 0, MaxLength, where);
        ob.text = str(o, "text", where);
        ob.format = str(o, "format", where);
        ob.font = font(obj(o, "font", where), where);
        ob.halign = choice(kHAligns, o, "halign", ob.halign, where);
        ob.valign = choice(kVAligns, o, "valign", ob.valign, where);
        // A missing frame reads as an empty object, so all four sides come out false.
        const QJsonObject f = obj(o, "frame", where);
        ob.frame.left = flag(f, "left", false, where);
        ob.frame.top = flag(f, "top", false, where);
        ob.frame.right = flag(f, "right", false, where);
        ob.frame.bottom = flag(f, "bottom", false, where);
        ob.frame.width = num(f, "width", ob.frame.width, 0, 20, where);
        ob.wordWrap = flag(o, "wordWrap", ob.wordWrap, where);
        ob.stretch = flag(o, "stretch", ob.stretch, where);
        ob.shrink = flag(o, "shrink", ob.shrink, where);
        ob.hideEmpty = flag(o, "hideEmpty", ob.hideEmpty, where);
        ob.lineWidth = num(o, "lineWidth", ob.lineWidth, 0, 20, where);
        const QString img = str(o, "image", where);
        if (!img.isEmpty()) {
            // Any invalid Base64 makes the decode fail; the image then stays empty and the error
            // is recorded.
            auto decoded = QByteArray::fromBase64Encoding(img.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                fail(QStringLiteral("%1的图片数据已损坏").arg(where));
            else
                ob.image = *decoded;
        }
        ob.keepAspect = flag(o, "keepAspect", ob.keepAspect, where);
        return ob;
    }
};

}  // namespace

QString BandKindKey(BandKind kind)
{
    // Indexes kKinds directly, so kind must be one of the listed values.
    return QString::fromLatin1(kKinds[int(kind)].key);
}

QString BandKindCaption(BandKind kind)
{
    return QString::fromUtf16(kKinds[int(kind)].caption);
}

std::optional<BandKind> BandKindFromKey(const QString& key)
{
    // Case-sensitive linear search; an unknown or empty key gives nullopt.
    for (const auto& k : kKinds)
        if (key == QLatin1String(k.key))
            return k.kind;
    return std::nullopt;
}

bool BandKindIsSingle(BandKind kind)
{
    // Group headers and footers may appear more than once; FromJson rejects a second band of any
    // other kind.
    return kind != BandKind::GroupHeader && kind != BandKind::GroupFooter;
}

QString PaperKey(Paper p)
{
    return keyOf(kPapers, p);
}

std::optional<Paper> PaperFromKey(const QString& key)
{
    return fromKey(kPapers, key);
}

QSizeF PageSetup::paperSize() const
{
    // Named papers return portrait sizes in mm, e.g. Letter is 215.9 × 279.4; only Custom uses the
    // width and height fields.
    switch (paper) {
    case Paper::A4: return {210, 297};
    case Paper::A5: return {148, 210};
    case Paper::B5: return {176, 250};
    case Paper::Letter: return {215.9, 279.4};
    case Paper::Custom: break;
    }
    return {width, height};
}

QSizeF PageSetup::pageSize() const
{
    const QSizeF s = paperSize();
    // Landscape swaps the sides, so A4 becomes 297 × 210.
    return landscape ? s.transposed() : s;
}

const Band* ReportTemplate::band(BandKind kind) const
{
    // Returns the first band of that kind or nullptr; for group kinds any later bands are not
    // reached.
    for (const Band& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

void SortBands(std::vector<Band>& bands)
{
    // Group footers close inner groups first: reverse their relative order against the
    // headers by ranking each footer after the footers of the groups nested in it.
    std::vector<QString> headerGroups;
    for (const Band& b : bands)
        if (b.kind == BandKind::GroupHeader)
            headerGroups.push_back(b.group);
    // A band's level is the position of its group among the group headers; a footer whose group
    // has no header gets headerGroups.size(), the deepest level.
    auto level = [&](const Band& b) {
        for (size_t i = 0; i < headerGroups.size(); ++i)
            if (headerGroups[i] == b.group)
                return int(i);
        return int(headerGroups.size());
    };
    // Different kinds order by rank. Footers order by descending level: with headers A then B, the
    // footers come out B then A, and a footer with no matching header comes before both. Other
    // same-kind bands compare equal, so the stable sort keeps their order.
    std::stable_sort(bands.begin(), bands.end(), [&](const Band& a, const Band& b) {
        if (a.kind != b.kind)
            return bandRank(a.kind) < bandRank(b.kind);
        if (a.kind == BandKind::GroupFooter)
            return level(a) > level(b);
        return false;
    });
}

QByteArray ToJson(const ReportTemplate& report)
{
    QJsonObject root;
    // FromJson rejects a text without this marker or with a version above 1.
    root.insert(QStringLiteral("format"), QStringLiteral("syt-report"));
    root.insert(QStringLiteral("version"), 1);
    putString(root, "title", report.title);

    const PageSetup d;
    const PageSetup& p = report.page;
    QJsonObject page;
    page.insert(QStringLiteral("paper"), PaperKey(p.paper));
    if (p.landscape)
        page.insert(QStringLiteral("orientation"), QStringLiteral("landscape"));
    // Width and height are also written for a named paper when they differ from the defaults;
    // paperSize ignores them there, but they survive a save and reload.
    if (p.paper == Paper::Custom || p.width != d.width || p.height != d.height) {
        page.insert(QStringLiteral("width"), p.width);
        page.insert(QStringLiteral("height"), p.height);
    }
    page.insert(QStringLiteral("marginLeft"), p.marginLeft);
    page.insert(QStringLiteral("marginTop"), p.marginTop);
    page.insert(QStringLiteral("marginRight"), p.marginRight);
    page.insert(QStringLiteral("marginBottom"), p.marginBottom);
    root.insert(QStringLiteral("page"), page);

    QJsonArray bands;
    for (const Band& b : report.bands) {
        QJsonObject bo;
        bo.insert(QStringLiteral("kind"), BandKindKey(b.kind));
        bo.insert(QStringLiteral("height"), b.height);
        putString(bo, "group", b.group);
        QJsonArray objs;
        for (const ReportObject& ob : b.objects)
            objs.append(objectJson(ob));
        bo.insert(QStringLiteral("objects"), objs);
        bands.append(bo);
    }
    root.insert(QStringLiteral("bands"), bands);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString CheckPage(const PageSetup& page)
{
    // An empty result means the page is usable; FromJson relies on that.
    if (page.contentWidth() < MinContent || page.contentHeight() < MinContent)
        return QStringLiteral("页边距超出了纸张大小，没有可打印的区域");
    return QString();
}

bool FromJson(const QByteArray& json, ReportTemplate* report, QString* error)
{
    // error may be null; report is assigned only at the very end, so a failed read leaves it
    // untouched.
    auto failWith = [&](const QString& e) {
        if (error)
            *error = e;
        return false;
    };
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (doc.isNull())
        return failWith(QStringLiteral("不是有效的报表模板（第 %1 个字节处%2）").arg(pe.offset).arg(jsonErrorText(pe.error)));
    if (!doc.isObject())
        return failWith(QStringLiteral("不是有效的报表模板"));
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String("syt-report"))
        return failWith(QStringLiteral("不是本程序的报表模板"));
    // A missing version reads as 0 and is accepted; only versions above 1 are refused.
    if (root.value(QStringLiteral("version")).toInt() > 1)
        return failWith(QStringLiteral("报表模板由更新版本的程序保存，无法读取"));

    Reader r;
    ReportTemplate t;
    const QString top = QStringLiteral("报表");
    t.title = r.str(root, "title", top);
    const QJsonObject page = r.obj(root, "page", top);
    const QString pg = QStringLiteral("页面设置");
    t.page.paper = r.choice(kPapers, page, "paper", t.page.paper, pg);
    const QString orient = r.str(page, "orientation", pg);
    // Only "landscape" or "portrait" are accepted; a missing orientation means portrait.
    if (orient == QLatin1String("landscape"))
        t.page.landscape = true;
    else if (!orient.isEmpty() && orient != QLatin1String("portrait"))
        r.fail(QStringLiteral("页面方向“%1”无法识别").arg(orient));
    // Width and height are read for every paper, not just Custom, and each must be at least 10 mm.
    t.page.width = r.num(page, "width", t.page.width, 10, MaxLength, pg);
    t.page.height = r.num(page, "height", t.page.height, 10, MaxLength, pg);
    t.page.marginLeft = r.num(page, "marginLeft", t.page.marginLeft, 0, MaxLength, pg);
    t.page.marginTop = r.num(page, "marginTop", t.page.marginTop, 0, MaxLength, pg);
    t.page.marginRight = r.num(page, "marginRight", t.page.marginRight, 0, MaxLength, pg);
    t.page.marginBottom = r.num(page, "marginBottom", t.page.marginBottom, 0, MaxLength, pg);

    const QJsonValue bandsValue = root.value(QStringLiteral("bands"));
    if (!bandsValue.isUndefined() && !bandsValue.isArray())
        r.fail(QStringLiteral("区域列表格式不对"));
    const QJsonArray bands = bandsValue.toArray();
    // The loop condition stops at the first error, including one raised while reading a band's
    // objects.
    for (qsizetype i = 0; i < bands.size() && r.error.isEmpty(); ++i) {
        const QString where = QStringLiteral("第 %1 个区域").arg(i + 1);
        if (!bands[i].isObject()) {
            r.fail(where + QStringLiteral("格式不对"));
            break;
        }
        const QJsonObject bo = bands[i].toObject();
        // A missing or non-string kind gives an empty key, which BandKindFromKey rejects.
        const QString kindKey = bo.value(QStringLiteral("kind")).toString();
        const auto kind = BandKindFromKey(kindKey);
        if (!kind) {
            r.fail(QStringLiteral("%1的类型“%2”无法识别").arg(where, kindKey));
            break;
        }
        Band b;
        b.kind = *kind;
        b.height = r.num(bo, "height", b.height, 0, MaxLength, where);
        b.group = r.str(bo, "group", where);
        const QJsonValue objsValue = bo.value(QStringLiteral("objects"));
        if (!objsValue.isUndefined() && !objsValue.isArray())
            r.fail(where + QStringLiteral("的对象列表格式不对"));
        const QJsonArray objs = objsValue.toArray();
        for (qsizetype j = 0; j < objs.size() && r.error.isEmpty(); ++j) {
            const QString ow = QStringLiteral("%1第 %2 个对象").arg(where).arg(j + 1);
            if (!objs[j].isObject()) {
                r.fail(ow + QStringLiteral("格式不对"));
                break;
            }
            b.objects.push_back(r.object(objs[j].toObject(), ow));
        }
        // Checked against bands already kept, so the first band of a single kind wins and the
        // second is the error.
        if (BandKindIsSingle(b.kind) && t.band(b.kind)) {
            r.fail(QStringLiteral("“%1”区域重复").arg(BandKindCaption(b.kind)));
            break;
        }
        t.bands.push_back(std::move(b));
    }
    // The page check runs only when nothing else failed, so the first reported error is the one
    // the user sees.
    if (r.error.isEmpty())
        r.error = CheckPage(t.page);
    if (!r.error.isEmpty())
        return failWith(r.error);
    // Sorting after reading means the band order in the file does not matter.
    SortBands(t.bands);
    *report = std::move(t);
    return true;
}

LoadStatus LoadTemplateFile(const QString& path, ReportTemplate* report, QString* error)
{
    const QFileInfo fi(path);
    // A missing file is its own status, not an error, and error is left unset for it.
    if (!fi.exists())
        return LoadStatus::Missing;
    const QString name = fi.fileName();
    auto corrupt = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("报表模板“%1”无法读取：%2").arg(name, why);
        return LoadStatus::Corrupt;
    };
    if (!fi.isFile())
        return corrupt(QStringLiteral("不是文件"));
    // Templates are a few kilobytes; anything huge is not one of ours.
    if (fi.size() > 64 * 1024 * 1024)
        return corrupt(QStringLiteral("文件过大"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return corrupt(f.errorString());
    QString why;
    // FromJson fills report only on success, so a corrupt file leaves the caller's template
    // unchanged.
    if (!FromJson(f.readAll(), report, &why))
        return corrupt(why);
    return LoadStatus::Ok;
}

bool SaveTemplateFile(const QString& path, const ReportTemplate& report, QString* error)
{
    const QFileInfo fi(path);
    // Creates every missing parent folder; failure there is reported before any file is opened.
    if (!QDir().mkpath(fi.absolutePath())) {
        if (error)
            *error = QStringLiteral("无法创建文件夹“%1”").arg(fi.absolutePath());
        return false;
    }
    QSaveFile f(path);
    // Short-circuits so commit runs only after a successful open and write. QSaveFile writes to a
    // temporary file and replaces the target only on commit, so a failure leaves the old template
    // in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(ToJson(report)) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("报表模板“%1”无法保存：%2").arg(fi.fileName(), f.errorString());
        return false;
    }
    return true;
}

QString TemplatePath(const QString& name)
{
    // The name is appended to printsDir() as is, with no separator added here and no check on its
    // characters.
    return AppPaths::printsDir() + name + QStringLiteral(".frf");
}

}  // namespace syt::printing
