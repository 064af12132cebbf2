#pragma once
// Tt_price_cl: the price strategies, only ever opened as a picker. In mode 1 (the goods
// price editor) it also keeps them: 新增, 修改 (a new name for the current strategy, carried
// to its prices) and 删除 (with its prices). A pick hands the strategy back; in modes 2 to 5
// it is also remembered in config.ini for the sales screen that opened it:
//
//     if (const auto s = PickPriceStrategy(PriceStrategyPickerMode::SaleCk, this))
//         cbb2->setText(s->jgcl);

#include "core/masterdata/pricestrategy.h"
#include "ui/kit/f_base_1.h"

#include <optional>

class QLineEdit;
class QPushButton;
class QWidget;

namespace syt::ui {

class Grid;

// The strategy picked: its id and name (both empty when the list was empty).
struct PriceStrategyChoice {
    int jgclid = 0;
    QString jgcl;
};

class Tt_price_cl : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_price_cl(int mode, QWidget* parent = nullptr);
    explicit Tt_price_cl(PriceStrategyPickerMode mode, QWidget* parent = nullptr) : Tt_price_cl(int(mode), parent) {}

    int mode() const { return m_mode; }
    std::optional<PriceStrategyChoice> choice() const { return m_choice; }
    Grid* grid() const { return m_grid; }

    void pickStrategy();    // btn1 策略选择 (also a double click, Enter in the grid)
    void addStrategy();     // btn5 新增
    void modifyStrategy();  // btn6 修改
    void deleteStrategy();  // btn7 删除

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void reload(int focusId = 0);
    void showCurrent();
    bool listEmpty() const;

    int m_mode;
    std::optional<PriceStrategyChoice> m_choice;
    Grid* m_grid = nullptr;
    QWidget* m_pick = nullptr;            // the selection panel
    QWidget* m_edit = nullptr;            // the maintenance panel
    QLineEdit* m_name = nullptr;          // cbb1 name
    QLineEdit* m_remark = nullptr;        // cxtxtdt1 remark
    QLineEdit* m_id = nullptr;            // cxtxtdt2 id, hidden
    QPushButton* m_pickButton = nullptr;  // btn1 策略选择
};

// Opens the strategy list in the mode and returns the strategy picked.
std::optional<PriceStrategyChoice> PickPriceStrategy(PriceStrategyPickerMode mode, QWidget* opener);

}  // namespace syt::ui
