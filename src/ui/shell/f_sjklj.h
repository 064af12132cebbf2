#pragma once
// Tt_sjklj: the login's choice of database, opened by its 数据库 button: the file (as before,
// through the file dialog) or a PostgreSQL server's database (host or socket folder, port,
// database name, user; never a password). It can try the server's connection, make a new
// shop database there, and move a shop file into an empty one (core/admin/servermove.h), the
// wait window naming each table as it goes. OK hands the choice back; the login keeps it in
// config.ini.
//
// A file that was moved (core/data/movedmark.h) says so under its path. Choosing it with OK
// asks first: yes goes back to the file on purpose and drops its mark; no chooses the server
// it went to instead (its fields filled in).

#include "core/data/movedmark.h"
#include "core/login/dbchoice.h"
#include "ui/kit/f_base_1.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

namespace syt::ui {

class Tt_sjklj : public Tt_base_1 {
    Q_OBJECT
public:
    explicit Tt_sjklj(const DatabaseChoice& current, QWidget* parent = nullptr);

    // The choice as the boxes hold it (valid after OK).
    DatabaseChoice choice() const;

    void btnFileClick();    // 浏览...
    // 测试连接: true when the server answered as a database of ours; of an empty one it says
    // the next steps.
    bool btnTestClick();
    bool btnCreateClick();  // 新建数据库: true when it was made
    bool btnMoveClick();    // 把数据文件迁移到服务器…: true when the file moved and checked out
    void btnOkClick();      // 确定

protected:
    void FormShow() override;

private:
    // The mark of the file box's file, shown under it.
    void showFileMark();
    // The server radio with a's fields.
    void chooseServer(const ServerAddress& a);
    // OK on the file: true when it is unmarked, or was unmarked now on purpose.
    bool confirmFileNotMoved();
    ServerAddress address() const;
    // The server's fields as an address, or false after saying what is missing.
    bool checkedAddress(ServerAddress* a);
    void followChoice();

    QRadioButton* m_rbFile = nullptr;
    QRadioButton* m_rbServer = nullptr;
    QGroupBox* m_fileBox = nullptr;
    QGroupBox* m_serverBox = nullptr;
    QLineEdit* m_txtFile = nullptr;
    QLineEdit* m_txtHost = nullptr;
    QLineEdit* m_txtPort = nullptr;
    QLineEdit* m_txtDatabase = nullptr;
    QLineEdit* m_txtUser = nullptr;
    QLabel* m_lblMoved = nullptr;
    std::optional<MovedMark> m_fileMark;
    DatabaseChoice m_current;
};

}  // namespace syt::ui
