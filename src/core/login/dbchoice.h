#pragma once
// Which database the login opens, as config.ini [DATA] keeps it: the file of DATAONE, or a
// PostgreSQL server's database (FUWUQI=1, with ZHUJI, DUANKOU, SHUJUKU and YONGHU). DATAONE
// keeps the file's path while a server is chosen, so going back to the file is one choice.
// No password is ever kept: libpq reads it from the user's password file (~/.pgpass, mode
// 0600), or the server trusts the user of this computer over its local socket (peer).

#include "core/data/db.h"

#include <QString>

namespace syt {

struct DatabaseChoice {
    bool server = false;
    QString file;           // DATAONE, or the default database when unset
    ServerAddress address;  // kept while the file is chosen too

    // What Db::ConnectDatabase takes: the file's path or the server's address.
    QString path() const;
};

// The choice of this program folder. A DATAONE written as a server address
// ("postgresql://...") counts as the server, with the default database as its file.
DatabaseChoice ChosenDatabase();
// Writes every key of the choice. Throws syt::Error when config.ini cannot be written.
void SaveDatabaseChoice(const DatabaseChoice& choice);

// Empty when the dialog's server fields make an address, else what is missing, in Chinese.
QString CheckServerFields(const ServerAddress& a);
// A database that the login's dialog may make on a server: a name of letters, digits and
// underscores that does not begin with a digit (it goes into SQL as an identifier).
bool PlainDatabaseName(const QString& name);

// The dialog's one line on passwords.
QString ServerPasswordNote();

// What a failed connection says: "连接失败", and for a server the reason naming host and port
// on the next line (the DbError that Db::ConnectDatabase threw, its first line). A password
// the server asked for and libpq did not find names the host it looked for in ~/.pgpass, and
// the spellings of the host the file holds instead (it reads the file's first four fields,
// never a password).
QString ConnectFailureText(const QString& path, const QString& error);
// The reason alone, empty when the error is not one of a server's connection (refused,
// unreachable, no such database, full) or of a statement of the login the server refused
// (stopped, read-only), or path is no server.
QString ConnectFailureReason(const QString& path, const QString& error);
// What 测试连接 finds on a server that answered: a database of ours, an empty one (as
// scripts/server.sh makes it, to be filled by 新建数据库 or a file's move), or one that holds
// something else.
enum class ServerDatabase { Shop, Empty, Other };
// Connects to the address on a connection of its own (the program's stays as it is) and says
// what its database holds. Throws DbError when the server cannot be reached or refuses the
// login (ConnectFailureText says why).
ServerDatabase ProbeServerDatabase(const ServerAddress& a);
// What 测试连接 says of what it found: "连接成功：服务器 host:port/db"; for an empty database
// that it is reachable and empty, and the two next steps (新建数据库, 把数据文件迁移到服务器…);
// for another's database that it is not the program's.
QString ServerProbeText(const ServerAddress& a, ServerDatabase found);

// What a failed CreateShopDatabase on a server says: "新建数据库失败" and the reason.
QString CreateFailureText(const ServerAddress& a, const QString& error);

}  // namespace syt
