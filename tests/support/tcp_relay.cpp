/*
 * Relays TCP connections from an IPv4 listener to a unix socket, on one thread of its own that
 * alone owns every connection pair. The test's thread only writes one-letter commands into a pipe:
 * 's' goes silent, 'p' passes on and 'q' quits. It then sleeps on m_changed until m_done shows the
 * command was carried out. Accepted connections are counted under the same mutex and signalled on
 * the same condition variable, so taken and waitTaken see each accept as it happens.
 */
#include "support/tcp_relay.h"

#include "support/waits.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace syt::test {

namespace {

// Closes a connection with a reset, as a network that went away leaves it.
void reset(int fd)
{
    if (fd < 0)
        return;
    // Linger on with zero seconds makes close send a reset instead of a normal close, so the peer
    // reads "connection reset" rather than end of file.
    const linger now{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(fd);
}

// Loops over short writes and retries EINTR. It returns false on any other error, or on a write of
// zero bytes.
bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

TcpRelay::TcpRelay(const QString& unixSocket, const QString& address) : m_target(unixSocket)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // sin_port stays zero, so bind takes a free port, which getsockname then reads back into addr.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    socklen_t len = sizeof addr;
    if (m_listen < 0 || ::inet_pton(AF_INET, address.toLatin1().constData(), &addr.sin_addr) != 1 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 64) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::pipe2(m_control, O_CLOEXEC) != 0) {
        if (m_listen >= 0)
            ::close(m_listen);
        throw std::runtime_error("the relay cannot listen on " + address.toStdString());
    }
    m_port = ntohs(addr.sin_port);
    // The thread starts last, once every descriptor it polls exists.
    m_thread = std::thread([this] { run(); });
}

// The 'q' command has run reset every pair and return. Join comes before the close, because run
// polls these descriptors until then.
TcpRelay::~TcpRelay()
{
    command('q');
    m_thread.join();
    for (const int fd : {m_listen, m_control[0], m_control[1]})
        ::close(fd);
}

void TcpRelay::goSilent()
{
    command('s');
}

void TcpRelay::passOn()
{
    command('p');
}

int TcpRelay::taken() const
{
    const std::lock_guard lock(m_mutex);
    return m_taken;
}

bool TcpRelay::waitTaken(int count)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(kHangGuardMs), [&] { return m_taken >= count; });
}

void TcpRelay::command(char c)
{
    std::unique_lock lock(m_mutex);
    // m_done is read before the write. A command finished between the write and the wait still
    // counts: with m_done at 2, 's' is written, the relay makes it 3, and 3 > 2 ends the wait.
    const int done = m_done;
    lock.unlock();
    if (!writeAll(m_control[1], &c, 1))
        throw std::runtime_error("the relay does not listen to its commands");
    lock.lock();
    // Carried out before it returns: a test goes on from what the relay did.
    m_changed.wait(lock, [&] { return m_done > done; });
}

// With held true, it removes the pairs taken while silent (server -1). With held false, it removes
// the passed-on pairs. Each client gets a reset.
void TcpRelay::cut(std::vector<Pair>& which, bool held)
{
    for (auto it = which.begin(); it != which.end();) {
        if ((it->server < 0) == held) {
            reset(it->client);
            if (it->server >= 0)
                ::close(it->server);
            it = which.erase(it);
        } else {
            ++it;
        }
    }
}

void TcpRelay::run()
{
    std::vector<Pair> pairs;
    bool silent = false;
    // One 64 KiB buffer serves every read of every pair.
    char buffer[65536];
    for (;;) {
        // The list is rebuilt each round. Slot 0 is the pipe and slot 1 the listener, then client
        // and server alternate for each passed-on pair; the relay loop below depends on these
        // places.
        std::vector<pollfd> fds{{m_control[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        // A connection taken while silent is never read: nothing of it goes anywhere.
        for (const Pair& p : pairs)
            if (p.server >= 0) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
        // There is no time-out: the thread wakes only on an event. EINTR polls again, and any
        // other error ends the thread.
        if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // A command ends the round with continue. cut has just closed descriptors that the later
        // slots of fds still name.
        if (fds[0].revents != 0) {
            char c = 0;
            // A pipe that cannot be read counts as 'q'. m_done still goes up, so the destructor's
            // command returns.
            if (::read(m_control[0], &c, 1) != 1 || c == 'q') {
                cut(pairs, false);
                cut(pairs, true);
                const std::lock_guard lock(m_mutex);
                ++m_done;
                m_changed.notify_all();
                break;
            }
            // Any letter but 's' means passing on.
            silent = c == 's';
            // Silent: the carried ones go; passing on again: the ones held go.
            cut(pairs, !silent);
            const std::lock_guard lock(m_mutex);
            ++m_done;
            m_changed.notify_all();
            continue;
        }
        if (fds[1].revents != 0) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                int server = -1;
                // While silent, no server connection is made. The pair's server stays -1, so the
                // client is never polled and sees nothing.
                if (!silent) {
                    server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_un to{};
                    to.sun_family = AF_UNIX;
                    const QByteArray path = m_target.toLocal8Bit();
                    // qstrncpy cuts the path to sun_path's size and always ends it with a null.
                    qstrncpy(to.sun_path, path.constData(), sizeof to.sun_path);
                    if (server >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
                        ::close(server);
                        server = -1;
                    }
                }
                // A failed connect to the unix socket resets the client at once. Refused
                // connections are counted in m_taken all the same.
                if (silent || server >= 0)
                    pairs.push_back({client, server});
                else
                    reset(client);
                const std::lock_guard lock(m_mutex);
                ++m_taken;
                m_changed.notify_all();
            }
        }
        // Passes on what either side sent; a side that closed closes the other.
        for (size_t i = 2; i + 1 < fds.size(); i += 2) {
            const int from[2] = {fds[i].fd, fds[i + 1].fd};
            const bool ready[2] = {fds[i].revents != 0, fds[i + 1].revents != 0};
            for (int side = 0; side < 2; ++side) {
                if (!ready[side])
                    continue;
                const ssize_t n = ::read(from[side], buffer, sizeof buffer);
                // A read of 0 (closed), a read error or a failed write closes both sides plainly
                // and drops the pair found by its client. The break skips the pair's other side,
                // which is already closed.
                if (n <= 0 || !writeAll(from[1 - side], buffer, n)) {
                    for (auto it = pairs.begin(); it != pairs.end(); ++it)
                        if (it->client == from[0]) {
                            ::close(it->client);
                            ::close(it->server);
                            pairs.erase(it);
                            break;
                        }
                    break;
                }
            }
        }
    }
}

}  // namespace syt::test
