#pragma once
// Tt_tcxt: the exit dialog "退出系统". "直接退出" ends at once; "备份退出" first copies the
// database into the backup folder and stays open when that fails. Esc does not close it.
// The dialog is accepted when the program may end.

#include "ui/kit/f_base_1.h"

namespace syt::ui {

class Tt_tcxt : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_tcxt(QWidget* parent = nullptr);

    void backupAndQuit();  // rzbtbtn1 备份退出
    void quitNow();        // rzbtbtn2 直接退出
};

}  // namespace syt::ui
