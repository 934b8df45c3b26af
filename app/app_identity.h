#pragma once
// Who makes the program and which version it is. The organisation name names
// the settings folder and the application-data folder, so changing it moves
// every user's settings: it lives here and nowhere else.

#include <cstdint>

namespace quarvel {

// An invented maker in domain form; the reserved top-level domain makes sure
// it can never be the name of a real one.
inline constexpr const char* organisationNameText = "quarvel.example";
// Qt's organisation domain carries the same text.
inline constexpr const char* organisationDomainText = organisationNameText;

// The Windows version block in resources/brevinor.rc repeats these numbers;
// a test keeps the two equal.
inline constexpr std::uint32_t productVersionMajor = 1;
inline constexpr std::uint32_t productVersionMinor = 2;
inline constexpr std::uint32_t productVersionBuild = 3;
inline constexpr std::uint32_t productVersionRevision = 135;

} // namespace quarvel
