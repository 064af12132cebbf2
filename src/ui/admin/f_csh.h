#pragma once
// Tt_csh (数据初始化): the clearing operations of core/admin/initialise.h, each asked for,
// run under the wait window and told, and the operation log on the second tab (read when
// the screen opens).

#include "core/admin/initialise.h"
#include "ui/kit/f_base_1.h"

#include <QMap>

class QDateTimeEdit;
class QPushButton;
class QTabWidget;

namespace syt::ui {

class Grid;

class Tt_csh : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_csh(QWidget* parent = nullptr);

    // The button of each operation runs this.
    void run(admin::InitOp op);
    Grid* logGrid() const { return m_grid; }

protected:
    void FormShow() override;

private:
    QWidget* systemPage();
    std::optional<admin::DateRange> rangeOf(admin::InitOp op) const;

    QTabWidget* m_pages = nullptr;
    Grid* m_grid = nullptr;
    // The date pickers of the dated operations: start and end.
    QMap<admin::InitOp, std::pair<QDateTimeEdit*, QDateTimeEdit*>> m_ranges;
};

}  // namespace syt::ui
