/*
 * Runs a small HTTP server for tests in a thread of its own. ServerCore lives in that thread with
 * its sockets; it collects each request head, hands it to record(), and then answers, streams,
 * holds or stays silent, depending on the mode. The recorded heads and the prepared answers are
 * shared with the test's thread under m_mutex. release() and connections() instead run inside the
 * server thread and block the caller until done, so that thread must not call them itself. The
 * free functions at the end read single lines out of a recorded head.
 */
#include "loopback_http_server.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <utility>

namespace brevinor::test {

// Its own fields need no lock: once the object has moved to the server thread, listen(),
// connections(), release() and the socket slots all run there.
class ServerCore : public QObject {
public:
    explicit ServerCore(LoopbackHttpServer* owner) : m_owner(owner) {}

    // Creates the server here and not in the constructor, which runs in the caller's thread,
    // because a child must live in its parent's thread. Returns 0 when it cannot listen; a fixed
    // port of 0 lets the system choose one.
    quint16 listen()
    {
        m_server = new QTcpServer(this);
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { onConnection(); });
        const QHostAddress address(QString::fromStdString(m_owner->m_address));
        return m_server->listen(address, m_owner->m_fixedPort) ? m_server->serverPort() : 0;
    }

    int connections()
    {
        // Connections the kernel completed but the event loop has not seen yet count too.
        while (m_server->isListening() && m_server->waitForNewConnection(0)) {
        }
        // Each successful wait above emits newConnection, so onConnection() has already counted
        // what was pending.
        return m_connections;
    }

    void release()
    {
        // Set first and never reset, so requests that arrive from now on are answered at once even
        // in Hold mode. A held socket that has since been destroyed reads as null and is skipped.
        m_released = true;
        for (const auto& socket : m_held) {
            if (socket)
                answer(socket);
        }
        m_held.clear();
    }

private:
    void onConnection()
    {
        // One signal may stand for several connections, so take them until none is left.
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            ++m_connections;
            socket->setParent(this);
            // Shared by all readyRead calls of this socket and freed with it. A head may come in
            // pieces: "GET / HT" has no blank line yet, so it stays here until the rest arrives.
            auto* buffer = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const int end = buffer->indexOf("\r\n\r\n");
                if (end < 0 || buffer->isEmpty())
                    return;
                const std::string head = buffer->left(end).toStdString();
                // Also drops whatever came in behind the head, such as the start of a body.
                buffer->clear();
                // Recorded before the answer goes out, so a client that has its answer can rely on
                // finding its request in requests().
                m_owner->record(head);
                const auto mode = m_owner->m_mode;
                if (mode == LoopbackHttpServer::Answer || mode == LoopbackHttpServer::Stream || m_released)
                    answer(socket);
                else if (mode == LoopbackHttpServer::Hold)
                    m_held.push_back(socket);
            });
        }
    }

    // Stream mode comes first, then the raw answer set for one use, and last a built reply with
    // the next status. disconnectFromHost() closes only after the written bytes have gone out.
    void answer(QTcpSocket* socket)
    {
        if (m_owner->m_mode == LoopbackHttpServer::Stream) {
            stream(socket);
            return;
        }
        const std::string written = m_owner->takeNextAnswer();
        if (!written.empty()) {
            socket->write(QByteArray::fromStdString(written));
            socket->disconnectFromHost();
            return;
        }
        const std::string location = m_owner->location();
        const QByteArray reply = "HTTP/1.1 " + QByteArray::number(m_owner->nextStatus()) + " Loopback\r\n"
            + (location.empty() ? QByteArray() : "Location: " + QByteArray::fromStdString(location) + "\r\n")
            + "Content-Length: 2\r\nConnection: close\r\n\r\nok";
        socket->write(reply);
        socket->disconnectFromHost();
    }

    // The body goes out in blocks as the peer takes it, so the server's own
    // buffer stays small; the end of the connection ends the body.
    void stream(QTcpSocket* socket)
    {
        socket->write("HTTP/1.1 " + QByteArray::number(m_owner->m_status) + " Loopback\r\nConnection: close\r\n\r\n");
        auto* left = new qint64(m_owner->m_streamBytes);
        QObject::connect(socket, &QObject::destroyed, [left] { delete left; });
        const auto more = [socket, left] {
            static const QByteArray block(64 * 1024, 'x');
            // Keeps about 4 * 64 KiB = 256 KiB queued at most. A body of 100000 bytes goes out as
            // blocks of 65536 and 34464.
            while (*left > 0 && socket->bytesToWrite() < 4 * block.size()) {
                const qint64 size = std::min<qint64>(*left, block.size());
                socket->write(block.constData(), size);
                *left -= size;
            }
            if (*left == 0) {
                *left = -1;
                // The -1 set just before marks the end as handled, since bytesWritten still fires
                // for the last blocks and must not close again.
                socket->disconnectFromHost();
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, this, more);
        more();
    }

    LoopbackHttpServer* m_owner;
    QTcpServer* m_server = nullptr;
    std::vector<QPointer<QTcpSocket>> m_held;
    bool m_released = false;
    int m_connections = 0;
};

