#pragma once
// Lays a template and its rows out on pages: which band goes where, how text wraps and
// stretches, where pages break, and the values of every field. The result holds plain
// rectangles and text lines in millimetres, which a painter draws without deciding
// anything. Text is measured through TextMeasurer, so this needs no font engine.

#include "core/printing/data.h"
#include "core/printing/template.h"
#include "core/util/clock.h"

#include <QDateTime>
#include <QRectF>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <vector>

namespace syt::printing {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // The lines a text takes in a box widthMm wide: split at line breaks and, with
    // wordWrap, wherever the width runs out.
    virtual QStringList lines(const QString& text, const FontSpec& font, double widthMm, bool wordWrap) = 0;
    virtual double lineHeight(const FontSpec& font) = 0;  // mm
};

// Greedy line breaking on a width callback (mm): breaks after a space or between CJK
// characters where it can, inside a word only when the word alone is too wide.
QStringList WrapText(const QString& text, double widthMm, bool wordWrap,
                     const std::function<double(QStringView)>& advance);

// A measurer without a font engine: CJK and full-width characters one em wide, the rest
// half an em; line height 1.2 em. For tests and for laying out without a display.
class ApproxTextMeasurer : public TextMeasurer {
public:
    QStringList lines(const QString& text, const FontSpec& font, double widthMm, bool wordWrap) override;
    double lineHeight(const FontSpec& font) override;
};

// Inner spacing between a text object's edge and its text, mm.
constexpr double TextPadX = 0.5;
constexpr double TextPadY = 0.3;

struct PlacedObject {
    const ReportObject* object = nullptr;  // style; points into LaidOutReport::report
    QRectF rect;                           // mm from the paper's top-left corner
    QStringList lines;                     // text objects: the lines, top to bottom
    FontSpec font;                         // text objects: the object's, or smaller when it shrank
    double lineHeight = 0;
    double textTop = 0;                    // first line's top, from rect.top()
    bool partial = false;                  // a piece of a text split across pages
};

struct LaidOutPage {
    std::vector<PlacedObject> objects;
};

struct LaidOutReport {
    std::shared_ptr<const ReportTemplate> report;
    QSizeF pageSize;  // mm, as printed
    std::vector<LaidOutPage> pages;
    // Set when the page cannot hold the report at all (nothing is laid out).
    QString error;
    // Fields that cannot be compiled, "区域 对象: 原因"; they print empty.
    QStringList problems;
    int pageCount() const { return int(pages.size()); }
};

// now is the time the report prints as its own (the program's clock, core/util/clock.h).
LaidOutReport LayoutReport(const ReportTemplate& report, const ReportData& data, const ReportValues& values,
                           TextMeasurer& measurer, const QDateTime& now = Now());

// Every text of every page, in page order, for tests and quick checks.
QStringList PageTexts(const LaidOutReport& laid, int page);

}  // namespace syt::printing
