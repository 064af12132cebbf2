/*
 * Keeps the template under edit in m_report and applies the designer's edits to it. Each edit that
 * changes something first calls step, which pushes a copy of the whole template onto the undo
 * stack, and undo puts the last copy back. Geometry is snapped to tenths and clamped after every
 * change; modified compares against the copy taken at construction or by markSaved, and issues
 * compiles each group expression and text object against a NameScope.
 */
#include "core/printing/design.h"

#include <algorithm>
#include <cmath>

namespace syt::printing {

ReportDesignDoc::ReportDesignDoc(ReportTemplate report) : m_report(std::move(report))
{
    // Sorted before the saved copy is taken, so band indexes follow print order and a freshly
    // opened template does not count as modified.
    SortBands(m_report.bands);
    m_saved = m_report;
}

bool ReportDesignDoc::validObject(int b, int o) const
{
    return validBand(b) && o >= 0 && o < int(band(b).objects.size());
}

void ReportDesignDoc::step(bool newStep)
{
    // With newStep false the stack keeps the copy from before the first change of a drag, so one
    // undo reverts the whole drag; on an empty stack a copy is still pushed.
    if (!newStep && !m_undo.empty())
        return;
    m_undo.push_back(m_report);
    // The 101st copy drops the oldest.
    if (int(m_undo.size()) > UndoLimit)
        m_undo.erase(m_undo.begin());
}

bool ReportDesignDoc::undo()
{
    if (m_undo.empty())
        return false;
    m_report = std::move(m_undo.back());
    m_undo.pop_back();
    return true;
}

double ReportDesignDoc::snap(double v)
{
    // Tenths of a unit: 12.34 gives 12.3, 7.06 gives 7.1.
    return std::round(v * 10) / 10;
}

void ReportDesignDoc::clampGeometry(ReportObject& o)
{
    // Positions dragged past the left or top edge become 0, and no length exceeds MaxLength.
    o.x = std::clamp(snap(o.x), 0.0, MaxLength);
    o.y = std::clamp(snap(o.y), 0.0, MaxLength);
    o.w = std::clamp(snap(o.w), 0.0, MaxLength);
    o.h = std::clamp(snap(o.h), 0.0, MaxLength);
}

int ReportDesignDoc::addBand(BandKind kind)
{
    auto& bands = m_report.bands;
    // A single kind already present gives its index with no step, so there is nothing to undo.
    if (BandKindIsSingle(kind))
        for (size_t i = 0; i < bands.size(); ++i)
            if (bands[i].kind == kind)
                return int(i);
    step();
    Band b;
    b.kind = kind;
    b.height = kind == BandKind::ReportTitle ? 15 : 8;
    // A new group header is the innermost, after the others; its footer comes first.
    size_t pos = 0;
    // Bands stay ordered by kind value: a new footer goes before the footers already there, any
    // other band after the last band of its own kind or a lower one.
    if (kind == BandKind::GroupFooter) {
        while (pos < bands.size() && int(bands[pos].kind) < int(kind))
            ++pos;
    } else {
        while (pos < bands.size() && int(bands[pos].kind) <= int(kind))
            ++pos;
    }
    bands.insert(bands.begin() + std::ptrdiff_t(pos), std::move(b));
    return int(pos);
}

int ReportDesignDoc::addGroup(const QString& expression)
{
    step();
    // before counts this call's own step; the two addBand steps pushed after it are dropped, so
    // one undo removes both bands.
    const auto before = m_undo.size();
    const int footer = addBand(BandKind::GroupFooter);
    // Set before the header goes in, whose insertion may shift the footer's index.
    m_report.bands[size_t(footer)].group = expression;
    const int header = addBand(BandKind::GroupHeader);
    m_report.bands[size_t(header)].group = expression;
    // The two inner addBand steps belong to this one.
    m_undo.resize(before);
    return header;
}

void ReportDesignDoc::removeBand(int b)
{
    if (!validBand(b))
        return;
    step();
    m_report.bands.erase(m_report.bands.begin() + b);
}

void ReportDesignDoc::setBandHeight(int b, double height, bool newStep)
{
    if (!validBand(b))
        return;
    step(newStep);
    m_report.bands[size_t(b)].height = std::clamp(snap(height), 0.0, MaxLength);
}

void ReportDesignDoc::setBandGroup(int b, const QString& expression)
{
    if (!validBand(b))
        return;
    Band& band = m_report.bands[size_t(b)];
    if (band.kind != BandKind::GroupHeader && band.kind != BandKind::GroupFooter)
        return;
    step();
    const QString old = band.group;
    const BandKind partner = band.kind == BandKind::GroupHeader ? BandKind::GroupFooter : BandKind::GroupHeader;
    // The partner is the first band of the other kind with the old expression, so header and
    // footer stay paired.
    for (Band& other : m_report.bands)
        if (other.kind == partner && other.group == old) {
            other.group = expression;
            break;
        }
    band.group = expression;
    // Sorted again so band indexes keep following print order after the rename.
    SortBands(m_report.bands);
}

int ReportDesignDoc::addObject(int b, ReportObject o)
{
    if (!validBand(b))
        return -1;
    step();
    clampGeometry(o);
    auto& objs = m_report.bands[size_t(b)].objects;
    objs.push_back(std::move(o));
    return int(objs.size()) - 1;
}

int ReportDesignDoc::insertField(int b, const QString& column)
{
    if (!validBand(b))
        return -1;
    const Band& band = m_report.bands[size_t(b)];
    double x = 0;
    for (const ReportObject& o : band.objects)
        x = std::max(x, o.x + o.w);
    ReportObject o;
    o.text = QStringLiteral("[%1]").arg(column);
    o.w = 25;
    // 25 wide and between 4 and 6 high: a band 8 high gives 6, one 5 high gives 5, one 2 high
    // gives 4.
    o.h = std::min(6.0, std::max(band.height, 4.0));
    // Kept inside the content width: with a width of 190 and objects ending at 180, x is min(180,
    // 165) = 165.
    o.x = std::min(x, std::max(0.0, m_report.page.contentWidth() - o.w));
    o.y = 0;
    return addObject(b, o);
}

void ReportDesignDoc::moveObject(int b, int o, double dx, double dy, bool newStep)
{
    if (!validObject(b, o))
        return;
    ReportObject ob = object(b, o);
    setGeometry(b, o, QRectF(ob.x + dx, ob.y + dy, ob.w, ob.h), newStep);
}

void ReportDesignDoc::setGeometry(int b, int o, const QRectF& r, bool newStep)
{
    if (!validObject(b, o))
        return;
    step(newStep);
    ReportObject& ob = m_report.bands[size_t(b)].objects[size_t(o)];
    ob.x = r.x();
    ob.y = r.y();
    ob.w = r.width();
    ob.h = r.height();
    clampGeometry(ob);
}

int ReportDesignDoc::moveToBand(int b, int o, int target, double x, double y)
{
    if (!validObject(b, o) || !validBand(target))
        return -1;
    // Within one band the move is only a new position, and the index stays.
    if (target == b) {
        const ReportObject& ob = object(b, o);
        setGeometry(b, o, QRectF(x, y, ob.w, ob.h));
        return o;
    }
    step();
    auto& from = m_report.bands[size_t(b)].objects;
    ReportObject ob = from[size_t(o)];
    from.erase(from.begin() + o);
    ob.x = x;
    ob.y = y;
    clampGeometry(ob);
    auto& to = m_report.bands[size_t(target)].objects;
    to.push_back(std::move(ob));
    return int(to.size()) - 1;
}

void ReportDesignDoc::setObject(int b, int o, const ReportObject& ob, bool newStep)
{
    // An equal object takes no step, so setting it leaves the undo stack and modified alone.
    if (!validObject(b, o) || object(b, o) == ob)
        return;
    step(newStep);
    ReportObject& dst = m_report.bands[size_t(b)].objects[size_t(o)];
    dst = ob;
    clampGeometry(dst);
}

void ReportDesignDoc::removeObject(int b, int o)
{
    if (!validObject(b, o))
        return;
    step();
    auto& objs = m_report.bands[size_t(b)].objects;
    objs.erase(objs.begin() + o);
}

void ReportDesignDoc::setTitle(const QString& title, bool newStep)
{
    if (title == m_report.title)
        return;
    step(newStep);
    m_report.title = title;
}

void ReportDesignDoc::setPage(const PageSetup& page, bool newStep)
{
    if (page == m_report.page)
        return;
    step(newStep);
    m_report.page = page;
}

std::vector<DesignIssue> ReportDesignDoc::issues(const NameScope& scope) const
{
    std::vector<DesignIssue> out;
    for (int b = 0; b < bandCount(); ++b) {
        const Band& bd = band(b);
        if (bd.kind == BandKind::GroupHeader || bd.kind == BandKind::GroupFooter) {
            const CompiledExpr e = CompiledExpr::compile(bd.group, scope);
            if (!e.ok())
                out.push_back({b, -1, QStringLiteral("分组条件：%1").arg(e.error())});
        }
        for (int o = 0; o < int(bd.objects.size()); ++o) {
            const ReportObject& ob = bd.objects[size_t(o)];
            // Only text objects carry fields to compile.
            if (ob.kind != ObjectKind::Text)
                continue;
            const CompiledText t = CompiledText::compile(ob.text, scope);
            if (!t.ok())
                out.push_back({b, o, t.error()});
        }
    }
    return out;
}

}  // namespace syt::printing