LoopbackHttpServer::LoopbackHttpServer(EMode mode, int status, const char* address, qint64 streamBytes,
                                       quint16 fixedPort)
    : m_mode(mode), m_status(status), m_address(address), m_streamBytes(streamBytes), m_fixedPort(fixedPort)
{
    // Made without a parent, because an object with one cannot be moved to another thread.
    m_core = new ServerCore(this);
    m_core->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_core, &QObject::deleteLater);
    m_thread.start();
    // Blocks until the server listens, so the port is known when the constructor returns; 0 means
    // that it could not listen.
    QMetaObject::invokeMethod(m_core, [this] { return m_core->listen(); }, Qt::BlockingQueuedConnection, &m_port);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The core uses this object through m_owner, so the thread, and the core deleted as it
    // finishes, must be gone before the members are.
    m_thread.quit();
    m_thread.wait();
}

// An IPv6 address needs brackets in a URL, or its colons would run into the port: "::1" becomes
// "[::1]".
std::string LoopbackHttpServer::host() const
{
    return m_address.find(':') == std::string::npos ? m_address : "[" + m_address + "]";
}

std::string LoopbackHttpServer::url() const
{
    return "http://" + host() + ":" + std::to_string(m_port) + "/";
}

void LoopbackHttpServer::record(const std::string& head)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_requests.push_back(head);
    }
    // Notified after the lock is let go, so a woken waiter does not run straight into it.
    m_changed.notify_all();
}

std::vector<std::string> LoopbackHttpServer::requests()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_requests;
}

bool LoopbackHttpServer::waitForRequests(std::size_t count, int ms)
{
    std::unique_lock<std::mutex> guard(m_mutex);
    return m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return m_requests.size() >= count; });
}

void LoopbackHttpServer::release()
{
    QMetaObject::invokeMethod(m_core, [this] { m_core->release(); }, Qt::BlockingQueuedConnection);
}

void LoopbackHttpServer::setLocation(const std::string& location)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_location = location;
}

void LoopbackHttpServer::setNextAnswer(const std::string& answer)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_nextAnswer = answer;
}

// Reads and clears under one lock, so an answer serves a single request.
std::string LoopbackHttpServer::takeNextAnswer()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return std::exchange(m_nextAnswer, std::string());
}

void LoopbackHttpServer::setStatuses(const std::vector<int>& statuses)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_statuses = statuses;
    m_answered = 0;
}

int LoopbackHttpServer::nextStatus()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_statuses.empty())
        return m_status;
    // The last status repeats once the list is used up: {302, 200} gives 302, 200, 200 and so on.
    return m_statuses[std::min(m_answered++, m_statuses.size() - 1)];
}

std::string LoopbackHttpServer::location()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_location;
}

int LoopbackHttpServer::connections()
{
    int count = 0;
    QMetaObject::invokeMethod(m_core, [this] { return m_core->connections(); }, Qt::BlockingQueuedConnection, &count);
    return count;
}

// Listens on ports that a test expects nobody to contact. One that cannot be bound is noted and
// left out, so reached() says nothing about it.
NeverReachedPorts::NeverReachedPorts()
{
    for (quint16 port : {80, 1080}) {
        auto listener = std::make_unique<LoopbackHttpServer>(LoopbackHttpServer::Answer, 200, "127.0.0.1", 0, port);
        if (listener->port() == 0)
            std::printf("[   NOTE   ] port %u cannot be bound here (in use or not permitted): not watched\n", port);
        else
            m_listeners.push_back(std::move(listener));
    }
}

std::string NeverReachedPorts::reached()
{
    std::string ports;
    for (const auto& listener : m_listeners) {
        if (listener->connections() > 0)
            ports += (ports.empty() ? "" : ", ") + std::to_string(listener->port());
    }
    return ports;
}

std::string requestLine(const std::string& head)
{
    return head.substr(0, head.find("\r\n"));
}

namespace {

std::string lower(std::string text)
{
    // Goes through unsigned char because tolower is undefined for negative values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Starts at the first line end, which skips the request line. A recorded head ends without a line
// break, so the last header runs to the end of the text. The first match wins, and names are
// compared without regard to case.
bool findHeader(const std::string& head, const std::string& name, std::string& value)
{
    std::size_t start = head.find("\r\n");
    while (start != std::string::npos) {
        start += 2;
        const std::size_t end = head.find("\r\n", start);
        const std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && lower(line.substr(0, colon)) == lower(name)) {
            value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            return true;
        }
        start = end;
    }
    return false;
}

} // namespace

// A missing header and an empty one both give an empty string; hasHeader() tells them apart.
std::string headerValue(const std::string& head, const std::string& name)
{
    std::string value;
    return findHeader(head, name, value) ? value : std::string();
}

bool hasHeader(const std::string& head, const std::string& name)
{
    std::string value;
    return findHeader(head, name, value);
}

} // namespace brevinor::test
