#pragma once
// The tips of the main window's help panel: one box per module screen, shown while the
// screen is open. A screen finds its box by its class ("Tt_buy_rk"; a screen whose box
// depends on its open mode adds it: "Tt_goods_wh:5"), and screens that name their box
// themselves do so by its caption or object name.

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace syt {

struct HelpBoxText {
    QString box;          // object name of the group box ("RzGroupBox2")
    QString caption;      // "采购入库"
    QStringList screens;  // the screens that show it
    QStringList tips;     // the label's lines
};

QVector<HelpBoxText> HelpBoxes();

// The box of a screen key, else the box of that object name, else the first box with that
// caption; none when there is no such box.
std::optional<HelpBoxText> FindHelpBox(const QString& key);

}  // namespace syt
