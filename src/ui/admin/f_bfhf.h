#pragma once
// Tt_bfhf: backup, restore and compacting of the database file, and the backup folder.
// The file work is core/admin/backup.h; this screen asks, shows the wait window and says
// how it went. After a restore the program must end: the exit dialog follows and the
// main window closes.

#include "ui/kit/f_base_1.h"

class QLineEdit;
class QPushButton;

namespace syt::ui {

class Tt_bfhf : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_bfhf(QWidget* parent = nullptr);

    void rzbtbtn1Click();  // 备份
    void rzbtbtn2Click();  // 恢复
    void rzbtbtn3Click();  // 优化
    void rzbtbtn4Click();  // 备份路径
    void rzbtbtn5Click();  // 退出(Esc)

protected:
    void FormShow() override;

private:
    void cxtxtdt2PropertiesChange();
    QString databasePath() const;

    QLineEdit* m_cxtxtdt1;  // 数据库位置
    QLineEdit* m_cxtxtdt2;  // backup folder
    QLineEdit* m_cxtxtdt3;  // 程序位置
};

}  // namespace syt::ui
