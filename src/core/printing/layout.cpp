/*
 * Lays a report template out on pages. A Layouter copies and sorts the bands, compiles every text
 * object, then walks the data rows, placing group headers and footers where group keys change and
 * one data band per row. Each band is built into an Instance whose objects sit relative to the
 * band, then put at the running position m_y; a band crossing the body's bottom moves to a new
 * page or is split line by line. startPage and endPage place the page's fixed bands, and
 * resolvePages, called last, re-evaluates fields that need the final page count.
 */
#include "core/printing/layout.h"

#include "core/printing/expr.h"
#include "core/util/numbers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

namespace syt::printing {

namespace {

bool isWide(QChar c)
{
    // Any UTF-16 unit at or above U+2E80 counts as wide: a line may break before or after it, and
    // the approximate measurer gives it a full em.
    return c.unicode() >= 0x2E80;
}

// Characters a line should not start with.
bool noBreakBefore(QChar c)
{
    static const QString closers = QStringLiteral("，。、；：？！）》」』】〉,.;:!?)]}%");
    return closers.contains(c);
}

}  // namespace

// Breaks text into lines no wider than widthMm, using advance for the width of each character. A
// '\r' is dropped and a '\n' always starts a line. Without wordWrap, or with no width, the
// paragraphs come back unwrapped.
QStringList WrapText(const QString& text, double widthMm, bool wordWrap,
                     const std::function<double(QStringView)>& advance)
{
    QString t = text;
    t.remove(u'\r');
    const QStringList paragraphs = t.split(u'\n');
    if (!wordWrap || widthMm <= 0)
        return paragraphs;
    QStringList out;
    for (const QString& p : paragraphs) {
        const int n = int(p.size());
        if (n == 0) {
            out << QString();
            continue;
        }
        // Widths per UTF-16 unit: a surrogate pair's advance is stored on its high unit and its
        // low unit stays 0, so the pair counts once.
        std::vector<double> w(size_t(n), 0.0);
        for (int i = 0; i < n; ++i) {
            if (p[i].isLowSurrogate() && i > 0 && p[i - 1].isHighSurrogate())
                continue;
            const int len = (p[i].isHighSurrogate() && i + 1 < n && p[i + 1].isLowSurrogate()) ? 2 : 1;
            w[size_t(i)] = advance(QStringView(p).mid(i, len));
        }
        int start = 0;
        while (start < n) {
            double width = 0;
            int i = start;
            // Example, each letter 1 wide and widthMm 4, "ab cd": after "ab " the break before 'c'
            // is recorded, 'd' overflows, so the line ends at index 3 and gives "ab", then "cd".
            int lastBreak = -1;  // the line may end before this index
            while (i < n) {
                const double cw = w[size_t(i)];
                // The i > start test puts at least one character on every line, even one wider
                // than the box.
                if (width + cw > widthMm && i > start)
                    break;
                width += cw;
                ++i;
                // A break is allowed after a space and before or after a wide character, but never
                // before a closing punctuation mark. This keeps "，" or ")" from starting a line.
                if (i < n && !noBreakBefore(p[i]) &&
                    (p[i - 1].isSpace() || isWide(p[i - 1]) || isWide(p[i])))
                    lastBreak = i;
            }
            int end = i;
            // With no break point past start, the line is cut hard where the width ran out.
            if (i < n && lastBreak > start)
                end = lastBreak;
            // Never end a line inside a surrogate pair.
            if (end < n && end > start + 1 && p[end].isLowSurrogate())
                --end;
            QString line = p.mid(start, end - start);
            while (line.endsWith(u' '))
                line.chop(1);
            out << line;
            start = end;
            // Spaces at the break are dropped from both lines: chopped from the end of this one
            // and skipped at the start of the next.
            while (start < n && p[start] == u' ')
                ++start;
        }
    }
    return out;
}

QStringList ApproxTextMeasurer::lines(const QString& text, const FontSpec& font, double widthMm, bool wordWrap)
{
    // The font size in points converted to millimetres: for example 12 pt gives 4.233 mm, so a
    // wide character takes 4.233 and any other 2.328.
    const double em = font.size * 25.4 / 72.0;
    return WrapText(text, widthMm, wordWrap, [em](QStringView s) {
        return isWide(s.front()) ? em : em * 0.55;
    });
}

double ApproxTextMeasurer::lineHeight(const FontSpec& font)
{
    // 1.2 em: 12 pt gives 5.08 mm per line.
    return font.size * 25.4 / 72.0 * 1.2;
}

namespace {

constexpr double kMinSplit = 1.0;  // mm: below this a band is not split any further

struct Instance {
    // May exceed the band's designed height when a stretching text needs more room.
    double height = 0;
    std::vector<PlacedObject> items;  // rect relative to the band's top-left
};

// A placed text that uses PAGES. It is re-evaluated by resolvePages at pages[page].objects[item],
// with ctx already holding its page number.
struct Deferred {
    int page;
    size_t item;
    const CompiledText* text;
    EvalContext ctx;
};

// One level of grouping. The header and footer with the same group expression share a level, and
// index 0 is the outermost. keys holds each row's formatted group value.
struct Level {
    const Band* header = nullptr;
    const Band* footer = nullptr;
    int headerIndex = -1, footerIndex = -1;
    CompiledExpr expr;
    std::vector<QString> keys;
};

class Layouter {
public:
    Layouter(const ReportTemplate& report, const ReportData& data, const ReportValues& values, TextMeasurer& measurer,
             const QDateTime& now)
        : m_data(data), m_measurer(measurer)
    {
        // The bands are sorted in a copy owned by the result, because every PlacedObject points at
        // objects of this copy.
        auto owned = std::make_shared<ReportTemplate>(report);
        SortBands(owned->bands);
        m_out.report = owned;
        m_report = owned.get();
        m_scope = NameScope(data.columns(), values);
        m_base.data = &m_data;
        m_base.scope = &m_scope;
        m_base.now = now;
        m_base.cache = &m_cache;
        m_base.rowDecimals = &m_rowDecimals;
        m_base.rangeBegin = 0;
        // By default the aggregates run over every row.
        m_base.rangeEnd = data.rowCount();
    }

