#pragma once
// Where a session bus of a test's own listens: an abstract socket, which has
// a name but no file. No temporary folder is too long for it (a socket's path
// must fit 107 bytes) and a daemon that is killed leaves nothing behind. The
// name holds the process and a random part, so buses of runs at once differ.

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

namespace testsupport {

inline std::string privateBusAddress()
{
    std::random_device random;
    char address[80];
    std::snprintf(address, sizeof address, "unix:abstract=brevinor-test-bus-%ld-%08x%08x",
                  static_cast<long>(::getpid()), random(), random());
    return address;
}

} // namespace testsupport
