#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvane::test {

// A loopback server that plays a script on each connection, byte by byte, for the misbehaviours an
// HTTP library will not produce: headers that trickle, a connection closed without an answer.
class ScriptedServer
{
public:
    // One accepted connection, as its script sees it.
    class Connection
    {
    public:
        Connection(int socket, int number, const std::atomic<bool>& stopping, std::atomic<int>& requests);

        // Reads one request's head; its request line, or empty when the client closed first.
        [[nodiscard]] std::string ReadRequest();
        void Send(const std::string& bytes);
        // Waits unless the server stops first; false when it stops.
        bool Pause(std::chrono::milliseconds duration);
        // Which connection this is, counting from 0 in the order they were accepted.
        [[nodiscard]] int Number() const { return m_number; }

    private:
        int m_socket;
        int m_number;
        const std::atomic<bool>& m_stopping;
        std::atomic<int>& m_requests;
        std::string m_buffer;
    };

    using Script = std::function<void(Connection&)>;

    explicit ScriptedServer(Script script);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    [[nodiscard]] std::string Url(const std::string& path) const;
    // Requests read so far, over all connections.
    [[nodiscard]] int Requests() const { return m_requests; }
    [[nodiscard]] int ConnectionCount() const { return m_connections; }

private:
    void Accept();

    Script m_script;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_connections = 0;
    std::atomic<int> m_requests = 0;
    std::mutex m_mutex;
    std::vector<std::thread> m_handlers;
    std::thread m_acceptor;
};

} // namespace quorvane::test