    LaidOutReport run()
    {
        const PageSetup& pg = m_report->page;
        m_out.pageSize = pg.pageSize();
        m_out.error = CheckPage(pg);
        if (!m_out.error.isEmpty())
            return std::move(m_out);
        compile();

        m_title = findBand(BandKind::ReportTitle);
        m_pageHeader = findBand(BandKind::PageHeader);
        m_columnHeader = findBand(BandKind::ColumnHeader);
        m_data_ = findBand(BandKind::MasterData);
        m_summary = findBand(BandKind::ReportSummary);
        m_pageFooter = findBand(BandKind::PageFooter);
        // m_bottom is where the body ends and the page footer begins.
        m_bottom = pg.pageSize().height() - pg.marginBottom - (m_pageFooter >= 0 ? band(m_pageFooter).height : 0);
        const double fixed = pg.marginTop + (m_pageHeader >= 0 ? band(m_pageHeader).height : 0) +
                             (m_columnHeader >= 0 ? band(m_columnHeader).height : 0);
        // At least kMinSplit of body height must remain on a page, or no body band could ever be
        // placed and the split loop could not progress.
        if (m_bottom - fixed < kMinSplit) {
            m_out.error = QStringLiteral("页眉、栏目标题和页脚占满了整页，没有打印数据的地方");
            return std::move(m_out);
        }
        buildLevels();

        const int rows = m_data.rowCount();
        m_row = rows > 0 ? 0 : -1;
        startPage();
        const int n = int(m_levels.size());
        if (m_data_ >= 0 || n > 0) {
            std::vector<int> groupBegin(size_t(n), 0);
            for (int r = 0; r < rows; ++r) {
                m_row = r;
                // brk is the outermost level whose group changes at row r; it equals n when none
                // changes. Row 0 opens every level.
                const int brk = r == 0 ? 0 : m_break[size_t(r)];
                if (r > 0)
                    for (int L = n - 1; L >= brk; --L)
                        placeGroupBand(L, false, groupBegin[size_t(L)], r);
                // Headers open outermost first, each over its group's rows up to groupEnd.
                for (int L = brk; L < n; ++L) {
                    groupBegin[size_t(L)] = r;
                    placeGroupBand(L, true, r, groupEnd(L, r));
                }
                if (m_data_ >= 0) {
                    EvalContext ctx = m_base;
                    ctx.row = r;
                    placeBody(m_data_, ctx, 0);
                }
            }
            // After the last row, every open group is closed. With no rows, no group band prints
            // at all.
            if (rows > 0)
                for (int L = n - 1; L >= 0; --L)
                    placeGroupBand(L, false, groupBegin[size_t(L)], rows);
        }
        if (m_summary >= 0) {
            EvalContext ctx = m_base;
            // The summary sees the last row, or -1 when there are no rows.
            ctx.row = rows - 1;
            placeBody(m_summary, ctx, 0);
        }
        endPage();
        // Must follow endPage, so the page count is final.
        resolvePages();
        return std::move(m_out);
    }

private:
    const Band& band(int i) const { return m_report->bands[size_t(i)]; }

