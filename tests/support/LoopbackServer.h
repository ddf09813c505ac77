#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <httplib.h>
#include <map>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorvane::test {

// A canned answer of a loopback route.
struct Reply
{
    int status = 200;
    std::string body;
    std::string contentType = "text/html";
    std::vector<std::pair<std::string, std::string>> headers;

    static Reply Html(int status, std::string body);
    static Reply Text(int status, std::string body);
    static Reply Redirect(int status, std::string location);
    Reply&& With(std::string name, std::string value) &&;
};

// What a route received.
struct ReceivedRequest
{
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;
};

// An HTTP server on 127.0.0.1 (or another loopback address) and an ephemeral port, serving routes on its own
// threads until it is destroyed. Counts hits per path and keeps the last request of each path.
class LoopbackServer
{
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    LoopbackServer();
    // On another loopback address, such as 127.0.0.2: a second host for what must not cross hosts.
    explicit LoopbackServer(std::string host);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void Route(const std::string& path, Reply reply);
    void Route(const std::string& path, Handler handler);
    // Accepts the request and answers nothing until the server stops.
    void RouteStall(const std::string& path);
    // Sends the headers and `prefix`, then nothing until the server stops. The default type is not a
    // text type, so that a server that compresses text still sends the prefix at once.
    void RouteStallAfter(const std::string& path,
                         std::string prefix,
                         std::string contentType = "application/octet-stream");
    // Announces `declaredLength` bytes, sends `sentLength`, then closes the connection.
    void RouteCloseEarly(const std::string& path, std::size_t declaredLength, std::size_t sentLength);
    // A body of `size` bytes of `fill`, produced in pieces.
    void RouteLarge(const std::string& path, std::size_t size, char fill = 'x');

    [[nodiscard]] int Port() const { return m_port; }
    [[nodiscard]] std::string Url(const std::string& path) const;
    [[nodiscard]] int Hits(const std::string& path) const;
    [[nodiscard]] ReceivedRequest LastRequest(const std::string& path) const;
    // A thread that requests `stop` as soon as `path` has been requested once more than now: the
    // moment a test wants to stop a client whose request has reached the server. Joining the
    // thread before that ends it without a stop.
    [[nodiscard]] std::jthread StopOnNextHit(const std::string& path, std::stop_source& stop) const;
    // How many client connections have sent requests, told apart by their source ports.
    [[nodiscard]] std::size_t Connections() const;

    // Wakes every stalled route; called by the destructor.
    void ReleaseStalls();

protected:
    explicit LoopbackServer(httplib::Server* server, std::string host = "127.0.0.1");
    void Start();

private:
    void Dispatch(const httplib::Request& request, httplib::Response& response);
    // Blocks a handler until the server stops.
    void WaitForRelease();

    std::unique_ptr<httplib::Server> m_server;
    std::string m_host;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_stopping = false;
    std::map<std::string, Handler> m_routes;
    std::map<std::string, int> m_hits;
    std::map<std::string, ReceivedRequest> m_lastRequests;
    std::set<int> m_clientPorts;
};

// The same server behind TLS with a self-signed certificate made at start, which no client trusts.
class UntrustedTlsServer : public LoopbackServer
{
public:
    UntrustedTlsServer();
};

// A port that accepts connections at the kernel and never reads or answers.
class SilentServer
{
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    [[nodiscard]] std::string Url(const std::string& path) const;

private:
    int m_socket = -1;
    int m_port = 0;
};

// A loopback port that refuses connections: nothing listens there.
[[nodiscard]] std::string RefusedUrl(const std::string& path);

} // namespace quorvane::test
