#pragma once
// Tt_flash: the splash window shown while the main window is built.

#include "ui/kit/f_base_1.h"

namespace syt::ui {

class Tt_flash : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_flash(QWidget* parent = nullptr);
    // Shows it and paints it at once.
    void showNow();
};

}  // namespace syt::ui
