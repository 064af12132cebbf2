#pragma once
// The designer's document: a template under edit, every change one undoable step.
// The designer window only turns mouse and keyboard into these calls, so the edits are
// tested without a display.

#include "core/printing/expr.h"
#include "core/printing/template.h"

#include <QRectF>
#include <vector>

namespace syt::printing {

// A field that will print empty: band index, object index (-1: the band's group).
struct DesignIssue {
    int band = -1;
    int object = -1;
    QString message;
};

class ReportDesignDoc {
public:
    explicit ReportDesignDoc(ReportTemplate report = {});

    const ReportTemplate& report() const { return m_report; }
    const Band& band(int b) const { return m_report.bands[size_t(b)]; }
    const ReportObject& object(int b, int o) const { return band(b).objects[size_t(o)]; }
    int bandCount() const { return int(m_report.bands.size()); }
    bool validObject(int b, int o) const;
    bool validBand(int b) const { return b >= 0 && b < bandCount(); }

    bool modified() const { return !(m_report == m_saved); }
    void markSaved() { m_saved = m_report; }

    // Edits. Band indexes follow print order, so adding a band may shift the others.
    // newStep false folds the change into the previous step (one drag, one step).
    int addBand(BandKind kind);  // a second band of a single kind: returns the existing one
    int addGroup(const QString& expression);  // group header and footer; returns the header
    void removeBand(int b);
    void setBandHeight(int b, double height, bool newStep = true);
    void setBandGroup(int b, const QString& expression);  // renames the partner band too
    int addObject(int b, ReportObject o);
    // A text object "[column]" placed right of the band's last object.
    int insertField(int b, const QString& column);
    void moveObject(int b, int o, double dx, double dy, bool newStep = true);
    void setGeometry(int b, int o, const QRectF& r, bool newStep = true);
    // Moves an object to another band at (x, y) there; returns its new index.
    int moveToBand(int b, int o, int target, double x, double y);
    void setObject(int b, int o, const ReportObject& ob, bool newStep = true);
    void removeObject(int b, int o);
    void setTitle(const QString& title, bool newStep = true);
    void setPage(const PageSetup& page, bool newStep = true);

    bool canUndo() const { return !m_undo.empty(); }
    bool undo();
    static constexpr int UndoLimit = 100;

    // Fields that cannot be compiled against these names.
    std::vector<DesignIssue> issues(const NameScope& scope) const;

private:
    void step(bool newStep = true);
    static double snap(double v);
    static void clampGeometry(ReportObject& o);

    ReportTemplate m_report;
    ReportTemplate m_saved;
    std::vector<ReportTemplate> m_undo;
};

}  // namespace syt::printing