    // The first band of a kind, or -1. Only that one is used for each fixed or data role.
    int findBand(BandKind k) const
    {
        for (size_t i = 0; i < m_report->bands.size(); ++i)
            if (m_report->bands[i].kind == k)
                return int(i);
        return -1;
    }

    // The decimals a column's rows print with: a data band's object that prints the column
    // alone ("[amount]" with its pattern, or "[amount|0.00]").
    void findRowDecimals()
    {
        // Matches a text that is exactly one field: capture 1 is the expression, trimmed; capture
        // 2 is the pattern after '|', or null when there is none.
        static const QRegularExpression alone(QStringLiteral("^\\s*\\[\\s*([^\\]|]+?)\\s*(?:\\|([^\\]]*))?\\]\\s*$"));
        for (const Band& bd : m_report->bands) {
            if (bd.kind != BandKind::MasterData)
                continue;
            for (const ReportObject& ob : bd.objects) {
                const QRegularExpressionMatch m = alone.match(ob.text);
                if (ob.kind != ObjectKind::Text || !m.hasMatch())
                    continue;
                // A compound field such as "[price*total]" also matches, but it is not a column
                // name, so it is skipped.
                const int column = m_scope.columnIndex(m.captured(1));
                const int decimals = PatternDecimals(m.captured(2).isNull() ? ob.format : m.captured(2));
                // The first data-band object of a column decides; later ones are ignored.
                if (column >= 0 && decimals >= 0 && !m_rowDecimals.contains(column))
                    m_rowDecimals.insert(column, decimals);
            }
        }
    }

    void compile()
    {
        findRowDecimals();
        for (size_t b = 0; b < m_report->bands.size(); ++b) {
            const Band& bd = m_report->bands[b];
            bool usesPage = false;
            for (size_t o = 0; o < bd.objects.size(); ++o) {
                const ReportObject& ob = bd.objects[o];
                if (ob.kind != ObjectKind::Text)
                    continue;
                // A text that fails to compile is still stored and reported in problems by band
                // and 1-based object number.
                CompiledText t = CompiledText::compile(ob.text, m_scope);
                if (!t.ok())
                    m_out.problems << QStringLiteral("%1 第 %2 个对象：%3").arg(BandKindCaption(bd.kind)).arg(o + 1).arg(t.error());
                usesPage = usesPage || t.usesPage();
                m_texts[&ob] = std::move(t);
            }
            // Indexed by band: placeBody rebuilds a band after a page break only when one of its
            // texts uses PAGE or PAGES.
            m_bandUsesPage.push_back(usesPage);
        }
    }

