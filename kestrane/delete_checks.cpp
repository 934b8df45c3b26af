/*
 * Vets a path by its text alone before a deletion: what follows the root is split at the
 * separator, and a "." or ".." part, or no named part at all, refuses it.
 */
#include "kestrane/delete_checks.h"

#include "kestrane/platform/shell.h"

namespace quarvel::shell {

template <typename Char>
int checkDeletablePath(const Text<Char>& path)
{
    const std::size_t root = platform::absoluteRootLength(path);
    if (root == 0)
        return deleteRefusedInvalid;
    const Char separator = static_cast<Char>(platform::shellSeparator());
    bool hasName = false;
    // With a root length of 1, "/a/" gives the parts "a" and "", then start becomes 4 and the loop
    // ends.
    for (std::size_t start = root; start <= path.size();) {
        std::size_t end = path.find(separator, start);
        if (end == Text<Char>::npos)
            end = path.size();
        const Text<Char> part = path.substr(start, end - start);
        if (part == literal<Char>(".") || part == literal<Char>(".."))
            return deleteRefusedInvalid;
        hasName = hasName || !part.empty();
        start = end + 1;
    }
    return hasName ? 0 : deleteRefusedRoot;
}

template int checkDeletablePath<char>(const Text<char>&);
template int checkDeletablePath<char16_t>(const Text<char16_t>&);

} // namespace quarvel::shell
