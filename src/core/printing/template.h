#pragma once
// A banded report template: page setup, bands and the objects on them. Saved as an
// indented JSON text file (prints/<name>.frf) that a person can read and diff.
// Lengths are millimetres; object positions are relative to their band's top-left corner,
// which sits on the left page margin.

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace syt::printing {

// The font every default template and new object uses; it carries the Chinese glyphs.
QString DefaultFontFamily();

enum class BandKind {
    ReportTitle,    // once, at the top of the first page
    PageHeader,     // top of every page
    ColumnHeader,   // under the page header on every page
    GroupHeader,    // when the value of its group expression changes
    MasterData,     // once per row
    GroupFooter,    // after the last row of its group
    ReportSummary,  // once, after the last row
    PageFooter,     // bottom of every page
};
constexpr int BandKindCount = 8;

QString BandKindKey(BandKind kind);      // file name of the kind, e.g. "masterData"
QString BandKindCaption(BandKind kind);  // designer caption, e.g. "主数据"
std::optional<BandKind> BandKindFromKey(const QString& key);
// Only group bands may appear more than once.
bool BandKindIsSingle(BandKind kind);

enum class ObjectKind { Text, Line, Rect, Image };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct FontSpec {
    QString family = DefaultFontFamily();
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

struct Frame {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.2;  // mm
    bool any() const { return left || top || right || bottom; }
    void setAll(bool on) { left = top = right = bottom = on; }
    bool operator==(const Frame&) const = default;
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    double x = 0, y = 0, w = 30, h = 6;
    // Text objects: literal text with fields in brackets, "[goodsid]", "[SUM(amount)|0.00]",
    // "第[PAGE]页 共[PAGES]页". "[[" is a literal '['.
    QString text;
    // Default pattern of the fields' numbers ("0.00", "#,##0.00", "记录:0") and dates
    // ("yyyy-MM-dd"); a field's own pattern after '|' takes precedence.
    QString format;
    FontSpec font;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Center;
    Frame frame;
    bool wordWrap = false;
    // Grows to fit its text; the other stretching objects of the band follow to the band's
    // new height, so ruled table rows stay even.
    bool stretch = false;
    // Text objects: a text that does not fit the box at its font size is printed smaller,
    // down to MinShrinkFontSize, before it wraps (wordWrap) or is cut at the box's edge.
    bool shrink = false;
    // Text objects: left out (frame included) when every field in it prints empty, so a
    // label such as "分类：[classname]" shows only with its value.
    bool hideEmpty = false;
    double lineWidth = 0.2;  // line and rectangle pen, mm
    QByteArray image;        // image objects: the PNG or JPEG bytes
    bool keepAspect = true;
    bool operator==(const ReportObject&) const = default;
};

struct Band {
    BandKind kind = BandKind::MasterData;
    double height = 8;
    // Group bands: the expression whose value starts a new group, usually a column name.
    QString group;
    std::vector<ReportObject> objects;
    bool operator==(const Band&) const = default;
};

enum class Paper { A4, A5, B5, Letter, Custom };
QString PaperKey(Paper p);
std::optional<Paper> PaperFromKey(const QString& key);

struct PageSetup {
    Paper paper = Paper::A4;
    bool landscape = false;
    double width = 210, height = 297;  // used by Paper::Custom, portrait sides
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;

    QSizeF paperSize() const;  // portrait sides of the paper, mm
    QSizeF pageSize() const;   // as printed, after the orientation
    double contentWidth() const { return pageSize().width() - marginLeft - marginRight; }
    double contentHeight() const { return pageSize().height() - marginTop - marginBottom; }
    bool operator==(const PageSetup&) const = default;
};

struct ReportTemplate {
    QString title;
    PageSetup page;
    std::vector<Band> bands;  // kept in print order (see SortBands)

    const Band* band(BandKind kind) const;  // first band of that kind
    bool operator==(const ReportTemplate&) const = default;
};

// Puts bands in print order: title, page header, column header, group headers (outer
// first), data, group footers (inner first), summary, page footer. Stable otherwise.
void SortBands(std::vector<Band>& bands);

// Limits that keep a hand-edited or damaged file from stalling the layout.
constexpr double MaxLength = 5000;     // mm
constexpr double MinContent = 10;      // smallest printable width and height, mm
constexpr double MaxFontSize = 500;    // points
constexpr double MinShrinkFontSize = 6;  // points: the smallest a shrinking text gets

QByteArray ToJson(const ReportTemplate& report);
// Reads the JSON text; on failure returns false with a Chinese reason in *error.
bool FromJson(const QByteArray& json, ReportTemplate* report, QString* error);
// A reason why the page cannot hold a report (margins larger than the paper), or empty.
QString CheckPage(const PageSetup& page);

enum class LoadStatus { Ok, Missing, Corrupt };
// Missing file: *report is left alone. Corrupt: *error holds the message to show.
LoadStatus LoadTemplateFile(const QString& path, ReportTemplate* report, QString* error);
// Writes atomically, creating the folder; false with *error on failure.
bool SaveTemplateFile(const QString& path, const ReportTemplate& report, QString* error);

// prints/<name>.frf in the program folder.
QString TemplatePath(const QString& name);

}  // namespace syt::printing
