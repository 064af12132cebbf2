#pragma once
// The tips of the main window's help panel: one box per module screen, shown while the
// screen is open. This table is their one source: a screen finds its box by its key, the
// class ("Tt_buy_rk"; a screen whose box depends on its open mode adds it: "Tt_goods_wh:5").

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

// The box of a screen key; none when the screen has none.
std::optional<HelpBoxText> FindHelpBox(const QString& screenKey);

}  // namespace syt
