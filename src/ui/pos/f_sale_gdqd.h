#pragma once
// Tt_sale_gdqd (零售挂单): the held bills of the till. The list shows one row per hold; a
// click shows its lines; 取单 (a double click, Enter in the list) appends the held lines to
// the till's cart and hands the bill's member, strategy and salesperson to the till, which
// fills its boxes in onRecalled; then the screen closes, so that the till is in front again
// (F3 opens it for the next recall).

#include "core/pos/heldbills.h"
#include "ui/kit/f_base_1.h"

#include <functional>

class QPushButton;

namespace syt::ui {

class Grid;

class Tt_sale_gdqd : public Tt_base_1 {
    Q_OBJECT
public:
    using Recalled = std::function<void(const pos::RecalledBill&)>;
    explicit Tt_sale_gdqd(Recalled onRecalled, QWidget* parent = nullptr);

    Grid* list() const { return m_list; }
    Grid* lines() const { return m_lines; }

    void recall();     // RzBitBtn1 取单
    void showLines();  // the current list row's lines

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void loadList();

    Recalled m_onRecalled;
    Grid* m_list = nullptr;   // cxgrd1 held bills
    Grid* m_lines = nullptr;  // cxgrd2 the held bill's lines
};

}  // namespace syt::ui
