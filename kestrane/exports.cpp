// The exported entry points: each copies the caller's texts, runs one
// operation on the system's registry or shell and writes the whole result
// record once. Nothing escapes the C boundary as an exception.
#define KESTRANE_BUILDING 1

#include "kestrane/context_menu.h"
#include "kestrane/kestrane.h"
#include "kestrane/shell_operations.h"

#include <new>

#ifdef _WIN32
#define KESTR_EXPORT
#else
// Keeps the entry points exported even when the library is built with hidden symbols by default.
#define KESTR_EXPORT __attribute__((visibility("default")))
#endif

namespace {

using namespace quarvel::shell;

// Both are Windows error numbers; they are reported under the operating-system category on the
// other systems too.
constexpr std::uint32_t errorNotEnoughMemory = 8;
constexpr std::uint32_t errorInternal = 1359;

// The body's record is kept in a local and copied to the caller only at the end, so an operation
// that throws halfway still leaves one complete record. The body is called before this returns,
// which is why the lambdas below may capture their arguments by reference.
template <typename Body>
void run(SShellError* out, Body body)
{
    SShellError result;
    try {
        result = body();
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the catch-all, which would otherwise report exhausted
        // memory as an internal error.
        result = shellResult(CategoryOs, errorNotEnoughMemory);
    } catch (...) {
        result = shellResult(CategoryOs, errorInternal);
    }
    // A null record is tolerated: the operation has already run by now, and only its result is
    // lost.
    if (out)
        *out = result;
}

// The counterpart of run for the functions that return a plain bool. There is no record to carry
// an error, so false can mean "not there", a refused argument or a failure on the way.
template <typename Body>
bool test(Body body)
{
    try {
        return body();
    } catch (...) {
        return false;
    }
}

template <typename Char>
void createVerb(SShellError* out, const Char* fileClass, const Char* verb, const Char* command,
    const Char* applicationId)
{
    // The registry object is made inside the body, not before it, so that an exception from making
    // it also ends in the record. The same holds for the other helpers. Each call makes its own
    // object, and nothing is kept here between calls.
    run(out, [&] {
        const auto registry = platform::makeSystemRegistry();
        return createContextMenuVerb(*registry, fileClass, verb, command, applicationId);
    });
}

// An empty applicationId skips the search for a tagged verb and removes by name only, while a null
// one is refused with {5, 5}.
template <typename Char>
void removeVerb(SShellError* out, const Char* fileClass, const Char* verb, const Char* applicationId)
{
    run(out, [&] {
        const auto registry = platform::makeSystemRegistry();
        return removeContextMenuVerb(*registry, fileClass, verb, applicationId);
    });
}

// Null texts need no check here, since the operation answers false for them.
template <typename Char>
bool existsVerb(const Char* fileClass, const Char* verb)
{
    return test([&] {
        const auto registry = platform::makeSystemRegistry();
        return existsContextMenuVerb(*registry, fileClass, verb);
    });
}

template <typename Char>
void createLink(SShellError* out, const Char* targetPath, const Char* description, const Char* linkPath)
{
    run(out, [&] {
        const auto shell = platform::makeSystemShell();
        return createShellLink(*shell, targetPath, description, linkPath);
    });
}

template <typename Char>
void deleteDir(SShellError* out, const Char* path, kestr_bool toRecycleBin, kestr_bool showUi)
{
    run(out, [&] {
        const auto shell = platform::makeSystemShell();
        // The C flags are whole bytes, so comparing with 0 makes a value such as 2 count as true.
        return deleteDirectory(*shell, path, toRecycleBin != 0, showUi != 0);
    });
}

template <typename Char>
void openDir(SShellError* out, const Char* path)
{
    run(out, [&] {
        const auto shell = platform::makeSystemShell();
        return openFolder(*shell, path);
    });
}

template <typename Char>
void openDirAndSelect(SShellError* out, const Char* path)
{
    run(out, [&] {
        const auto shell = platform::makeSystemShell();
        return openFolderAndSelectItem(*shell, path);
    });
}

} // namespace

