#pragma once
// A stand-in for the file manager's org.freedesktop.FileManager1 service on
// the test's private session bus: it answers ShowItems on its own thread and
// writes down the URIs it was asked to show.

#include <memory>
#include <string>
#include <vector>

namespace kestrane_test {

class FakeFileManager {
public:
    FakeFileManager();
    ~FakeFileManager();
    FakeFileManager(const FakeFileManager&) = delete;
    FakeFileManager& operator=(const FakeFileManager&) = delete;

    // Owns the service name on the bus until stopped; false when it could not.
    bool start();
    // Gives the name back (the bus has dropped it when this returns).
    void stop();

    // The URI lists of every ShowItems call so far.
    std::vector<std::vector<std::string>> shownItems() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kestrane_test
