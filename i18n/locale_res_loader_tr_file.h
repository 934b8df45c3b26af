#pragma once
// Loader of translation resource files; follows their include directives.

#include "foundation/text/trres_reader.h"
#include "i18n/locale_res_loader.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::i18n::internal {

class LocaleResLoaderTrFile : public ILocaleResLoader<char>, public trres::internal::ITrResReadCallback<char> {
public:
    // Includes are followed this many levels below the file loaded; deeper
    // ones are passed over, so a long chain cannot exhaust the stack.
    static constexpr std::size_t maxIncludeDepth = 32;

    // {5, 40} for an empty path, {5, 5} for one with a NUL inside, {5, 41}
    // when no plain file is there; otherwise {0, 0}, also when the file
    // cannot be opened or read. Problems of included files are never
    // reported. A relative top-level path is taken from the current folder.
    SErrorCode load(const std::string& path, ILocaleResLoaderCallback<char>* callback) override;

    void onInclude(const std::string& path) override;
    void onEntryReference(const std::string& name, const std::string& text) override;
    void onNamedEntry(const std::string& name, const std::string& context, const std::string& source,
                      const std::string& text) override;
    void onEntry(const std::string& context, const std::string& source, const std::string& text) override;

private:
    SErrorCode readFile(const std::string& path);
    void report(const std::string& context, const std::string& source, const std::string& text);

    ILocaleResLoaderCallback<char>* callback = nullptr;
    // Files already read in this load, by their resolved path, so that
    // include cycles end.
    std::set<std::string> visitedFiles;
    std::map<std::string, std::pair<std::string, std::string>> namedEntries;
    // Folder of each file being parsed, innermost last: a relative include is
    // taken from the folder of the file that names it, so the texts a user
    // sees do not depend on where the program was started.
    std::vector<std::string> openFolders;
};

} // namespace quarvel::i18n::internal
