#pragma once
// Tt_gyxt: the about box.

#include "ui/kit/f_base_1.h"

namespace syt::ui {

class Tt_gyxt : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_gyxt(QWidget* parent = nullptr);
    static QString caption();  // "关于《石韵通》 Ver 1.7.0"

protected:
    void FormShow() override;
};

}  // namespace syt::ui
