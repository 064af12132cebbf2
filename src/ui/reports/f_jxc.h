#pragma once
// 进销存汇总: every goods with its current stock and value and its running purchase, sales and
// stock figures, narrowed by the goods-class tree and a search key; the margin-rate buttons
// total the rows listed; a double click follows the goods in goods tracking (mode 3).

#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_jxc : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_jxc(QWidget* parent = nullptr);

    void showRetailMargin();  // btn3 零售毛利率
    void showSalesMargin();   // btn2 销售毛利率
    void gridDoubleClick() override;

private:
    void showMarginRate(bool retail);
    double footerSum(const QString& field) const;

    QPushButton* m_retailMarginButton = nullptr;  // btn3 零售毛利率
    QPushButton* m_salesMarginButton = nullptr;   // btn2 销售毛利率
};

}  // namespace syt::ui
