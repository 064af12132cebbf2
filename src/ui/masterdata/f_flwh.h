#pragma once
// Tt_flwh: the category editor. Keeps one of the seven code tables (chosen by the open
// mode) and, in every mode but 2 (仓库维护 from the menu), is the picker of a value of it:
//
//     Tt_flwh f(CategoryEditorMode::EmployeeDepartment, this);
//     OpenModal(f);
//     if (f.chosen()) cbb2->setText(*f.chosen());
//
// 选择, a double click and Enter in the tree close the picker; chosen() is empty when no
// node was selected. Any node may be chosen, "全部" and inner nodes too, but where a
// warehouse is picked: a group of warehouses is refused ("请选择具体的仓库", the picker stays
// open) except as a transfer's 调出仓库. A warehouse picker opens with the focus in the tree
// on the warehouse it chose last (LastPickedWarehouse), else on the first one. 仓库维护 says
// in red above the tree which groups still hold stock and how it leaves them
// (GroupStockNotices, lblGroupStock), read again after each change of the tree.

#include "core/masterdata/codetree.h"
#include "ui/kit/f_base_1.h"

#include <optional>

class QLabel;
class QPushButton;

namespace syt::ui {

class CodeTreeEditor;

class Tt_flwh : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_flwh(int mode, QWidget* parent = nullptr);
    explicit Tt_flwh(CategoryEditorMode mode, QWidget* parent = nullptr) : Tt_flwh(int(mode), parent) {}

    int mode() const { return m_mode; }
    // The trimmed name of the chosen node; none when nothing was chosen.
    std::optional<QString> chosen() const { return m_chosen; }
    CodeTreeEditor* editor() const { return m_editor; }

    void choose();  // btn5 选择 (also a double click and Enter in the tree)

protected:
    void FormShow() override;

private:
    void startOnWarehouse();
    void showGroupStock();

    int m_mode;
    std::optional<CodeTable> m_table;
    std::optional<QString> m_chosen;
    CodeTreeEditor* m_editor = nullptr;
    QLabel* m_shown = nullptr;        // lbl1 the node shown
    QLabel* m_groupStock = nullptr;   // lblGroupStock stock left in groups (仓库维护)
    QPushButton* m_choose = nullptr;  // btn5 选择
    QPushButton* m_quit = nullptr;    // btn4 退出(Esc)
};

// Opens the category editor as a picker and returns the chosen name.
std::optional<QString> PickCategory(CategoryEditorMode mode, QWidget* opener);

}  // namespace syt::ui