    void buildLevels()
    {
        for (size_t b = 0; b < m_report->bands.size(); ++b) {
            const Band& bd = m_report->bands[b];
            if (bd.kind != BandKind::GroupHeader && bd.kind != BandKind::GroupFooter)
                continue;
            Level* lv = nullptr;
            // No break: the last level with the same group expression that still lacks this kind
            // of band takes it.
            for (Level& l : m_levels)
                if ((l.header ? l.header->group : l.footer->group) == bd.group &&
                    (bd.kind == BandKind::GroupHeader ? !l.header : !l.footer))
                    lv = &l;
            if (!lv) {
                // Footers are stored inner first; an unmatched footer nests inside what exists.
                m_levels.emplace_back();
                lv = &m_levels.back();
            }
            if (bd.kind == BandKind::GroupHeader) {
                lv->header = &bd;
                lv->headerIndex = int(b);
            } else {
                lv->footer = &bd;
                lv->footerIndex = int(b);
            }
        }
        const int rows = m_data.rowCount();
        // m_break starts at the level count, meaning no group starts at that row.
        m_break.assign(size_t(rows), int(m_levels.size()));
        // Levels are scanned outer first, so each row keeps the outermost level whose key changes.
        // Example: region A,A,B with city x,y,y gives row 1 level 1 and row 2 level 0.
        for (size_t L = 0; L < m_levels.size(); ++L) {
            Level& lv = m_levels[L];
            const Band* b = lv.header ? lv.header : lv.footer;
            lv.expr = CompiledExpr::compile(b->group, m_scope);
            if (!lv.expr.ok())
                m_out.problems << QStringLiteral("%1“%2”：%3").arg(BandKindCaption(b->kind), b->group, lv.expr.error());
            lv.keys.resize(size_t(rows));
            EvalContext ctx = m_base;
            for (int r = 0; r < rows; ++r) {
                ctx.row = r;
                bool ok = false;
                const Value v = lv.expr.evaluate(ctx, &ok);
                // A key that fails to evaluate is empty, so neighbouring failing rows form one
                // group.
                lv.keys[size_t(r)] = ok ? v.format() : QString();
                if (r > 0 && m_break[size_t(r)] == int(m_levels.size()) && lv.keys[size_t(r)] != lv.keys[size_t(r - 1)])
                    m_break[size_t(r)] = int(L);
            }
        }
    }

    // The row after a group opened at begin: the next row where this level or an outer one breaks.
    // In the example above, groupEnd(1, 0) is 1 and groupEnd(0, 0) is 2.
    int groupEnd(int level, int begin) const
    {
        int r = begin + 1;
        while (r < m_data.rowCount() && m_break[size_t(r)] > level)
            ++r;
        return r;
    }

    void placeGroupBand(int level, bool header, int begin, int end)
    {
        const Level& lv = m_levels[size_t(level)];
        const int idx = header ? lv.headerIndex : lv.footerIndex;
        if (idx < 0)
            return;
        EvalContext ctx = m_base;
        ctx.rangeBegin = begin;
        ctx.rangeEnd = end;
        // A header evaluates its fields at the group's first row, a footer at its last.
        ctx.row = header ? begin : end - 1;
        // Keep a group header with the first row under it.
        const double keep = header && m_data_ >= 0 ? band(m_data_).height : 0;
        placeBody(idx, ctx, keep);
    }

    // A text's lines in its box at the object's font. A shrinking text that does not fit
    // takes smaller type, in half points down to MinShrinkFontSize: in a box one line high
    // first the largest size at which it needs no wrapping, then (wordWrap) the largest at
    // which its wrapped lines fit the box; what fits at no size is wrapped or cut at the
    // smallest.
    void fit(PlacedObject& p, const QString& text)
    {
        const ReportObject& ob = *p.object;
        const double width = ob.w - 2 * TextPadX;
        auto at = [&](double size) {
            p.font.size = size;
            p.lines = m_measurer.lines(text, p.font, width, ob.wordWrap);
            p.lineHeight = m_measurer.lineHeight(p.font);
        };
        // The text block plus its vertical padding must fit the box, with 1e-6 of slack for
        // rounding.
        auto heightFits = [&] { return p.lines.size() * p.lineHeight + 2 * TextPadY <= ob.h + 1e-6; };
        // Every line within the width without wrapping.
        auto unwrapped = [&] {
            // Wrapping adds no lines only when every line already fits the width unbroken.
            return heightFits() && m_measurer.lines(text, p.font, width, true).size() ==
                                       m_measurer.lines(text, p.font, width, false).size();
        };
        p.font = ob.font;
        at(ob.font.size);
        if (!ob.shrink || text.isEmpty() || ob.font.size <= MinShrinkFontSize || (ob.wordWrap ? heightFits() : unwrapped()))
            return;
        std::vector<double> sizes;  // the half points below the object's size
        // Half points strictly below the object's size: 12 gives 11.5, 11 and so on, and 10.75
        // starts at 10.5.
        for (double s = std::ceil(ob.font.size * 2 - 1) / 2; s >= MinShrinkFontSize; s -= 0.5)
            sizes.push_back(s);
        // The box is one line high when it cannot hold two lines at the object's own size, or when
        // it never wraps.
        const bool oneLineBox = !ob.wordWrap || 2 * p.lineHeight + 2 * TextPadY > ob.h + 1e-6;
        if (oneLineBox)
            for (double s : sizes) {
                at(s);
                if (unwrapped())
                    return;
            }
        if (ob.wordWrap)
            for (double s : sizes) {
                at(s);
                if (heightFits())
                    return;
            }
        // Nothing fitted, so the text prints wrapped or cut at the smallest size.
        at(MinShrinkFontSize);
    }

