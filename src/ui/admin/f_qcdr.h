#pragma once
// Tt_qcdr (期初导入): goods, member and customer workbooks read into their staging lists
// (core/admin/import.h), looked over and corrected there, then transferred
// (core/admin/transfer.h). Opened by the menu (ImportMode::Menu) or by the purchase receipt
// (ImportMode::PurchaseReceipt), which after the screen closes reloads its lines and its
// settlement amount; receiptLinesAdded() says how many lines "⑤导入[采购入库]" appended.

#include "core/admin/import.h"
#include "ui/kit/f_base_1.h"

#include <QVector>
#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace syt::ui {

class Grid;

class Tt_qcdr : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_qcdr(admin::ImportMode mode = admin::ImportMode::Menu, QWidget* parent = nullptr);

    admin::ImportMode mode() const { return m_mode; }
    int receiptLinesAdded() const { return m_receiptLines; }
    Grid* grid(admin::ImportKind kind) const;

    // The buttons of the kind's tab.
    void templateClick(admin::ImportKind kind);  // ①Exce模板
    void pathClick(admin::ImportKind kind);      // ②Excel路径
    void stageClick(admin::ImportKind kind);     // ③导入草拟数据库
    void editClick();                            // 修改(F9), goods only
    void deleteClick(admin::ImportKind kind);    // 删除(F10)
    void voidClick(admin::ImportKind kind);      // 作废(F11)
    void transferGoods();                        // btn15 ④导入[商品信息]
    void transferReceiptLines();                 // btn17 ⑤导入[采购入库]
    void transferMembers();                      // btn28 ④导入[会员管理]
    void transferCustomers();                    // btn31 ④导入[客户管理]

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    struct Page {
        admin::ImportKind kind;
        QWidget* widget = nullptr;
        QLineEdit* path = nullptr;
        Grid* grid = nullptr;
        QMenu* print = nullptr;
    };
    QWidget* buildPage(Page& page, const char* const names[], std::initializer_list<std::pair<const char*, QString>> transfers);
    Page* page(admin::ImportKind kind);
    // The kind of the tab shown; none on the help tab.
    Page* currentPage();
    void reload(admin::ImportKind kind);
    // Runs a transfer under the wait window; a failure is shown ("导入[what]失败...").
    bool runTransfer(const std::function<void()>& transfer, const QString& what);
    void tabShown(int index);

    admin::ImportMode m_mode;
    int m_receiptLines = 0;
    QLabel* m_title = nullptr;
    QTabWidget* m_tabs = nullptr;
    QVector<Page> m_pages;
};

}  // namespace syt::ui
