#pragma once
// The print preview: one page at a time, zoom, page turning, printing from the preview.
// Opened modally through OpenModal by the report helpers.

#include "core/printing/layout.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace syt::ui {

class ReportPageView;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(printing::LaidOutReport laid, QWidget* parent = nullptr);
    ~ReportPreview() override;

    const printing::LaidOutReport& laidOut() const { return m_laid; }
    int pageCount() const { return m_laid.pageCount(); }
    int currentPage() const { return m_page; }  // 0-based
    void setPage(int page);
    // 1.0 is the paper's real size on the screen.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void fitWidth();
    void fitPage();
    // "打印": the print dialog over the previewed pages.
    bool printReport();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void zoomChosen(int index);
    void refresh();
    double screenDpi() const;

    printing::LaidOutReport m_laid;
    int m_page = 0;
    double m_zoom = 1.0;
    enum class Fit { None, Width, Page } m_fit = Fit::Width;
    ReportPageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSpinBox* m_spin = nullptr;
    QLabel* m_pages = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QToolButton *m_first = nullptr, *m_prev = nullptr, *m_next = nullptr, *m_last = nullptr;
};

}  // namespace syt::ui
