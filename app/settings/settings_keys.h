#pragma once
// The names of the stored settings. Existing users' values live under these
// exact texts, so they never change.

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

} // namespace quarvel::settings
