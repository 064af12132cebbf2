#include "core/data/serverprobe.h"

#include "core/data/failurekind.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace syt {

namespace {

using Clock = std::chrono::steady_clock;

std::mutex& pauseMutex()
{
    static std::mutex m;
    return m;
}

ProbePause& pauseHook()
{
    static ProbePause hook;
    return hook;
}

ProbePause currentPause()
{
    const std::lock_guard lock(pauseMutex());
    return pauseHook();
}

bool numericAddress(const QByteArray& host)
{
    unsigned char bytes[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.constData(), bytes) == 1 || inet_pton(AF_INET6, host.constData(), bytes) == 1;
}

// The addresses of a name, in the order the system gives them, each once.
QList<QByteArray> addressesOf(const addrinfo* list)
{
    QList<QByteArray> out;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        char text[NI_MAXHOST];
        if (getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
            continue;
        const QByteArray address(text);
        if (!out.contains(address))
            out << address;
    }
    return out;
}

}  // namespace

ProbePause SetProbePause(ProbePause pause)
{
    const std::lock_guard lock(pauseMutex());
    return std::exchange(pauseHook(), std::move(pause));
}

// What the probe and its thread share: the thread may outlive the probe while it looks a name
// up, which nothing can cut short.
struct ServerProbe::State {
    std::vector<std::pair<QByteArray, QByteArray>> params;
    Timing timing;
    int wakeFd = -1;
    int stop[2] = {-1, -1};  // a pipe: readable once the probe ends
    std::mutex mutex;
    std::condition_variable changed;
    Finding finding;
    int tries = 0;  // tries ended
    bool trying = false;
    bool again = false;  // a try asked for now
    bool ended = false;  // the thread has ended (let in, or stopped)
    bool stopping = false;
    bool lookingUp = false;
    Clock::time_point lookupSince;

    ~State()
    {
        for (const int fd : stop)
            if (fd >= 0)
                ::close(fd);
    }

    int pauseAfter(LinkCause cause) const
    {
        switch (cause) {
        case LinkCause::Password:
        case LinkCause::LoginRefused:
            return timing.loginRefusedPauseMs;
        case LinkCause::NoDatabase:
        case LinkCause::ServerFull:
            return timing.refusedPauseMs;
        default:
            return timing.pauseMs;
        }
    }

    // The server's name looked up here, where the end of the probe does not wait for it: its
    // addresses go to libpq as hostaddr, so that libpq looks nothing up. False, with the
    // finding, when the look-up failed or the probe ended meanwhile.
    bool lookUp(std::vector<std::pair<QByteArray, QByteArray>>& keys, Finding& f)
    {
        QByteArray host, port;
        for (const auto& [key, value] : keys) {
            if (key == "host")
                host = value;
            else if (key == "port")
                port = value;
        }
        if (host.isEmpty() || host.startsWith('/') || numericAddress(host))
            return true;
        {
            const std::lock_guard lock(mutex);
            if (stopping)
                return false;
            lookingUp = true;
            lookupSince = Clock::now();
        }
        changed.notify_all();
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int rc = getaddrinfo(host.constData(), port.isEmpty() ? nullptr : port.constData(), &hints, &found);
        const QList<QByteArray> addresses = rc == 0 ? addressesOf(found) : QList<QByteArray>();
        if (found)
            freeaddrinfo(found);
        {
            const std::lock_guard lock(mutex);
            lookingUp = false;
        }
        changed.notify_all();
        if (addresses.isEmpty()) {
            f.why = QStringLiteral("could not look up the host name \"%1\": %2")
                        .arg(QString::fromUtf8(host), QString::fromLocal8Bit(gai_strerror(rc == 0 ? EAI_NONAME : rc)));
            // A name server that does not answer is as silent as the server behind it.
            f.reach = rc == EAI_AGAIN ? Reach::Silent : Reach::Refused;
            f.cause = rc == EAI_AGAIN ? LinkCause::NoAnswer : LinkCause::Unknown;
            return false;
        }
        QList<QByteArray> hosts;
        for (qsizetype i = 0; i < addresses.size(); ++i)
            hosts << host;
        for (auto& [key, value] : keys)
            if (key == "host")
                value = hosts.join(',');
        keys.emplace_back("hostaddr", addresses.join(','));
        return true;
    }

