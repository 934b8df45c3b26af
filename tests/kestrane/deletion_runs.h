#pragma once
// What the Linux deletion tests share: the call through the library, the
// home Trash, programs run with their output captured, and a private user and
// mount namespace to mount in.

#include "kestrane_library.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrane_test {

SShellError deleteDir(const std::string& path, bool toTrash);

// $XDG_DATA_HOME/Trash.
std::string homeTrash();

struct SRun {
    int status = -1; // the exit status, -1 when it did not exit
    std::string out;
    std::string err;
};

// Runs a program found on PATH with its output captured.
SRun run(const std::vector<std::string>& args);

// Why no private user and mount namespace can be made here; empty when one can.
std::string namespaceRefusal();

// Runs `body` in a child process in a private user and mount namespace (what
// `unshare -rm` makes), where it may mount; its answer comes back. An answer
// that begins with "!" says why no such namespace can be had here. Without
// `ownUsers`, in a private mount namespace of the system's users (`unshare
// -m`), which only the system's administrator can make.
std::string inPrivateMountNamespace(const std::function<std::string()>& body, bool ownUsers = true);

// In such a namespace: a fresh tmpfs of 1 MiB at `folder`, with `flags` and
// more `options`; empty, or why it could not be mounted after "!".
std::string mountTmpfs(const std::string& folder, unsigned long flags = 0, const std::string& options = {});

// `text` with every `base` in it written as "B", so that the folder a test
// made does not show in what it expects.
std::string relativeTo(std::string text, const std::string& base);

// The paths below `folder`, one a line, in order; a mount met on the way is
// entered.
std::string treeOf(const std::string& folder);

// The Path of a Trash information file as a reader of the format takes it:
// GLib's key-file reader for the line, then its URI unescaping. `escaped`
// gets the line's value as it stands.
std::string recordedPath(const std::string& infoFile, std::string* escaped = nullptr);

} // namespace kestrane_test
