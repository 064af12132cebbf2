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

    void backup();            // rzbtbtn1 备份
    void restore();           // rzbtbtn2 恢复
    void compact();           // rzbtbtn3 优化
    void pickBackupFolder();  // rzbtbtn4 备份路径

protected:
    void FormShow() override;

private:
    void backupFolderChanged();  // cxtxtdt2 edited
    QString databasePath() const;

    QLineEdit* m_database;       // cxtxtdt1 数据库位置
    QLineEdit* m_backupFolder;   // cxtxtdt2 backup folder
    QLineEdit* m_programFolder;  // cxtxtdt3 程序位置
};

}  // namespace syt::ui
