#pragma once
// 供应商采购汇总: purchases per supplier, filtered by the supplier-class tree; a double click
// lists the supplier's purchase lines.

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_company_gz : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_company_gz(QWidget* parent = nullptr);
};

}  // namespace syt::ui
