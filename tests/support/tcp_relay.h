#pragma once
// A TCP relay (on 127.0.0.1 unless told otherwise) in front of a server's unix socket, for a program whose server
// stops answering: switched silent, it cuts the connections it carries (as the keepalives of a
// workstation end them once the network is gone) and takes every new one without a word,
// neither passing its bytes on nor closing it; switched back, it passes new connections on
// again. It counts the connections it took, so that a test waits for the program's tries to
// reach the server by what they did, not by the clock.

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace syt::test {

class TcpRelay {
public:
    // Listens on a free port of address (an IPv4 address of the calling thread's network);
    // throws std::runtime_error when it cannot.
    explicit TcpRelay(const QString& unixSocket, const QString& address = QStringLiteral("127.0.0.1"));
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    int port() const { return m_port; }
    // Cuts what it carries (a reset) and from now on takes connections without answering.
    void goSilent();
    // Cuts the connections it took while silent and passes new ones on again.
    void passOn();
    // Connections taken since it started.
    int taken() const;
    // Until it has taken count; false when it takes none for the hang guard (support/waits.h).
    bool waitTaken(int count);

private:
    struct Pair {
        int client = -1;
        int server = -1;  // -1: taken while silent, not passed on
    };
    void run();
    void command(char c);
    void cut(std::vector<Pair>& which, bool held);

    QString m_target;
    int m_listen = -1;
    int m_port = 0;
    int m_control[2] = {-1, -1};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_taken = 0;
    int m_done = 0;  // commands carried out
    std::thread m_thread;
};

}  // namespace syt::test
