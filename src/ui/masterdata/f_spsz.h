#pragma once
// Tt_spsz: the camera's own choosers of the goods editor: "视频格式" lists the formats of
// the camera, "视频调整" the cameras present. chosen() is the line picked (-1: none).

#include "ui/kit/f_base_1.h"

#include <QStringList>

class QListWidget;

namespace syt::ui {

class Tt_spsz : public Tt_base_1 {
    Q_OBJECT
public:
    enum Kind { Format, Source };
    Tt_spsz(Kind kind, const QStringList& items, int current, QWidget* parent = nullptr);

    int chosen() const { return m_chosen; }
    QListWidget* list() const { return m_list; }
    void choose();  // btn1 确定 (also a double click)

private:
    QListWidget* m_list = nullptr;
    int m_chosen = -1;
};

}  // namespace syt::ui
