#pragma once
// The shop's firm name in the open windows' titles. 基础设置's save announces it, and each
// window that shows the name (the main window's caption, the till's title) reads it again at
// once, through a signal: no window polls for it, and none waits for the next start.
//
//     FollowFirmName(this, [this] { showFirm(); });   // in the window's constructor
//     AnnounceFirmNameSaved();                          // after the save

#include <QObject>

#include <functional>

namespace syt::ui {

class FirmNameNotice : public QObject {
    Q_OBJECT
public:
    // The one notice of the program, made on first use.
    static FirmNameNotice& instance();

Q_SIGNALS:
    void saved();
};

// Tells every window that follows the firm name that a new one was saved.
void AnnounceFirmNameSaved();

// Runs show each time a firm name is saved, for as long as receiver lives.
void FollowFirmName(QObject* receiver, std::function<void()> show);

}  // namespace syt::ui
