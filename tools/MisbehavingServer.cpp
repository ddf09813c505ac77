// Serves on loopback a page of 17 links whose server misbehaves in the ways real ones do: slow,
// silent, reset, closed, busy, gone, erring, redirecting in a chain and in a loop. The benchmark
// checks the page to see that no misbehaviour holds a check longer than its slowest address.
// Prints its address on the first line of standard output and serves until it is terminated.

#include <arpa/inet.h>
#include <chrono>
#include <iostream>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using std::chrono::milliseconds;

// What one path does: a status after a wait, or a misbehaviour of the connection.
struct Behaviour
{
    // Answer sends `status` after `wait`; HoldThenClose waits, then closes without answering;
    // Reset closes so that the client gets a connection reset; Close closes at once without
    // answering.
    enum Kind
    {
        Answer,
        HoldThenClose,
        Reset,
        Close,
    };
    // A value-initialised Behaviour answers 200 at once with no Location, which is what the `{}`
    // entries such as "/ok" get.
    Kind kind = Answer;
    int status = 200;
    milliseconds wait{0};
    std::string location;
};

// Any path missing here answers 404, and "/" is served by Serve itself; "/loop-a" and "/loop-b"
// redirect to each other, so a client that follows them never gets a final answer.
const std::map<std::string, Behaviour> kPaths = {
    {"/ok", {}},
    {"/ok2", {}},
    {"/ok3", {}},
    {"/image.png", {}},
    {"/slow-2", {Behaviour::Answer, 200, milliseconds(2000), {}}},
    {"/slow-5", {Behaviour::Answer, 200, milliseconds(5000), {}}},
    {"/never", {Behaviour::HoldThenClose, 0, milliseconds(10'000), {}}},
    {"/reset", {Behaviour::Reset, 0, milliseconds(0), {}}},
    {"/close", {Behaviour::Close, 0, milliseconds(0), {}}},
    {"/busy", {Behaviour::Answer, 429, milliseconds(0), {}}},
    {"/unavailable", {Behaviour::Answer, 503, milliseconds(0), {}}},
    {"/gone", {Behaviour::Answer, 410, milliseconds(0), {}}},
    {"/error", {Behaviour::Answer, 500, milliseconds(0), {}}},
    {"/missing", {Behaviour::Answer, 404, milliseconds(0), {}}},
    {"/moved", {Behaviour::Answer, 301, milliseconds(0), "/ok"}},
    {"/chain", {Behaviour::Answer, 302, milliseconds(0), "/chain-2"}},
    {"/chain-2", {Behaviour::Answer, 302, milliseconds(0), "/chain-3"}},
    {"/chain-3", {Behaviour::Answer, 302, milliseconds(0), "/ok"}},
    {"/loop-a", {Behaviour::Answer, 302, milliseconds(0), "/loop-b"}},
    {"/loop-b", {Behaviour::Answer, 302, milliseconds(0), "/loop-a"}},
};

// The links of the page, in its order.
const char* const kLinks[] = {"/ok",
                              "/slow-2",
                              "/slow-5",
                              "/never",
                              "/reset",
                              "/close",
                              "/busy",
                              "/unavailable",
                              "/gone",
                              "/error",
                              "/chain",
                              "/loop-a",
                              "/ok2",
                              "/ok3",
                              "/image.png",
                              "/moved",
                              "/missing"};

std::string Page()
{
    std::string page = "<!DOCTYPE html>\n<html><head><title>Misbehaving servers</title></head><body><ul>\n";
    for (const char* link : kLinks) {
        page += std::string("<li><a href=\"") + link + "\">" + link + "</a></li>\n";
    }
    return page + "</ul></body></html>\n";
}

// MSG_NOSIGNAL makes a write to a connection the client already closed fail with an error rather
// than raise SIGPIPE and end the process; the result is discarded.
void SendAll(int socket, const std::string& bytes)
{
    (void)::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// Every status gets the reason phrase "Status"; e.g. Response(301, "/moved" target "/ok",
// "<p>/moved</p>") carries "Location: /ok" and "Content-Length: 13", which lets the client send
// its next request on the same connection.
std::string Response(int status, const std::string& location, const std::string& body)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: text/html\r\n";
    if (!location.empty()) {
        head += "Location: " + location + "\r\n";
    }
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Serves the requests of one connection until it closes or a path ends it.
void Serve(int socket)
{
    // Holds bytes received past one request's head, so that requests sent back to back are served
    // in turn.
    std::string buffer;
    char chunk[4096];
    for (;;) {
        const auto end = buffer.find("\r\n\r\n");
        if (end == std::string::npos) {
            const ssize_t count = ::recv(socket, chunk, sizeof chunk, 0);
            // Zero means the client closed, below zero an error; either way the connection ends.
            if (count <= 0) {
                break;
            }
            buffer.append(chunk, static_cast<std::size_t>(count));
            continue;
        }
        const std::string line = buffer.substr(0, buffer.find("\r\n"));
        buffer.erase(0, end + 4);
        // For "GET /ok HTTP/1.1", pathStart is 4 and path is "/ok"; a query string stays part of
        // the path, so "/ok?x" answers 404.
        const auto pathStart = line.find(' ') + 1;
        const std::string path = line.substr(pathStart, line.find(' ', pathStart) - pathStart);
        if (path == "/") {
            SendAll(socket, Response(200, {}, Page()));
            continue;
        }
        const auto found = kPaths.find(path);
        const Behaviour behaviour =
            found != kPaths.end() ? found->second : Behaviour{Behaviour::Answer, 404, milliseconds(0), {}};
        // The wait comes before every kind, so "/never" holds its connection for 10 s; only this
        // connection's thread sleeps.
        std::this_thread::sleep_for(behaviour.wait);
        if (behaviour.kind == Behaviour::Reset) {
            // Lingering on with a timeout of 0 makes close() drop unsent data and send a reset
            // instead of a normal end of stream.
            const linger abort{1, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            break;
        }
        // HoldThenClose and Close end here, closing normally without an answer.
        if (behaviour.kind != Behaviour::Answer) {
            break;
        }
        SendAll(socket, Response(behaviour.status, behaviour.location, "<p>" + path + "</p>"));
    }
    ::close(socket);
}

} // namespace

int main()
{
    // sin_port stays 0, so bind picks a free port, which getsockname then reads back for printing.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::listen(listener, 128) != 0) {
        std::cerr << "quorvane-misbehaving-server: cannot listen on 127.0.0.1\n";
        return 1;
    }
    // std::endl flushes, so a process reading this output gets the address before the first
    // connection.
    std::cout << "http://127.0.0.1:" << ntohs(address.sin_port) << "/" << std::endl;
    for (;;) {
        // Each connection is served on its own detached thread, so one held or slow connection
        // never delays the others; a failed accept is skipped.
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            std::thread(Serve, client).detach();
        }
    }
}