    Finding tryOnce()
    {
        Finding f;
        auto params = this->params;
        if (!lookUp(params, f))
            return f;
        std::vector<const char*> keys, values;
        for (const auto& [key, value] : params) {
            keys.push_back(key.constData());
            values.push_back(value.constData());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        PGconn* c = PQconnectStartParams(keys.data(), values.data(), 0);
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timing.tryMs);
        if (!c) {
            f.reach = Reach::Refused;
            f.why = QStringLiteral("out of memory");
            return f;
        }
        // The server's refusal with its SQLSTATE, whatever language the server speaks.
        PQsetErrorVerbosity(c, PQERRORS_VERBOSE);
        // Just started counts as wanting to write (libpq's rule).
        PostgresPollingStatusType state = PQstatus(c) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
        f.reach = Reach::Silent;
        f.cause = LinkCause::NoAnswer;
        for (;;) {
            if (state == PGRES_POLLING_OK) {
                f = Finding{Reach::Answered, LinkCause::Unknown, QString(), QByteArray(PQhostaddr(c))};
                break;
            }
            if (state == PGRES_POLLING_FAILED || PQsocket(c) < 0) {
                f.why = QString::fromUtf8(PQerrorMessage(c)).trimmed();
                f.cause = LinkCauseOf(f.why);
                f.reach = f.cause == LinkCause::NoAnswer ? Reach::Silent : Reach::Refused;
                break;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                f.why = QStringLiteral("no answer within %1 ms").arg(timing.tryMs);
                break;
            }
            pollfd fds[2] = {{PQsocket(c), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0}, {stop[0], POLLIN, 0}};
            const int n = ::poll(fds, 2, int(left));
            if (n < 0 && errno != EINTR) {
                f.why = QStringLiteral("poll failed");
                break;
            }
            if (fds[1].revents != 0)
                break;  // the probe ends; what this try found no longer matters
            if (n > 0)
                state = PQconnectPoll(c);
        }
        PQfinish(c);
        return f;
    }
};

ServerProbe::ServerProbe(std::vector<std::pair<QByteArray, QByteArray>> params, const Timing& timing, int wakeFd,
                         const Finding& known)
    : m_state(std::make_shared<State>())
{
    m_state->params = std::move(params);
    m_state->timing = timing;
    m_state->wakeFd = wakeFd;
    m_state->finding = known;
    if (::pipe2(m_state->stop, O_CLOEXEC | O_NONBLOCK) != 0)
        m_state->stop[0] = m_state->stop[1] = -1;
    m_thread = std::thread([s = m_state] { run(s); });
}

ServerProbe::~ServerProbe()
{
    bool lookingUp = false;
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        lookingUp = m_state->lookingUp;
    }
    m_state->changed.notify_all();
    if (m_state->stop[1] >= 0) {
        const char byte = 's';
        [[maybe_unused]] const ssize_t n = ::write(m_state->stop[1], &byte, 1);
    }
    // A look-up may take as long as the name server's time-outs: it ends by itself, the
    // state it shares kept for it.
    if (lookingUp)
        m_thread.detach();
    else
        m_thread.join();
}

ServerProbe::Finding ServerProbe::finding() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->finding;
}

ServerProbe::Finding ServerProbe::nextFinding(int waitMs)
{
    State& s = *m_state;
    std::unique_lock lock(s.mutex);
    const int seen = s.tries;
    if (!s.trying && !s.ended) {
        s.again = true;
        s.changed.notify_all();
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    while (s.tries == seen && !s.ended) {
        Clock::time_point until = deadline;
        if (s.lookingUp) {
            const Clock::time_point graceEnd = s.lookupSince + std::chrono::milliseconds(s.timing.lookupGraceMs);
            if (Clock::now() >= graceEnd)
                break;
            until = std::min(until, graceEnd);
        }
        if (s.changed.wait_until(lock, until) == std::cv_status::timeout && Clock::now() >= deadline)
            break;
    }
    return s.finding;
}

void ServerProbe::run(const std::shared_ptr<State>& s)
{
    std::unique_lock lock(s->mutex);
    while (!s->stopping) {
        s->trying = true;
        s->again = false;
        lock.unlock();
        const Finding found = s->tryOnce();
        lock.lock();
        s->trying = false;
        if (s->stopping)
            break;
        s->finding = found;
        ++s->tries;
        if (found.reach == Reach::Answered) {
            // Under the lock: once the probe has ended nothing is written to the connection's pipe.
            if (s->wakeFd >= 0) {
                const char byte = 'a';
                [[maybe_unused]] const ssize_t n = ::write(s->wakeFd, &byte, 1);
            }
            break;
        }
        s->changed.notify_all();
        const auto woken = [&s] { return s->stopping || s->again; };
        const int ms = s->pauseAfter(found.cause);
        if (const ProbePause pause = currentPause())
            pause(lock, s->changed, ms, woken);
        else
            s->changed.wait_for(lock, std::chrono::milliseconds(ms), woken);
    }
    s->ended = true;
    s->changed.notify_all();
}

}  // namespace syt
