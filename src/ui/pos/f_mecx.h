#pragma once
// Tt_mecx (满额促销): "满 X 元 折 Y 元" over the till's cart. 确定(F2) applies it to every line
// that reaches X and closes; 取消(Esc) closes. The till refreshes its totals afterwards.

#include "ui/kit/f_base_1.h"

class QLineEdit;
class QPushButton;

namespace syt::ui {

class Tt_mecx : public Tt_base_1 {
    Q_OBJECT
public:
    // strategy: the till's 价格策略, for the lines' item discount.
    explicit Tt_mecx(const QString& strategy, QWidget* parent = nullptr);

    // Lines the last 确定 changed.
    int changedLines() const { return m_changed; }

    void apply();  // btn1 确定(F2)

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_strategy;
    int m_changed = 0;
    QLineEdit* m_threshold = nullptr;  // cxclcdt1 满 X 元
    QLineEdit* m_off = nullptr;        // cxclcdt6 折 Y 元
    QPushButton* m_ok = nullptr;       // btn1 确定(F2)
};

}  // namespace syt::ui
