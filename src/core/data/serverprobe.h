#pragma once
// Whether a lost database server answers again, found out beside the connection's thread. A
// network that drops its packets answers a connection's first packet with nothing, for as
// long as the try waits, and a name server behind the same cut answers a look-up of the
// server's name with nothing for longer still: waited for on the program's thread, every try
// would freeze the window. A thread of the probe looks the name up and tries one connection
// after another, each without blocking and given up after a while, until one is let in or the
// probe ends; the connection reads what it found at its next statement, and a readable wake
// file descriptor tells it at once that the server let a try in. The address the try got in
// at goes with the finding, so that the connection made after it looks nothing up.
//
// A try the server refuses for a reason of its own waits for the next longer: a minute after a
// refused login (a server that locks an account out after failed logins would lock the shop
// out), some seconds after a database gone or a server full.

#include "core/data/db.h"

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace syt {

// How the probe pauses between its tries: waits on changed, under lock, for ms or until
// woken() holds. The default waits on the steady clock; a test steps the pauses by a clock of
// its own (the pause after a refused login is a minute), and is told of each pause so.
using ProbePause = std::function<void(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, int ms,
                                      const std::function<bool()>& woken)>;
// Replaces it for every probe (an empty one is the default) and returns the one it replaces.
ProbePause SetProbePause(ProbePause pause);

class ServerProbe {
public:
    // How the last try ended: a session was let in; the server or the network said no at once
    // (refused, no such socket, a server starting up, a login or database refused); nothing
    // came back before the try gave up, the name's look-up included. None before the first try
    // ends.
    enum class Reach { None, Answered, Refused, Silent };
    struct Finding {
        Reach reach = Reach::None;
        LinkCause cause = LinkCause::Unknown;
        QString why;          // what the last try that failed was told, the server's words included, for the error log
        QByteArray hostaddr;  // Answered over TCP: the address it got in at (libpq's hostaddr)
    };
    struct Timing {
        int tryMs = 0;               // a try waits this long for an answer once the name is looked up
        int pauseMs = 0;             // the pause after a try that failed
        int refusedPauseMs = 0;      // after a database gone or a server full
        int loginRefusedPauseMs = 0; // after a refused password or login
        int lookupGraceMs = 0;       // nextFinding waits this long for a name's look-up
    };
    // params: libpq's connection keywords and values. Tries at once; writes a byte to wakeFd
    // (when >= 0) once a try is let in, and tries no more. known: what is known before the
    // first try ends (a statement that waited longer than a try for its answer found the
    // server silent).
    ServerProbe(std::vector<std::pair<QByteArray, QByteArray>> params, const Timing& timing, int wakeFd, const Finding& known);
    // Ends the try under way at once. A name still being looked up cannot be cut short: its
    // thread is left to end by itself, and writes nothing any more.
    ~ServerProbe();
    ServerProbe(const ServerProbe&) = delete;
    ServerProbe& operator=(const ServerProbe&) = delete;

    Finding finding() const;
    // The finding of the try under way once it has ended, or of a try started now when none is,
    // waiting at most waitMs; a try whose name's look-up takes longer than the grace is not
    // waited for (its name server does not answer).
    Finding nextFinding(int waitMs);

private:
    struct State;
    static void run(const std::shared_ptr<State>& s);
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace syt
