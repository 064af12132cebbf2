// Another program that has a shop open: connects the program's own connection to the
// database (as the program does at login) and holds it until its standard input closes or
// it is killed. Prints "open" once connected.
#include "core/data/db.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

using namespace syt;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: shop_holder <database>\n");
        return 2;
    }
    try {
        Db::main().ConnectDatabase(QString::fromLocal8Bit(argv[1]));
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    char buf[256];
    while (::read(STDIN_FILENO, buf, sizeof buf) > 0) {
    }
    Db::main().close();
    return 0;
}
