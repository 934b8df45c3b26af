#pragma once
// Per-user context-menu verbs: Software\Classes\<fileClass>\shell\<verb> with
// the command line in its "command" subkey and an optional "ApplicationId"
// by which the caller finds its verb again under another name.

#include "kestrane/platform/registry.h"
#include "kestrane/shell_error.h"

namespace quarvel::shell {

// Null texts and bad names give {5, 5} (false for the exists test).
template <typename Char>
bool existsContextMenuVerb(platform::IRegistry& registry, const Char* fileClass, const Char* verb);

template <typename Char>
SShellError createContextMenuVerb(platform::IRegistry& registry, const Char* fileClass, const Char* verb,
    const Char* command, const Char* applicationId);

// Removes the first verb tagged with `applicationId` (when it is not empty)
// and the verb named `verb`.
template <typename Char>
SShellError removeContextMenuVerb(platform::IRegistry& registry, const Char* fileClass, const Char* verb,
    const Char* applicationId);

} // namespace quarvel::shell
