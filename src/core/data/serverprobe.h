#pragma once
// Whether a lost database server answers again, found out beside the connection's thread. A
// network that drops its packets answers a connection's first packet with nothing, for as
// long as the try waits: waited for on the program's thread, every try would freeze the
// window. A thread of the probe tries one connection after another, each without blocking and
// given up after a while, until one is let in or the probe ends; the connection reads what it
// found at its next statement, and a readable wake file descriptor tells it at once that the
// server let a try in.

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace syt {

class ServerProbe {
public:
    // How the last try ended: a session was let in; the server or the network said no at once
    // (refused, no such socket, a server starting up, a login refused); nothing came back
    // before the try gave up. None before the first try ends.
    enum class Reach { None, Answered, Refused, Silent };
    struct Finding {
        Reach reach = Reach::None;
        QString why;  // what the last try that failed was told, for the error log
    };
    // params: libpq's connection keywords and values. Tries at once, each try for at most
    // tryMs, the next pauseMs after the last ended; writes a byte to wakeFd (when >= 0) once a
    // try is let in, and tries no more. known: what is known before the first try ends (a
    // statement that waited longer than a try for its answer found the server silent).
    ServerProbe(std::vector<std::pair<QByteArray, QByteArray>> params, int tryMs, int pauseMs, int wakeFd,
                const Finding& known);
    // Ends the try under way at once (a name still being looked up ends first) and the thread.
    ~ServerProbe();
    ServerProbe(const ServerProbe&) = delete;
    ServerProbe& operator=(const ServerProbe&) = delete;

    Finding finding() const;
    // The finding of the try under way once it has ended, or of a try started now when none is,
    // waiting at most waitMs.
    Finding nextFinding(int waitMs);

private:
    void run();
    Reach tryOnce(QString* why);

    std::vector<std::pair<QByteArray, QByteArray>> m_params;
    int m_tryMs;
    int m_pauseMs;
    int m_wakeFd;
    int m_stop[2] = {-1, -1};  // a pipe: readable once the probe ends
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Finding m_finding;
    int m_tries = 0;       // tries ended
    bool m_trying = false;
    bool m_again = false;  // a try asked for now
    bool m_ended = false;  // the thread has ended (let in, or stopped)
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace syt
