#pragma once
// Tt_user_qx: the rights editor. Users on the left (keyed by userid), the fixed rights tree
// with tri-state check boxes on the right; 保存 replaces the shown user's rights in one
// transaction.

#include "ui/kit/f_base_1.h"

#include <QVector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace syt::ui {

class Tt_user_qx : public Tt_base_1 {
    Q_OBJECT
public:
    // Builds the users tree and shows the rights of the last user. Throws DbError.
    explicit Tt_user_qx(QWidget* parent = nullptr);
    ~Tt_user_qx() override;

    int shownUserId() const { return ShownUserId; }
    bool rightsChanged() const { return RightsChanged; }
    // Names of the nodes a save would write, in tree order.
    QStringList checkedNames() const;

    // 保存: true when the rights were stored ("保存成功！" shown).
    bool Save();
    // A click in the users tree: runs for the node selected at that moment.
    void PoliceTreeClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void LoadUserRights(int userid);

    QLabel* m_shownUser = nullptr;      // lbl1 the user whose rights show
    QTreeWidget* m_police = nullptr;    // PoliceTree
    QTreeWidget* m_purview = nullptr;   // PurviewTree
    QPushButton* m_save = nullptr;      // btn1 保存
    QPushButton* m_exit = nullptr;      // btn2 退出(Esc)
    QVector<QTreeWidgetItem*> m_nodes;  // rights tree in tree order
    int ShownUserId = 0;
    bool RightsChanged = false;
};

}  // namespace syt::ui
