#pragma once
// A writer thread that appends to a file when asked, for the tests of a file
// that grows while it is read. The reading side asks from a point it chooses
// (a progress report, say) and waits there until the bytes are written, so no
// test depends on timing.

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class FileWriterThread {
public:
    FileWriterThread(std::string path, std::string bytes)
        : m_path(std::move(path)), m_bytes(std::move(bytes)), m_thread([this] { run(); })
    {
    }
    // Appends the bytes unless that has been done; the file is then whole.
    ~FileWriterThread()
    {
        appendAndWait();
        m_thread.join();
    }
    FileWriterThread(const FileWriterThread&) = delete;
    FileWriterThread& operator=(const FileWriterThread&) = delete;

    // The first call has the bytes appended and returns once they are
    // written; later calls return at once.
    void appendAndWait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_asked)
            return;
        m_asked = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_written; });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_asked; });
        std::ofstream(m_path, std::ios::binary | std::ios::app) << m_bytes;
        m_written = true;
        m_changed.notify_all();
    }

    const std::string m_path;
    const std::string m_bytes;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_asked = false;
    bool m_written = false;
    std::thread m_thread; // last: starts once the members above exist
};

} // namespace testsupport
