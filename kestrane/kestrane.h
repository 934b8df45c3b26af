#pragma once
// The C surface of the Kestrane shell-integration library, as a program that
// loads it at run time sees it. Narrow text is UTF-8 (the system's 8-bit code
// page); the W and T forms take zero-terminated UTF-16 text. The caller owns
// every text and the result record.

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The result of every entry point except the two exists forms: code 0 is
// success whatever the category (0 none, 1 the operating system, 5 the
// library's own codes).
typedef struct SShellError {
    uint32_t category;
    uint32_t code;
} SShellError;

// A one-byte boolean argument; any non-zero value is true.
typedef unsigned char kestr_bool;

#ifdef _WIN32
#define KESTR_CALL __cdecl
#else
#define KESTR_CALL
#endif

typedef void(KESTR_CALL* kestr_createShellContextMenuForUser_fn)(SShellError* out, const char* fileClass,
    const char* verb, const char* command, const char* applicationId);
typedef void(KESTR_CALL* kestr_createShellContextMenuForUserW_fn)(SShellError* out, const char16_t* fileClass,
    const char16_t* verb, const char16_t* command, const char16_t* applicationId);
typedef void(KESTR_CALL* kestr_createShellLink_fn)(SShellError* out, const char* targetPath,
    const char* description, const char* linkPath);
typedef void(KESTR_CALL* kestr_createShellLinkW_fn)(SShellError* out, const char16_t* targetPath,
    const char16_t* description, const char16_t* linkPath);
typedef void(KESTR_CALL* kestr_deleteDir_fn)(SShellError* out, const char* path, kestr_bool toRecycleBin,
    kestr_bool showUi);
typedef void(KESTR_CALL* kestr_deleteDirW_fn)(SShellError* out, const char16_t* path, kestr_bool toRecycleBin,
    kestr_bool showUi);
typedef bool(KESTR_CALL* kestr_existsShellContextMenuForUser_fn)(const char* fileClass, const char* verb);
typedef bool(KESTR_CALL* kestr_existsShellContextMenuForUserW_fn)(const char16_t* fileClass, const char16_t* verb);
typedef void(KESTR_CALL* kestr_openDir_fn)(SShellError* out, const char* path);
typedef void(KESTR_CALL* kestr_openDirW_fn)(SShellError* out, const char16_t* path);
typedef void(KESTR_CALL* kestr_openDirAndSelectItem_fn)(SShellError* out, const char* path);
typedef void(KESTR_CALL* kestr_openDirAndSelectItemW_fn)(SShellError* out, const char16_t* path);
typedef void(KESTR_CALL* kestr_removeShellContextMenuForUser_fn)(SShellError* out, const char* fileClass,
    const char* verb, const char* applicationId);
typedef void(KESTR_CALL* kestr_removeShellContextMenuForUserW_fn)(SShellError* out, const char16_t* fileClass,
    const char16_t* verb, const char16_t* applicationId);
typedef void(KESTR_CALL* kestr_resolveShellError_fn)(SShellError* out, int fileOperationResult);

// Each W function is exported a second time under its T name (same address).
#ifdef KESTRANE_BUILDING
void KESTR_CALL kestr_createShellContextMenuForUser(SShellError* out, const char* fileClass, const char* verb,
    const char* command, const char* applicationId);
void KESTR_CALL kestr_createShellContextMenuForUserW(SShellError* out, const char16_t* fileClass,
    const char16_t* verb, const char16_t* command, const char16_t* applicationId);
void KESTR_CALL kestr_createShellLink(SShellError* out, const char* targetPath, const char* description,
    const char* linkPath);
void KESTR_CALL kestr_createShellLinkW(SShellError* out, const char16_t* targetPath,
    const char16_t* description, const char16_t* linkPath);
void KESTR_CALL kestr_deleteDir(SShellError* out, const char* path, kestr_bool toRecycleBin, kestr_bool showUi);
void KESTR_CALL kestr_deleteDirW(SShellError* out, const char16_t* path, kestr_bool toRecycleBin,
    kestr_bool showUi);
bool KESTR_CALL kestr_existsShellContextMenuForUser(const char* fileClass, const char* verb);
bool KESTR_CALL kestr_existsShellContextMenuForUserW(const char16_t* fileClass, const char16_t* verb);
void KESTR_CALL kestr_openDir(SShellError* out, const char* path);
void KESTR_CALL kestr_openDirW(SShellError* out, const char16_t* path);
void KESTR_CALL kestr_openDirAndSelectItem(SShellError* out, const char* path);
void KESTR_CALL kestr_openDirAndSelectItemW(SShellError* out, const char16_t* path);
void KESTR_CALL kestr_removeShellContextMenuForUser(SShellError* out, const char* fileClass, const char* verb,
    const char* applicationId);
void KESTR_CALL kestr_removeShellContextMenuForUserW(SShellError* out, const char16_t* fileClass,
    const char16_t* verb, const char16_t* applicationId);
void KESTR_CALL kestr_resolveShellError(SShellError* out, int fileOperationResult);
#endif

#ifdef __cplusplus
}
#endif
