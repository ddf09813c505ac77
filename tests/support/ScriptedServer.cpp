/*
 * Runs a raw-socket HTTP server whose replies the test writes as a script. The constructor binds a
 * kernel-chosen loopback port and starts an acceptor thread that polls every tick. Each accepted
 * client gets its own thread, which runs the script on a Connection and then closes the socket.
 * Connection reads request heads, sends raw bytes and pauses, each ending early once the shared
 * stopping flag is set. The destructor sets that flag, joins the acceptor and then every handler,
 * and closes the listening socket.
 */
#include "tests/support/ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvane::test {

namespace {

// How often a waiting script looks whether the server stops.
constexpr std::chrono::milliseconds kTick{10};

} // namespace

ScriptedServer::Connection::Connection(int socket,
                                       int number,
                                       const std::atomic<bool>& stopping,
                                       std::atomic<int>& requests)
    : m_socket(socket)
    , m_number(number)
    , m_stopping(stopping)
    , m_requests(requests)
{}

std::string ScriptedServer::Connection::ReadRequest()
{
    for (;;) {
        // A head ends at the first blank line, and only its request line is returned. For "GET /a
        // HTTP/1.1\r\nHost: x\r\n\r\n" that is "GET /a HTTP/1.1", and the whole head is dropped.
        // Bytes after the head stay buffered for the next call, and no body is read.
        if (const auto end = m_buffer.find("\r\n\r\n"); end != std::string::npos) {
            std::string line = m_buffer.substr(0, m_buffer.find("\r\n"));
            m_buffer.erase(0, end + 4);
            ++m_requests;
            return line;
        }
        pollfd readable{m_socket, POLLIN, 0};
        // An empty string means the server is stopping, or, below, that the client closed or recv
        // failed.
        if (m_stopping) {
            return {};
        }
        // Waiting one tick at a time lets the stopping flag be checked every 10 ms.
        if (::poll(&readable, 1, static_cast<int>(kTick.count())) <= 0) {
            continue;
        }
        char chunk[4096];
        const ssize_t count = ::recv(m_socket, chunk, sizeof chunk, 0);
        if (count <= 0) {
            return {};
        }
        m_buffer.append(chunk, static_cast<std::size_t>(count));
    }
}

// MSG_NOSIGNAL keeps a send to a closed client from raising SIGPIPE; the result is ignored.
void ScriptedServer::Connection::Send(const std::string& bytes)
{
    (void)::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// Sleeps in whole ticks, so the pause may run up to one tick long. Returns false as soon as the
// server is stopping.
bool ScriptedServer::Connection::Pause(std::chrono::milliseconds duration)
{
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
        if (m_stopping) {
            return false;
        }
        std::this_thread::sleep_for(kTick);
    }
    return !m_stopping;
}

ScriptedServer::ScriptedServer(Script script)
    : m_script(std::move(script))
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::listen(m_socket, 64) != 0) {
        throw std::runtime_error("cannot start the scripted server");
    }
    m_port = ntohs(address.sin_port);
    // Accept runs only after m_port and the listening socket are set.
    m_acceptor = std::thread([this] { Accept(); });
}

ScriptedServer::~ScriptedServer()
{
    m_stopping = true;
    // The acceptor is joined first, so no handler is added to m_handlers while they are joined.
    m_acceptor.join();
    for (std::thread& handler : m_handlers) {
        handler.join();
    }
    ::close(m_socket);
}

std::string ScriptedServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void ScriptedServer::Accept()
{
    while (!m_stopping) {
        pollfd readable{m_socket, POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(kTick.count())) <= 0) {
            continue;
        }
        const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        // Connections are numbered from 0 in the order they are accepted.
        const int number = m_connections++;
        const std::lock_guard lock(m_mutex);
        m_handlers.emplace_back([this, client, number] {
            Connection connection(client, number, m_stopping, m_requests);
            // The client socket is closed once the script returns, whatever the script did.
            m_script(connection);
            ::close(client);
        });
    }
}

} // namespace quorvane::test
