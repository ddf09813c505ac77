/*
 * Provides loopback servers for tests. LoopbackServer binds an httplib server to an ephemeral port
 * of its host and runs the listener on its own thread. Every GET and POST goes through Dispatch,
 * which records the hit count, client port and last request for each path under one mutex.
 * Dispatch then calls the route handler stored for that path, or answers 404. Stall routes block
 * on a condition variable until ReleaseStalls, which the destructor calls before stopping the
 * server. UntrustedTlsServer supplies an SSL server with a self-signed certificate; SilentServer
 * and RefusedUrl use raw sockets for a port that never answers and one that refuses.
 */
#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvane::test {

namespace {

// Binds a TCP socket to 127.0.0.1 on an ephemeral port; returns the socket and the port.
std::pair<int, int> BindLoopback()
{
    // The address is zero-initialised, so port 0 lets the kernel pick a free port, and getsockname
    // reads the chosen one back. A failure of socket, bind or getsockname throws.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot bind a loopback socket");
    }
    // The port comes back in network byte order and is converted before being returned.
    return {fd, ntohs(address.sin_port)};
}

std::string LoopbackUrl(const char* scheme, int port, const std::string& path)
{
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
}

} // namespace

Reply Reply::Html(int status, std::string body)
{
    return Reply{status, std::move(body), "text/html", {}};
}

Reply Reply::Text(int status, std::string body)
{
    return Reply{status, std::move(body), "text/plain", {}};
}

Reply Reply::Redirect(int status, std::string location)
{
    // A redirect has an empty body and only a Location header; the caller chooses the status, such
    // as 301 or 302.
    return Reply{status, "", "text/html", {{"Location", std::move(location)}}};
}

// Callable only on a temporary, so calls chain in one expression, as in Reply::Html(200,
// body).With("A", "b"). The returned rvalue reference is to that same temporary and must be
// consumed within the expression.
Reply&& Reply::With(std::string name, std::string value) &&
{
    headers.emplace_back(std::move(name), std::move(value));
    return std::move(*this);
}

LoopbackServer::LoopbackServer()
    : LoopbackServer(new httplib::Server)
{}

LoopbackServer::LoopbackServer(std::string host)
    : LoopbackServer(new httplib::Server, std::move(host))
{}

// The server is owned through m_server and starts serving before the constructor returns.
LoopbackServer::LoopbackServer(httplib::Server* server, std::string host)
    : m_server(server)
    , m_host(std::move(host))
{
    Start();
}

