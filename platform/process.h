#pragma once
// The running program and its process, in place of GetModuleFileName,
// GetCurrentProcessId and GetCurrentThreadId. Works before any Qt object exists.

#include <cstdint>
#include <string>

namespace quarvel::platform {

// Full path of the running executable (/proc/self/exe); empty when unknown.
std::string programPath();

// Folder of the running executable, with a trailing "/"; empty when unknown.
std::string programDir();

std::uint64_t currentProcessId();

// The kernel's id of the calling thread (what ps and the debugger show).
std::uint64_t currentThreadId();

} // namespace quarvel::platform