    Instance build(int bandIndex, const EvalContext& ctx)
    {
        const Band& bd = band(bandIndex);
        Instance inst;
        inst.height = bd.height;
        inst.items.reserve(bd.objects.size());
        std::vector<double> need;  // per item: the height its text takes
        need.reserve(bd.objects.size());
        for (const ReportObject& ob : bd.objects) {
            PlacedObject p;
            p.object = &ob;
            p.rect = QRectF(ob.x, ob.y, ob.w, ob.h);
            double height = 0;
            if (ob.kind == ObjectKind::Text) {
                bool empty = false;
                // Every text evaluates with the object's own pattern as the default for its
                // fields.
                const QString text = m_texts[&ob].evaluate(ctx, ob.format, &empty);
                // A hidden empty text adds neither an item nor a need entry, so the two vectors
                // stay aligned.
                if (ob.hideEmpty && empty)
                    continue;
                fit(p, text);
                if (ob.stretch) {
                    height = p.lines.size() * p.lineHeight + 2 * TextPadY;
                    // A stretching text grows the band down to its own bottom; the band never
                    // shrinks below its design height.
                    inst.height = std::max(inst.height, ob.y + height);
                }
            }
            inst.items.push_back(std::move(p));
            need.push_back(height);
        }
        for (size_t i = 0; i < inst.items.size(); ++i) {
            PlacedObject& p = inst.items[i];
            const ReportObject& ob = *p.object;
            // Once the band has grown, each stretching object reaches down to its bottom, and is
            // never shorter than its own box or text.
            if (ob.stretch && inst.height > bd.height)
                p.rect.setHeight(std::max({ob.h, need[i], inst.height - ob.y}));
            if (ob.kind == ObjectKind::Text)
                p.textTop = textTop(p);
        }
        return inst;
    }

    static double textTop(const PlacedObject& p)
    {
        // The offset of the first line from the box's top. Example: a room of 8 and a block of 5
        // centred gives TextPadY + 1.5.
        const double block = p.lines.size() * p.lineHeight;
        const double room = p.rect.height() - 2 * TextPadY;
        switch (p.object->valign) {
        case VAlign::Top: return TextPadY;
        case VAlign::Center: return TextPadY + (room - block) / 2;
        case VAlign::Bottom: return TextPadY + room - block;
        }
        return TextPadY;
    }

    // Puts a band instance at the current position; records fields that wait for PAGES.
    void put(Instance& inst, const EvalContext& ctx)
    {
        const double left = m_report->page.marginLeft;
        LaidOutPage& page = m_out.pages.back();
        for (PlacedObject& p : inst.items) {
            p.rect.translate(left, m_y);
            if (p.object->kind == ObjectKind::Text) {
                const CompiledText& t = m_texts[p.object];
                // The pieces of a split text are not deferred: refitting the whole text would undo
                // the split.
                if (t.usesPages() && !p.partial) {
                    EvalContext c = ctx;
                    c.page = int(m_out.pages.size());
                    // item is the index the object is about to take in page.objects.
                    m_deferred.push_back({int(m_out.pages.size()) - 1, page.objects.size(), &t, c});
                }
            }
            page.objects.push_back(std::move(p));
        }
        m_y += inst.height;
    }