void LoopbackServer::Start()
{
    // Routes are kept in our own table behind one catch-all handler, so that adding a route never
    // races the server's threads.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(32); };
    const auto dispatch = [this](const httplib::Request& request, httplib::Response& response) {
        Dispatch(request, response);
    };
    // The pattern ".*" matches every path, so httplib's own routing never decides; m_routes does.
    m_server->Get(".*", dispatch);
    m_server->Post(".*", dispatch);
    // Up to 1000 requests may share one connection, which lets Connections tell reused connections
    // from new ones.
    m_server->set_keep_alive_max_count(1000);
    m_server->set_tcp_nodelay(true);
    // A result of zero or less means the bind failed.
    m_port = m_server->bind_to_any_port(m_host);
    if (m_port <= 0) {
        throw std::runtime_error("cannot bind the loopback server");
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // A stop before the server runs is ignored by the server and would leave its thread in accept().
    while (!m_server->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LoopbackServer::~LoopbackServer()
{
    // Stalled handlers are released first, so their threads can return before the server stops and
    // its listener thread is joined.
    ReleaseStalls();
    m_server->stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void LoopbackServer::Route(const std::string& path, Reply reply)
{
    // Each request copies the stored reply's status, headers and body into the response.
    Route(path, [reply = std::move(reply)](const httplib::Request&, httplib::Response& response) {
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers) {
            response.set_header(name, value);
        }
        response.set_content(reply.body, reply.contentType);
    });
}

void LoopbackServer::Route(const std::string& path, Handler handler)
{
    const std::lock_guard lock(m_mutex);
    // Routing a path a second time replaces its earlier handler.
    m_routes[path] = std::move(handler);
}

void LoopbackServer::Dispatch(const httplib::Request& request, httplib::Response& response)
{
    // The handler is copied under the lock and called after the lock is released. Stall handlers
    // lock the same mutex in WaitForRelease, and a slow handler would otherwise block every other
    // request.
    Handler handler;
    {
        const std::lock_guard lock(m_mutex);
        // Hits and last requests are recorded even for paths with no route, which then get the 404
        // below.
        ++m_hits[request.path];
        // Each distinct remote port counts as one client connection.
        m_clientPorts.insert(request.remote_port);
        m_lastRequests[request.path] =
            ReceivedRequest{request.method, request.path, request.body, request.headers};
        if (const auto found = m_routes.find(request.path); found != m_routes.end()) {
            handler = found->second;
        }
    }
    if (handler) {
        handler(request, response);
    } else {
        response.status = 404;
        response.set_content("<p>not found</p>", "text/html");
    }
}

void LoopbackServer::RouteStall(const std::string& path)
{
    Route(path, [this](const httplib::Request&, httplib::Response& response) {
        // Sends nothing until release, then a 200 with an empty body.
        WaitForRelease();
        response.status = 200;
    });
}

void LoopbackServer::RouteStallAfter(const std::string& path, std::string prefix, std::string contentType)
{
    Route(path,
          [this, prefix = std::move(prefix), contentType = std::move(contentType)](
              const httplib::Request&, httplib::Response& response) {
              response.set_chunked_content_provider(
                  contentType, [this, prefix](std::size_t offset, httplib::DataSink& sink) {
                      // The first call, at offset 0, sends the prefix; the next call blocks until
                      // release and then returns false, which ends the response.
                      if (offset == 0) {
                          sink.write(prefix.data(), prefix.size());
                          return true;
                      }
                      WaitForRelease();
                      return false;
                  });
          });
}

void LoopbackServer::RouteCloseEarly(const std::string& path,
                                     std::size_t declaredLength,
                                     std::size_t sentLength)
{
    Route(path, [declaredLength, sentLength](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(declaredLength,
                                      "text/html",
                                      [sentLength](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          // For example, with 100 declared and 40 sent: the call
                                          // at offset 0 writes 40 bytes of 'x', and the call at
                                          // offset 40 returns false. The client therefore gets 40
                                          // of the 100 announced bytes.
                                          if (offset >= sentLength) {
                                              return false; // drops the connection mid-body
                                          }
                                          const std::string piece(sentLength - offset, 'x');
                                          sink.write(piece.data(), piece.size());
                                          return true;
                                      });
    });
}

void LoopbackServer::RouteLarge(const std::string& path, std::size_t size, char fill)
{
    Route(path, [size, fill](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            size, "text/plain", [size, fill](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // Pieces are at most 64 KiB. A size of 100000 is sent as 65536 bytes, then 34464.
                const std::string piece(std::min<std::size_t>(size - offset, 64 * 1024), fill);
                sink.write(piece.data(), piece.size());
                return true;
            });
    });
}

std::string LoopbackServer::Url(const std::string& path) const
{
    // The scheme follows the server's runtime type: https for an SSLServer, http otherwise.
    const char* scheme =
        dynamic_cast<const httplib::SSLServer*>(m_server.get()) != nullptr ? "https" : "http";
    return std::string(scheme) + "://" + m_host + ":" + std::to_string(m_port) + path;
}

int LoopbackServer::Hits(const std::string& path) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_hits.find(path);
    return found == m_hits.end() ? 0 : found->second;
}

std::jthread LoopbackServer::StopOnNextHit(const std::string& path, std::stop_source& stop) const
{
    // Gives up when the thread is joined first, so that a test whose request never came ends
    // instead of waiting here forever.
    return std::jthread([this, path, &stop, before = Hits(path)](const std::stop_token& joining) {
        while (Hits(path) == before) {
            if (joining.stop_requested()) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        stop.request_stop();
    });
}

ReceivedRequest LoopbackServer::LastRequest(const std::string& path) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_lastRequests.find(path);
    // A path that was never requested yields an empty ReceivedRequest.
    return found == m_lastRequests.end() ? ReceivedRequest{} : found->second;
}

std::size_t LoopbackServer::Connections() const
{
    const std::lock_guard lock(m_mutex);
    return m_clientPorts.size();
}

void LoopbackServer::ReleaseStalls()
{
    {
        const std::lock_guard lock(m_mutex);
        // The flag is set under the lock so a handler cannot miss it between testing it and
        // starting to wait. It is never reset, so stalls routed later return at once.
        m_stopping = true;
    }
    m_released.notify_all();
}

void LoopbackServer::WaitForRelease()
{
    std::unique_lock lock(m_mutex);
    // The predicate makes spurious wakeups wait again until m_stopping is set.
    m_released.wait(lock, [this] { return m_stopping; });
}

namespace {

httplib::SSLServer* MakeUntrustedTlsServer()
{
    // The certificate uses a 2048-bit RSA key and version value 2, which selects X.509 v3. It has
    // serial 1 and is valid from now for 3600 seconds, with common name 127.0.0.1. Its issuer is
    // set to its own subject and it is signed with its own key using SHA-256, making it
    // self-signed.
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    X509_sign(certificate, key, EVP_sha256());
    auto* server = new httplib::SSLServer(certificate, key);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return server;
}

} // namespace

// The TLS server goes to the protected constructor with the default host 127.0.0.1.
UntrustedTlsServer::UntrustedTlsServer()
    : LoopbackServer(MakeUntrustedTlsServer())
{}

SilentServer::SilentServer()
{
    // The socket listens with a backlog of 16 but accept is never called. The kernel completes
    // connections, and clients then wait for a reply that never comes.
    std::tie(m_socket, m_port) = BindLoopback();
    ::listen(m_socket, 16);
}

SilentServer::~SilentServer()
{
    ::close(m_socket);
}

std::string SilentServer::Url(const std::string& path) const
{
    return LoopbackUrl("http", m_port, path);
}

std::string RefusedUrl(const std::string& path)
{
    // Binding finds a free port and closing releases it, so nothing listens there when a client
    // connects.
    const auto [fd, port] = BindLoopback();
    ::close(fd);
    return LoopbackUrl("http", port, path);
}

} // namespace quorvane::test
