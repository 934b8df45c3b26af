#pragma once
// The names of the stored settings. Existing users' values live under these
// exact texts, so they never change.

#include <array>

namespace quarvel::settings {

inline constexpr const char* keyIntegrateToShellContextMenu = "IntegrateToShellContextMenu";
inline constexpr const char* keyAddToSendMenu = "AddToSendMenu";
inline constexpr const char* keyUseDefaultAlgorithmAtStarting = "UseDefaultAlgorithmAtStarting";
inline constexpr const char* keyDefaultCryptoLibrary = "DefaultCryptoLibrary";
inline constexpr const char* keyDefaultCryptoHashAlgorithm = "DefaultCryptoHashAlgorithm";
inline constexpr const char* keyWhatCopyToClipboard = "WhatCopyToClipboard";
inline constexpr const char* keyLogLevel = "LogLevel";
inline constexpr const char* keyUseLogFile = "UseLogFile";
inline constexpr const char* keyLocaleId = "LocaleId";
inline constexpr const char* keyNetProxySelectType = "NetProxySelectType";
inline constexpr const char* keyNetProxyServer = "NetProxyServer";
inline constexpr const char* keyNetProxyPort = "NetProxyPort";
inline constexpr const char* keyNetProxyLogin = "NetProxyLogin";
inline constexpr const char* keyNetProxyPassword = "NetProxyPassword";
inline constexpr const char* keyNetProxyType = "NetProxyType";
// Replaces the built-in pass phrase of the stored proxy password when set.
inline constexpr const char* keyNetProxyPassPhrase = "NetProxyPassPhrase";

// Every key the program reads or writes. Any other entry of the file is
// someone else's and is written back exactly as it was read, so a key the
// program starts to use must be listed here.
inline constexpr std::array<const char*, 16> programKeys = {
    keyIntegrateToShellContextMenu, keyAddToSendMenu,      keyUseDefaultAlgorithmAtStarting,
    keyDefaultCryptoLibrary,        keyDefaultCryptoHashAlgorithm, keyWhatCopyToClipboard,
    keyLogLevel,                    keyUseLogFile,         keyLocaleId,
    keyNetProxySelectType,          keyNetProxyServer,     keyNetProxyPort,
    keyNetProxyLogin,               keyNetProxyPassword,   keyNetProxyType,
    keyNetProxyPassPhrase,
};

} // namespace quarvel::settings
