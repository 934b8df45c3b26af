#pragma once
// The desktop the shell tests run against, set up once before the first test:
// a private D-Bus session bus started by the test (never the user's), and a
// default handler for folders installed in the temporary data folder that
// only writes down what it was asked to open.

#include "test_files.h"

#include <chrono>
#include <string>
#include <vector>

namespace kestrane_test {

std::string sessionBusAddress();

// Every path the installed folder handler was started with, in order.
std::vector<std::string> openedByHandler();
// Waits (bounded) until the handler has recorded `count` paths.
std::vector<std::string> waitForOpened(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));
void clearOpened();

// The arguments a launcher makes of a desktop entry's Exec value: "%%" is a
// literal "%", field codes stay, then the shell's quoting rules (GLib's parser).
std::vector<std::string> launcherArguments(const std::string& exec);


} // namespace kestrane_test
