// A till whose network to the server drops its packets, for the tests of a server that cannot
// be reached (tests/core/data/dropped_link_test.cpp). It makes networks of its own, which no
// other program sees: the till's, and the server's computer's, joined by a virtual cable whose
// far end is a relay to the test server's unix socket. With the far end down every packet the
// till sends is dropped without a word, as a switched-off server or an unplugged cable drops
// it. Not root, it takes a user namespace of its own for that (root in it, nowhere else).
//
// Usage: dropped_link <server's unix socket> <database> <user>
// Says "ready" once its connection stands (or "unavailable: <why>" when it cannot make its
// networks, and ends), then reads commands on its standard input, one a line:
//   drop, flow  the cable's far end down or up again          "dropped", "flowing"
//   act         one statement: "ok <ms>", "lost <ms> <what the user is told>" or "failed <ms> <text>"
//   quit
// and says "lost" and "mended" when its connection says so.
#include "core/data/db.h"
#include "core/data/failurelog.h"
#include "support/tcp_relay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <sched.h>
#include <thread>
#include <unistd.h>

using namespace syt;

namespace {

const QString kNear = QStringLiteral("10.77.0.1");
const QString kFar = QStringLiteral("10.77.0.2");
const QString kFarMac = QStringLiteral("02:00:00:00:00:0b");

void say(const QString& line)
{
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

// This process's own network (and, not being root, its own user namespace to make one in).
bool ownNetwork(QString* why)
{
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNET) == 0)
            return true;
        *why = QStringLiteral("no network namespace: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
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
        std::fprintf(stderr, "usage: dropped_link <server's unix socket> <database> <user>\n");
        return 2;
    }
    QString why;
    if (!ownNetwork(&why)) {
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
    std::unique_ptr<test::TcpRelay> relay;
    if (made) {
        far.call([&] {
            made = run({QStringLiteral("ip"), QStringLiteral("addr"), QStringLiteral("add"), kFar + QStringLiteral("/30"), QStringLiteral("dev"),
                        QStringLiteral("v1")},
                       &why) &&
                   run({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("v1"), QStringLiteral("up")}, &why);
            if (made)
                relay = std::make_unique<test::TcpRelay>(socket, kFar);
        });
    }
    if (!made) {
        say(QStringLiteral("unavailable: ") + why);
        return 0;
    }
    const auto cable = [&](const char* state) {
        bool done = false;
        far.call([&] {
            done = run({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("v1"), QString::fromLatin1(state)}, &why);
        });
        return done;
    };

    int status = 0;
    {
        Db till(QStringLiteral("dropped-link"));
        till.setServerWatch([](bool lost) { say(lost ? QStringLiteral("lost") : QStringLiteral("mended")); });
        ServerAddress address;
        address.host = kFar;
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

        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QByteArray pending;
        QObject::connect(&input, &QSocketNotifier::activated, [&] {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                app.quit();
                return;
            }
            pending.append(buffer, n);
            for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                const QByteArray command = pending.left(end).trimmed();
                pending.remove(0, end + 1);
                if (command == "drop" || command == "flow") {
                    if (cable(command == "drop" ? "down" : "up"))
                        say(command == "drop" ? QStringLiteral("dropped") : QStringLiteral("flowing"));
                    else
                        say(QStringLiteral("failed: ") + why);
                } else if (command == "act") {
                    QElapsedTimer took;
                    took.start();
                    try {
                        const int goods = till.scalar(QStringLiteral("select count(*) from t_goods_info")).toInt();
                        say(QStringLiteral("ok %1 %2").arg(took.elapsed()).arg(goods));
                    } catch (const DbLost& e) {
                        say(QStringLiteral("lost %1 %2").arg(took.elapsed()).arg(FailureReason(e)));
                    } catch (const std::exception& e) {
                        say(QStringLiteral("failed %1 %2").arg(took.elapsed()).arg(QString::fromLocal8Bit(e.what())));
                    }
                } else if (command == "quit") {
                    app.quit();
                }
            }
        });
        status = app.exec();
        till.setServerWatch({});
        till.close();
    }
    relay.reset();
    return status;
}
