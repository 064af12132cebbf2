// A till whose network to the server drops its packets, for the tests of a server that cannot
// be reached (tests/core/data/reconnect_test.cpp, dead_link_test.cpp). It makes networks of
// its own, which no other program sees: the till's, and the server's computer's, joined by a
// virtual cable whose far end is a relay to the test server's unix socket. With the far end
// down every packet the till sends is dropped without a word, as a switched-off server or an
// unplugged cable drops it. It takes a user namespace of its own for that (root in it,
// nowhere else) unless it is root, and, naming the server by a host name, a mount namespace
// whose resolver asks a name server of its own behind the same cable
// (support/test_resolver.h).
//
// Usage: dropped_link <server's unix socket> <database> <user> [named]
// named: the till reaches the server as "shop-server.test", looked up at the far end.
// Says "ready" once its connection stands (or "unavailable: <why>" when it cannot make its
// networks, and ends), then reads commands on its standard input, one a line:
//   drop, flow  the cable's far end down or up again          "dropped", "flowing"
//               (carried out at once, also while an act or a sale runs)
//   act         one statement: "ok <ms> <goods>", "lost <ms> <what the user is told>" or "failed <ms> <text>"
//   sale        the shop's first two goods, one box each from 一号仓, sold at the till in
//               cash: "ok <ms> <document>", "lost <ms> <what the user is told>" or "failed <ms> <text>"
//   quit
// and says "lost" and "mended" when its connection says so, and "tried" each time its
// probe of a lost server ended a try and pauses.
#include "core/data/db.h"
#include "core/data/failurelog.h"
#include "core/data/serverprobe.h"
#include "core/pos/cart.h"
#include "core/pos/retail_sale.h"
#include "core/shell/session.h"
#include "core/util/numbers.h"
#include "core/util/scopedhook.h"
#include "support/tcp_relay.h"
#include "support/test_resolver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <sched.h>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

using namespace syt;

