#pragma once
// Small helpers the screens share while building their controls.

#include <QColor>
#include <QLatin1String>

namespace syt::ui {

// Gives a new control its control name (tests find controls by it) and returns it.
template <class T>
T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Background of the edit panels of the base forms and the tree editor.
inline const QColor kSkyBlue{0xA6, 0xCA, 0xF0};

}  // namespace syt::ui