extern "C" {

// The narrow and W forms differ only in the pointer type, from which the helper template deduces
// its character type. Both therefore run the same code, and a change in behaviour belongs in the
// helper, not here.
KESTR_EXPORT void KESTR_CALL kestr_createShellContextMenuForUser(SShellError* out, const char* fileClass,
    const char* verb, const char* command, const char* applicationId)
{
    createVerb(out, fileClass, verb, command, applicationId);
}

KESTR_EXPORT void KESTR_CALL kestr_createShellContextMenuForUserW(SShellError* out, const char16_t* fileClass,
    const char16_t* verb, const char16_t* command, const char16_t* applicationId)
{
    createVerb(out, fileClass, verb, command, applicationId);
}

KESTR_EXPORT void KESTR_CALL kestr_createShellLink(SShellError* out, const char* targetPath,
    const char* description, const char* linkPath)
{
    createLink(out, targetPath, description, linkPath);
}

KESTR_EXPORT void KESTR_CALL kestr_createShellLinkW(SShellError* out, const char16_t* targetPath,
    const char16_t* description, const char16_t* linkPath)
{
    createLink(out, targetPath, description, linkPath);
}

KESTR_EXPORT void KESTR_CALL kestr_deleteDir(SShellError* out, const char* path, kestr_bool toRecycleBin,
    kestr_bool showUi)
{
    deleteDir(out, path, toRecycleBin, showUi);
}

KESTR_EXPORT void KESTR_CALL kestr_deleteDirW(SShellError* out, const char16_t* path, kestr_bool toRecycleBin,
    kestr_bool showUi)
{
    deleteDir(out, path, toRecycleBin, showUi);
}

// The answer is the return value itself, so a caller that must tell "absent" from "failed" cannot
// learn it from this function.
KESTR_EXPORT bool KESTR_CALL kestr_existsShellContextMenuForUser(const char* fileClass, const char* verb)
{
    return existsVerb(fileClass, verb);
}

KESTR_EXPORT bool KESTR_CALL kestr_existsShellContextMenuForUserW(const char16_t* fileClass, const char16_t* verb)
{
    return existsVerb(fileClass, verb);
}

KESTR_EXPORT void KESTR_CALL kestr_openDir(SShellError* out, const char* path)
{
    openDir(out, path);
}

KESTR_EXPORT void KESTR_CALL kestr_openDirW(SShellError* out, const char16_t* path)
{
    openDir(out, path);
}

KESTR_EXPORT void KESTR_CALL kestr_openDirAndSelectItem(SShellError* out, const char* path)
{
    openDirAndSelect(out, path);
}

KESTR_EXPORT void KESTR_CALL kestr_openDirAndSelectItemW(SShellError* out, const char16_t* path)
{
    openDirAndSelect(out, path);
}

KESTR_EXPORT void KESTR_CALL kestr_removeShellContextMenuForUser(SShellError* out, const char* fileClass,
    const char* verb, const char* applicationId)
{
    removeVerb(out, fileClass, verb, applicationId);
}

KESTR_EXPORT void KESTR_CALL kestr_removeShellContextMenuForUserW(SShellError* out, const char16_t* fileClass,
    const char16_t* verb, const char16_t* applicationId)
{
    removeVerb(out, fileClass, verb, applicationId);
}

// Needs neither registry nor shell object: it only turns a number the caller already holds into a
// record. It still goes through run, so a null record and exceptions are handled as elsewhere.
KESTR_EXPORT void KESTR_CALL kestr_resolveShellError(SShellError* out, int fileOperationResult)
{
    run(out, [&] { return resolveShellError(fileOperationResult); });
}

#ifndef _WIN32
// The generic-text names are the UTF-16 functions themselves (one address);
// a Windows build gives them in its export definitions instead.
KESTR_EXPORT void kestr_createShellContextMenuForUserT(SShellError*, const char16_t*, const char16_t*,
    const char16_t*, const char16_t*) __attribute__((alias("kestr_createShellContextMenuForUserW")));
// An alias needs its target defined in this same source file, under the exact unmangled name in
// the string, which extern "C" provides. The parameters must be kept equal to those of the W
// function by hand, because a call through the T name runs that function's body directly.
KESTR_EXPORT void kestr_createShellLinkT(SShellError*, const char16_t*, const char16_t*, const char16_t*)
    __attribute__((alias("kestr_createShellLinkW")));
KESTR_EXPORT void kestr_deleteDirT(SShellError*, const char16_t*, kestr_bool, kestr_bool)
    __attribute__((alias("kestr_deleteDirW")));
KESTR_EXPORT bool kestr_existsShellContextMenuForUserT(const char16_t*, const char16_t*)
    __attribute__((alias("kestr_existsShellContextMenuForUserW")));
KESTR_EXPORT void kestr_openDirT(SShellError*, const char16_t*) __attribute__((alias("kestr_openDirW")));
KESTR_EXPORT void kestr_openDirAndSelectItemT(SShellError*, const char16_t*)
    __attribute__((alias("kestr_openDirAndSelectItemW")));
KESTR_EXPORT void kestr_removeShellContextMenuForUserT(SShellError*, const char16_t*, const char16_t*,
    const char16_t*) __attribute__((alias("kestr_removeShellContextMenuForUserW")));
#endif

} // extern "C"