namespace {

const QString kNear = QStringLiteral("10.77.0.1");
const QString kFar = QStringLiteral("10.77.0.2");
const QString kFarMac = QStringLiteral("02:00:00:00:00:0b");
const QString kServerName = QStringLiteral("shop-server.test");

// From the main thread, the reader of commands and the probe's thread alike.
void say(const QString& line)
{
    static std::mutex m;
    const std::lock_guard lock(m);
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Runs a program of the PATH in the calling thread's network; false, with why, when it fails.
bool run(const QStringList& args, QString* why)
{
    if (QProcess::execute(args.first(), args.mid(1)) == 0)
        return true;
    *why = args.join(u' ') + QStringLiteral(" failed");
    return false;
}

// This process's own network, and mounts of its own when its resolver is to be pointed
// elsewhere (root takes them as they are; anyone else in a user namespace of its own, where
// it is root).
bool ownNetwork(bool ownMounts, QString* why)
{
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    const int mounts = ownMounts ? CLONE_NEWNS : 0;
    if (uid == 0) {
        if (unshare(CLONE_NEWNET | mounts) == 0)
            return true;
        *why = QStringLiteral("no network namespace: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET | mounts) != 0) {
        *why = QStringLiteral("no user namespace: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const auto write = [](const char* path, const QByteArray& text) {
        QFile f(QString::fromLatin1(path));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    if (!write("/proc/self/setgroups", "deny") || !write("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
        !write("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1")) {
        *why = QStringLiteral("cannot map the user into its namespace");
        return false;
    }
    return true;
}

// The resolver asks the name server at the far end, and only it, in this process's own mounts:
// made private first, so that nothing mounted here reaches the system's. The file stays open
// for the mount's life.
bool resolverAtFarEnd(QTemporaryFile& conf, QString* why)
{
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *why = QStringLiteral("no mounts of its own: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // A look-up that gets no answer gives up after two seconds, as a real one does after some.
    const QByteArray text = "nameserver " + kFar.toLatin1() + "\noptions timeout:2 attempts:1\n";
    if (!conf.open() || conf.write(text) != text.size() || !conf.flush()) {
        *why = QStringLiteral("cannot write a resolver's file");
        return false;
    }
    if (mount(QFile::encodeName(conf.fileName()).constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
        *why = QStringLiteral("cannot point the resolver elsewhere: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
}

// The commands of standard input, read on a thread of their own: the cable changes at once,
// whatever the main thread is doing; the rest runs on the main thread, in turn.
class Commands {
public:
    Commands(std::function<void(const QByteArray&)> atOnce, std::function<void(const QByteArray&)> inTurn)
        : m_thread([atOnce = std::move(atOnce), inTurn = std::move(inTurn)] {
              char line[256];
              while (std::fgets(line, sizeof line, stdin)) {
                  const QByteArray command = QByteArray(line).trimmed();
                  if (command == "drop" || command == "flow")
                      atOnce(command);
                  else if (!command.isEmpty())
                      inTurn(command);
              }
              inTurn("quit");
          })
    {
    }
    ~Commands() { m_thread.join(); }

private:
    std::thread m_thread;
};

// The till's sale: the shop's first two goods, a box each, paid in cash. Returns the document.
qint64 sell(Db& db)
{
    const QStringList goods = FirstColumn(db, QStringLiteral("select goodsid from t_goods_info order by goodsid limit 2"));
    {
        Transaction fill(db);
        for (const QString& g : goods)
            pos::AddPickedLine(db, g.toInt(), QStringLiteral("一号仓"), QStringLiteral("12.50"), QStringLiteral("1"), false);
        fill.commit();
    }
    pos::RetailSaleEntry e;
    e.remark = QStringLiteral("断线零售");
    const pos::CartTotals shown = pos::ReadCartTotals(db);
    e.shown = posting::ShownLines{shown.lines, shown.amount, shown.quantity};
    e.tender.total = Cents(shown.amount) / 100.0;
    e.tender.due = pos::AmountDue(e.tender.total, 100);
    e.tender.cash = e.tender.due;
    return pos::PostRetailSale(db, e).bseqid;
}

// The server's end of the cable: a thread in a network of its own, which runs what it is given
// there (a socket made by it, or a program it starts, is in that network).
class FarEnd {
public:
    FarEnd()
    {
        m_thread = std::thread([this] {
            std::unique_lock lock(m_mutex);
            m_ok = unshare(CLONE_NEWNET) == 0;
            m_tid = gettid();
            m_started = true;
            m_changed.notify_all();
            while (!m_stop) {
                m_changed.wait(lock, [this] { return m_stop || bool(m_job); });
                if (m_job) {
                    m_job();
                    m_job = nullptr;
                    m_changed.notify_all();
                }
            }
        });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_started; });
    }
    ~FarEnd()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    bool ok() const { return m_ok; }
    QString network() const { return QStringLiteral("/proc/%1/task/%2/ns/net").arg(getpid()).arg(m_tid); }
    // Runs job on the far end's thread and returns once it has run.
    void call(std::function<void()> job)
    {
        std::unique_lock lock(m_mutex);
        m_job = std::move(job);
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_job; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_job;
    bool m_ok = false;
    bool m_started = false;
    bool m_stop = false;
    pid_t m_tid = 0;
    std::thread m_thread;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: dropped_link <server's unix socket> <database> <user> [named]\n");
        return 2;
    }
    const bool named = argc > 4 && qstrcmp(argv[4], "named") == 0;
    QString why;
    QTemporaryFile resolverConf;
    if (!ownNetwork(named, &why) || (named && !resolverAtFarEnd(resolverConf, &why))) {
        say(QStringLiteral("unavailable: ") + why);
        return 0;
    }
    QCoreApplication app(argc, argv);
    const QString socket = QString::fromLocal8Bit(argv[1]);
    FarEnd far;
    if (!far.ok()) {
        say(QStringLiteral("unavailable: no second network namespace"));
        return 0;
    }
    // The cable: the till's end here, the far end in the far network; the far end's address
    // known for good, so that nothing here asks for it while the cable is down.
    bool made = run({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}, &why) &&
                run({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("v0"), QStringLiteral("type"),
                     QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("v1"), QStringLiteral("address"),
                     kFarMac, QStringLiteral("netns"), far.network()},
                    &why) &&
                run({QStringLiteral("ip"), QStringLiteral("addr"), QStringLiteral("add"), kNear + QStringLiteral("/30"), QStringLiteral("dev"),
                     QStringLiteral("v0")},
                    &why) &&
                run({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("v0"), QStringLiteral("up")}, &why) &&
                run({QStringLiteral("ip"), QStringLiteral("neigh"), QStringLiteral("replace"), kFar, QStringLiteral("lladdr"), kFarMac,
                     QStringLiteral("dev"), QStringLiteral("v0"), QStringLiteral("nud"), QStringLiteral("permanent")},
                    &why);
    // The far end acknowledges what it takes at once, as a server's computer under load does
    // by its answer: a statement the server works on was acknowledged before the cable goes.
    const QStringList quickAck{QStringLiteral("ip"),    QStringLiteral("route"), QStringLiteral("replace"), QStringLiteral("10.77.0.0/30"),
                               QStringLiteral("dev"),   QStringLiteral("v1"),    QStringLiteral("src"),     kFar,
                               QStringLiteral("quickack"), QStringLiteral("1")};
    std::unique_ptr<test::TcpRelay> relay;
    std::unique_ptr<test::TestResolver> resolver;
    if (made) {
        far.call([&] {
            made = run({QStringLiteral("ip"), QStringLiteral("addr"), QStringLiteral("add"), kFar + QStringLiteral("/30"), QStringLiteral("dev"),
                        QStringLiteral("v1")},
                       &why) &&
                   run({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("v1"), QStringLiteral("up")}, &why) &&
                   run(quickAck, &why);
            if (made) {
                relay = std::make_unique<test::TcpRelay>(socket, kFar);
                if (named)
                    resolver = std::make_unique<test::TestResolver>(kFar, kServerName, kFar);
            }
        });
    }
    if (!made) {
        say(QStringLiteral("unavailable: ") + why);
        return 0;
    }
    const auto cable = [&](const char* state) {
        bool done = false;
        far.call([&] {
            done = run({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("v1"), QString::fromLatin1(state)}, &why) &&
                   (qstrcmp(state, "up") != 0 || run(quickAck, &why));
        });
        return done;
    };

    int status = 0;
    {
        // Each try of the probe is told as it ends, then it pauses as it would.
        const ScopedHook pauses(&SetProbePause, ProbePause([](std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                                                              int ms, const std::function<bool()>& woken) {
                                    say(QStringLiteral("tried"));
                                    changed.wait_for(lock, std::chrono::milliseconds(ms), woken);
                                }));
        Db till(QStringLiteral("dropped-link"));
        till.setWorkstation(QStringLiteral("dropped-link"));
        Session cashier;
        cashier.userid = 1;
        cashier.name = QStringLiteral("系统管理员");
        Session::current() = cashier;
        till.setServerWatch([](bool lost) { say(lost ? QStringLiteral("lost") : QStringLiteral("mended")); });
        ServerAddress address;
        address.host = named ? kServerName : kFar;
        address.port = relay->port();
        address.database = QString::fromLocal8Bit(argv[2]);
        address.user = QString::fromLocal8Bit(argv[3]);
        try {
            till.ConnectDatabase(address.text());
        } catch (const DbError& e) {
            say(QStringLiteral("failed: ") + e.message());
            return 1;
        }
        say(QStringLiteral("ready"));

        // An action on the till, timed: what it did, or what the user is told.
        const auto timed = [&till](const std::function<qint64()>& action) {
            QElapsedTimer took;
            took.start();
            try {
                const qint64 result = action();
                say(QStringLiteral("ok %1 %2").arg(took.elapsed()).arg(result));
            } catch (const DbLost& e) {
                say(QStringLiteral("lost %1 %2").arg(took.elapsed()).arg(FailureReason(e)));
            } catch (const std::exception& e) {
                say(QStringLiteral("failed %1 %2").arg(took.elapsed()).arg(ErrorText(e).section(u'\n', 0, 0)));
            }
        };
        const Commands commands(
            [&](const QByteArray& command) {
                if (cable(command == "drop" ? "down" : "up"))
                    say(command == "drop" ? QStringLiteral("dropped") : QStringLiteral("flowing"));
                else
                    say(QStringLiteral("failed: ") + why);
            },
            [&](const QByteArray& command) {
                QMetaObject::invokeMethod(
                    &app,
                    [&, command] {
                        if (command == "act")
                            timed([&till] { return till.scalar(QStringLiteral("select count(*) from t_goods_info")).toLongLong(); });
                        else if (command == "sale")
                            timed([&till] { return sell(till); });
                        else if (command == "quit")
                            app.quit();
                    },
                    Qt::QueuedConnection);
            });
        status = app.exec();
        till.setServerWatch({});
        till.close();
    }
    relay.reset();
    return status;
}
