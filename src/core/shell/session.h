#pragma once
// The logged-in operator. Right checks and stored user ids read it, never a label.

#include <QString>

namespace syt {

struct Session {
    int userid = 0;  // 0: nobody has logged in
    QString name;
    QString userbh;
    QString dbPath;

    bool loggedIn() const { return userid > 0; }
    // The built-in administrator account.
    bool isAdministrator() const { return loggedIn() && name == administratorName(); }
    static QString administratorName() { return QStringLiteral("系统管理员"); }

    static Session& current();
};

}  // namespace syt
