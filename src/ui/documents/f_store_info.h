#pragma once
// 单据目录 (Tt_store_info): the posted documents in a report window (DocumentRegisterDef),
// narrowed by the sixteen kind boxes; double click opens the document's lines (Tt_bill_detail,
// by class name once registered), 票据补打 reprints the focused document, and in open modes 11
// and 12 the order take-over copies the focused order into the receipt's or delivery's lines.
//
// Callers open it by class name: mode and key in ScreenArgs (the document number in modes 4-9,
// the handover's fsrq in mode 10, the partner box in modes 11 and 12).

#include "ui/kit/reportwindow.h"

#include <QVector>

class QCheckBox;

namespace syt::ui {

class Tt_store_info : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_store_info(const reports::ReportOpen& open, QWidget* parent = nullptr);

    void reprint();   // btn2 票据补打
    void takeOver();  // btn3 订单入库 / 订单出库
    void gridDoubleClick() override;

protected:
    void FormShow() override;
    void extendRequest(reports::ReportRequest& r) const override;

private:
    QVector<QCheckBox*> m_kindBoxes;
    QPushButton* m_reprint = nullptr;   // btn2 票据补打
    QPushButton* m_takeOver = nullptr;  // btn3 订单入库 / 订单出库
};

}  // namespace syt::ui
