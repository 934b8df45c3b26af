#pragma once
// An HTTP server on a loopback address that runs on a thread of its own, so a
// request made synchronously on the test's thread can be answered. It records
// the head of every request (the request line and the headers) and answers
// with a fixed status, holds the answer until released, never answers, or
// answers with a body of a given length and no length header, a stream as
// long as the test wants. It also counts the connections it accepts, whether
// or not an HTTP head follows (a SOCKS greeting, say).

#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace brevinor::test {

class LoopbackHttpServer {
public:
    enum EMode {
        Answer,   // at once, with the status
        Hold,     // once release() is called
        Silent,   // never: the peer keeps the connection open
        Stream,   // at once, with the status and streamBytes of body
    };

    // `address` is 127.0.0.1 or ::1; `fixedPort` 0 takes any free port. When
    // the port cannot be had, port() is 0.
    LoopbackHttpServer(EMode mode, int status = 200, const char* address = "127.0.0.1",
                       qint64 streamBytes = 0, quint16 fixedPort = 0);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    quint16 port() const { return m_port; }
    // The server's address as a URL host ("127.0.0.1", "[::1]").
    std::string host() const;
    std::string url() const;

    // The heads received so far, each up to and without the blank line.
    std::vector<std::string> requests();
    // Waits up to `ms` for at least `count` heads.
    bool waitForRequests(std::size_t count, int ms);
    // Hold mode: answers every held request, and every later one at once.
    void release();
    // Every answer from now on carries this Location header (a redirection).
    void setLocation(const std::string& location);
    // The next answer is `answer`, these bytes as written, and the connection
    // closes after it; the answers after it are as before.
    void setNextAnswer(const std::string& answer);
    // The next answers have these statuses in turn, and every one after them
    // the last of them (instead of the fixed status).
    void setStatuses(const std::vector<int>& statuses);
    // The connections accepted so far, those still waiting in the queue of
    // the listening socket included.
    int connections();

private:
    friend class ServerCore;
    void record(const std::string& head);
    std::string location();
    std::string takeNextAnswer();
    int nextStatus();

    EMode m_mode;
    int m_status;
    std::string m_address;
    qint64 m_streamBytes;
    quint16 m_fixedPort;
    quint16 m_port = 0;
    std::string m_location;
    std::string m_nextAnswer;
    std::vector<int> m_statuses;
    std::size_t m_answered = 0;
    QThread m_thread;
    class ServerCore* m_core = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_requests;
};

// Listeners on the ports that a request must never reach unless the user
// named them: 80 (the HTTP default) and 1080 (libcurl's default proxy port).
// A port that cannot be bound here (in use, or not permitted) is passed over
// with a note on standard output.
class NeverReachedPorts {
public:
    NeverReachedPorts();
    // The watched ports that took a connection, as text ("" when none did).
    std::string reached();

private:
    std::vector<std::unique_ptr<LoopbackHttpServer>> m_listeners;
};

// One header's value in a recorded head ("" when absent; names ignore case).
std::string headerValue(const std::string& head, const std::string& name);
bool hasHeader(const std::string& head, const std::string& name);
std::string requestLine(const std::string& head);

} // namespace brevinor::test
