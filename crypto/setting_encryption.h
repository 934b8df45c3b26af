#pragma once
// One text setting (the proxy password) as stored text and back: Blowfish-CBC
// under a key derived from the caller's pass phrase, written as upper-case
// hexadecimal. The pass phrase always comes from the caller, never from here.

#include "foundation/errors/error_records.h"

#include <string>

namespace quarvel::crypto {

// Encrypts plain up to its first NUL. hexOut changes only on success; an
// empty plain text gives an empty text. The stored text differs from call
// to call after its first 96 digits (random header bytes).
SError encryptStringToHex(std::string& hexOut, const std::string& plain, const std::string& password);

// Accepts either case and white space between digits; a lone last digit is
// ignored. plainOut changes only on success. A wrong pass phrase gives
// {5, 4003}, a text that is not hexadecimal {5, 5}, a cut one {5, 4004} or
// {5, 4005}.
SError decryptStringFromHex(std::string& plainOut, const std::string& hexText, const std::string& password);

} // namespace quarvel::crypto
