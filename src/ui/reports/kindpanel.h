#pragma once
// The sky-blue panel of the sixteen kind boxes (pnl4) that the document line query and goods
// tracking carry between the toolbar and the period bar: the label button "单据类型:" and
// the boxes in two rows of eight, all unticked.

#include <QFrame>
#include <QVariantList>
#include <QVector>

class QCheckBox;

namespace syt::ui {

class KindPanel : public QFrame {
    Q_OBJECT
public:
    explicit KindPanel(QWidget* parent = nullptr);
    // Indexes into reports::KindBoxes() of the ticked boxes.
    QVariantList ticked() const;

private:
    QVector<QCheckBox*> m_boxes;
};

}  // namespace syt::ui