    EvalContext pageCtx(const EvalContext& ctx) const
    {
        EvalContext c = ctx;
        // The 1-based number of the current page.
        c.page = int(m_out.pages.size());
        return c;
    }

    // Fixed bands keep the whole-report aggregate range and show the given row.
    void placeFixed(int bandIndex, int row)
    {
        if (bandIndex < 0)
            return;
        EvalContext ctx = m_base;
        ctx.row = row;
        ctx = pageCtx(ctx);
        Instance inst = build(bandIndex, ctx);
        put(inst, ctx);
    }

    void startPage()
    {
        m_out.pages.emplace_back();
        m_y = m_report->page.marginTop;
        m_bodyOnPage = false;
        // The report title prints only on the first page, above the page header.
        if (m_out.pages.size() == 1)
            placeFixed(m_title, m_row);
        placeFixed(m_pageHeader, m_row);
        placeFixed(m_columnHeader, m_row);
        // The body area begins below the fixed headers; placeBody uses it to judge whether a band
        // fits a fresh page.
        m_bodyTop = m_y;
    }

    void endPage()
    {
        if (m_pageFooter < 0)
            return;
        m_y = m_bottom;
        // The footer shows the last row placed in the body, or the row current when the page
        // began.
        placeFixed(m_pageFooter, m_lastRow >= 0 ? m_lastRow : m_row);
    }

    void newPage()
    {
        endPage();
        startPage();
    }

    // A body band: moves to a new page when it does not fit, splits when it is taller
    // than a whole page. keep: more height that must fit under it on the same page.
    void placeBody(int bandIndex, const EvalContext& ctx0, double keep)
    {
        EvalContext ctx = pageCtx(ctx0);
        Instance inst = build(bandIndex, ctx);
        // A band that fits on a fresh page moves there whole; a taller one is split from
        // where it stands.
        const bool fitsFresh = inst.height + keep <= m_bottom - m_bodyTop + 1e-9;
        // A band moves to a new page only when this page already holds body content, since a fresh
        // page would be no better. It also needs to fit a fresh page whole with its keep, or find
        // under kMinSplit left here.
        if (m_y + inst.height + keep > m_bottom + 1e-9 && m_bodyOnPage && (fitsFresh || m_bottom - m_y < kMinSplit)) {
            newPage();
            // The page number has changed, so texts that print it are built again.
            if (m_bandUsesPage[size_t(bandIndex)]) {
                ctx = pageCtx(ctx0);
                inst = build(bandIndex, ctx);
            }
        }
        // Example: a 300 mm band with a 250 mm body puts 250 here, then moves the remaining 50 to
        // the next page.
        while (m_y + inst.height > m_bottom + 1e-9) {
            const double avail = m_bottom - m_y;
            if (avail < kMinSplit)
                break;  // headers ate the page: print it clipped rather than loop
            Instance rest = split(inst, avail);
            inst.height = avail;
            put(inst, ctx);
            m_bodyOnPage = true;
            newPage();
            ctx = pageCtx(ctx0);
            inst = std::move(rest);
        }
        put(inst, ctx);
        m_bodyOnPage = true;
        // Group and data bands record their row for the page footer; a summary with no rows keeps
        // the old one.
        if (ctx0.row >= 0)
            m_lastRow = ctx0.row;
    }

