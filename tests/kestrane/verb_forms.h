#pragma once
// Calls the verb entry points in one of their three forms (8-bit, W, T) with
// the same UTF-8 texts, so one table covers them all; and reads the registry
// back through the library's own registry layer.

#include "kestrane_library.h"

#include "kestrane/platform/registry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrane_test {

enum class Form { Narrow, Wide, Generic };

const char* formName(Form form);
constexpr Form allForms[] = {Form::Narrow, Form::Wide, Form::Generic};

SShellError createVerb(Form form, const char* fileClass, const char* verb, const char* command,
    const char* applicationId);
SShellError removeVerb(Form form, const char* fileClass, const char* verb, const char* applicationId);
bool existsVerb(Form form, const char* fileClass, const char* verb);

std::u16string wide(const std::string& utf8);

// What the registry holds, read fresh through the registry layer.
struct SStoredValue {
    std::uint32_t rc = 0;
    std::uint32_t type = 0;
    std::uint32_t bytes = 0;
    std::string text;
};
SStoredValue readValue(const std::string& keyPath, const std::string& valueName, bool wideForm);
bool keyExists(const std::string& keyPath);
std::vector<std::string> subkeysOf(const std::string& keyPath);
std::uint32_t createKey(const std::string& keyPath);
std::uint32_t deleteKeyTree(const std::string& parentPath, const std::string& name);

} // namespace kestrane_test
