#include "ui/finance/f_company_js.h"

#include <QComboBox>
#include <QFrame>

namespace syt::ui {

Tt_company_js::Tt_company_js(QWidget* parent) : ReportWindow(reports::CompanyJsDef(), {}, parent)
{
    // Partner records have no date: no period bar.
    m_periodBar->hide();
}

void Tt_company_js::FormShow()
{
    ReportWindow::FormShow();
    // The remembered key is written but not restored: the list starts by the search code.
    const QSignalBlocker block(m_searchKey);
    m_searchKey->setCurrentIndex(0);
}

}  // namespace syt::ui
