#pragma once
// An HTTP server on a loopback address that runs on a thread of its own, so a
// request made synchronously on the test's thread can be answered. It records
// the head of every request (the request line and the headers) and answers
// with a fixed status, holds the answer until released, never answers, or
// answers with a body of a given length and no length header, a stream as
// long as the test wants.

#include <QThread>

#include <condition_variable>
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

    // `address` is 127.0.0.1 or ::1.
    LoopbackHttpServer(EMode mode, int status = 200, const char* address = "127.0.0.1",
                       qint64 streamBytes = 0);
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

private:
    friend class ServerCore;
    void record(const std::string& head);

    EMode m_mode;
    int m_status;
    std::string m_address;
    qint64 m_streamBytes;
    quint16 m_port = 0;
    QThread m_thread;
    class ServerCore* m_core = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_requests;
};

// One header's value in a recorded head ("" when absent; names ignore case).
std::string headerValue(const std::string& head, const std::string& name);
bool hasHeader(const std::string& head, const std::string& name);
std::string requestLine(const std::string& head);

} // namespace brevinor::test
