#pragma once
// Receivers of name and value pairs, with the optional filter and expander a
// reader of such pairs consults on the way.

#include "foundation/errors/error_records.h"

#include <cstdint>
#include <string>

namespace quarvel::vars::internal {

// Passed with every pair; readers that have nothing to say pass the defaults.
struct SVariableOptions {
    bool flag = false;
    std::uint32_t kind = 1;
};

template <typename CharT>
class IVariablesSetter {
public:
    using String = std::basic_string<CharT>;

    virtual ~IVariablesSetter() = default;
    virtual SErrorCode setVariable(const String& name, const String& value, const SVariableOptions* options) = 0;
    virtual SErrorCode setVariable(const String& name, const String& value) = 0;
    virtual SErrorCode removeVariable(const String& name) = 0;
    virtual SErrorCode clearVariables() = 0;
};

template <typename CharT>
class IVariablesFilter {
public:
    virtual ~IVariablesFilter() = default;
    // False drops the pair of that name.
    virtual bool accept(const std::basic_string<CharT>& name) = 0;
};

template <typename CharT>
class IVariablesExpander {
public:
    virtual ~IVariablesExpander() = default;
    // Rewrites the text in place, e.g. replacing references to other variables.
    virtual void expand(std::basic_string<CharT>& text) = 0;
};

} // namespace quarvel::vars::internal
