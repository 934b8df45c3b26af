#pragma once
// Libraries loaded at run time, in place of LoadLibrary, GetProcAddress and
// FreeLibrary. A library is only ever loaded by its full path: nothing goes
// through a search of library folders, so no other file of the same name can
// be picked up. Failures carry the Win32 numbers the Windows calls give.

#include <cstdint>
#include <string>

namespace quarvel::platform {

using LibraryHandle = void*;

// Loads the library at `fullPath` with every symbol bound at once. Null on
// failure, with `win32Error` (when given) set to:
//   126  no file at the path, or a library it needs is missing
//   127  a symbol it needs is missing
//   193  the file is no library this process can load
//   5    the file cannot be read, or the path names a folder
//   87   the path is empty or not absolute
// `win32Error` is 0 on success.
LibraryHandle loadLibrary(const std::string& fullPath, std::uint32_t* win32Error = nullptr);

// The address of an exported function or variable. Null on failure, with
// `win32Error` set to 127 for a name the library does not export, 6 for a
// null handle and 87 for a null or empty name.
void* libraryFunction(LibraryHandle library, const char* name, std::uint32_t* win32Error = nullptr);

// libraryFunction cast to the entry point's type: `out` is the address, null
// on failure, and the return value says whether it was found.
template <typename Function>
bool resolveFunction(LibraryHandle library, const char* name, Function& out, std::uint32_t& win32Error)
{
    out = reinterpret_cast<Function>(libraryFunction(library, name, &win32Error));
    return out != nullptr;
}

// Drops one load of the library; the handle is invalid afterwards. False for
// a null handle or when the system refuses.
bool freeLibrary(LibraryHandle library);

// The full path of a library of the system's own folders, looked up by its
// file name (for example "libcurl.so.4") in the folder the C library came
// from and the usual library folders; empty when none holds it.
std::string systemLibraryPath(const std::string& fileName);

} // namespace quarvel::platform