    // Cuts an instance at height cut: inst keeps what fits, the rest moves up to 0.
    Instance split(Instance& inst, double cut)
    {
        Instance rest;
        std::vector<PlacedObject> keep;
        for (PlacedObject& p : inst.items) {
            const QRectF r = p.rect;
            if (r.bottom() <= cut + 1e-9) {
                keep.push_back(std::move(p));
                continue;
            }
            // Objects wholly below the cut move to the rest, shifted up so that the cut becomes
            // its top.
            if (r.top() >= cut - 1e-9) {
                p.rect.translate(0, -cut);
                rest.items.push_back(std::move(p));
                continue;
            }
            if (p.object->kind != ObjectKind::Text || p.lines.isEmpty() || !p.object->stretch) {
                p.rect.setBottom(cut);  // fixed boxes, shapes and pictures are cut off at the page end
                keep.push_back(std::move(p));
                continue;
            }
            // Text across the cut: the lines that fit stay, the others go on.
            qsizetype fit = 0;
            // The count of lines whose bottom lies above the cut. Example: top 2, textTop 1,
            // lineHeight 5, cut 14 keeps 2 lines, ending at 8 and 13.
            while (fit < p.lines.size() && r.top() + p.textTop + (fit + 1) * p.lineHeight <= cut + 1e-9)
                ++fit;
            // A text already at the top of its piece keeps at least one line, so every split
            // advances.
            if (fit == 0 && r.top() <= 1e-9)
                fit = 1;  // a line taller than the page still moves on
            PlacedObject tail = p;
            tail.lines = p.lines.mid(fit);
            tail.rect = QRectF(r.left(), 0, r.width(),
                               std::max(r.bottom() - cut, tail.lines.size() * p.lineHeight + 2 * TextPadY));
            tail.textTop = TextPadY;
            tail.partial = p.partial = true;
            p.lines = p.lines.mid(0, fit);
            p.rect.setBottom(cut);
            keep.push_back(std::move(p));
            if (!tail.lines.isEmpty())
                rest.items.push_back(std::move(tail));
        }
        inst.items = std::move(keep);
        // The rest is at least the band height left below the cut, grown to its lowest object.
        rest.height = std::max(0.0, inst.height - cut);
        for (const PlacedObject& p : rest.items)
            rest.height = std::max(rest.height, p.rect.bottom());
        return rest;
    }

    void resolvePages()
    {
        const int pages = int(m_out.pages.size());
        for (Deferred& d : m_deferred) {
            // The page count is known only now. Each deferred text is refitted in its existing
            // box, and only its lines and text position change.
            d.ctx.pages = pages;
            PlacedObject& p = m_out.pages[size_t(d.page)].objects[d.item];
            const ReportObject& ob = *p.object;
            fit(p, d.text->evaluate(d.ctx, ob.format));
            p.textTop = textTop(p);
        }
    }

    const ReportTemplate* m_report = nullptr;
    const ReportData& m_data;
    TextMeasurer& m_measurer;
    NameScope m_scope;
    EvalContext m_base;
    AggregateCache m_cache;
    QHash<int, int> m_rowDecimals;  // EvalContext::rowDecimals
    std::map<const ReportObject*, CompiledText> m_texts;
    std::vector<bool> m_bandUsesPage;
    std::vector<Level> m_levels;
    // Used with groupEnd and the header and footer loop in run.
    std::vector<int> m_break;  // per row: outermost group level that starts there
    std::vector<Deferred> m_deferred;
    LaidOutReport m_out;

    int m_title = -1, m_pageHeader = -1, m_columnHeader = -1, m_data_ = -1, m_summary = -1, m_pageFooter = -1;
    double m_bottom = 0;
    double m_y = 0;
    double m_bodyTop = 0;  // where the body starts on the current page
    // Whether a body band has been put on the current page; before one has, placeBody splits
    // rather than moves.
    bool m_bodyOnPage = false;
    // The row current when a page starts, used for the title and headers: 0 at first, or -1 when
    // there are no rows.
    int m_row = -1;
    // The row of the last body band placed, used by the page footer.
    int m_lastRow = -1;
};

}  // namespace

LaidOutReport LayoutReport(const ReportTemplate& report, const ReportData& data, const ReportValues& values,
                           TextMeasurer& measurer, const QDateTime& now)
{
    // Each call lays the report out afresh in its own Layouter.
    return Layouter(report, data, values, measurer, now).run();
}

QStringList PageTexts(const LaidOutReport& laid, int page)
{
    QStringList out;
    // A page out of range gives an empty list.
    if (page < 0 || page >= laid.pageCount())
        return out;
    for (const PlacedObject& p : laid.pages[size_t(page)].objects)
        if (p.object->kind == ObjectKind::Text)
            out << p.lines.join(u'\n');
    return out;
}

}  // namespace syt::printing
