/*
 * A test fills the answer fields, lets the code under test call the object through IShell, and
 * then compares the record lists, which keep the order of the calls. Nothing is reset between
 * calls, so a second scenario needs a new object or cleared lists. There is no locking, so calls
 * from several threads at once would race on the lists.
 */
#pragma once
// A shell that only writes down what the library's logic hands it, and
// answers what the test sets.

#include "kestrane/platform/shell.h"

#include <string>
#include <vector>

namespace kestrane_test {

class RecordingShell : public quarvel::shell::platform::IShell {
public:
    struct SDelete {
        std::string path;
        std::uint32_t flags;
    };
    struct SShow {
        std::string folder;
        std::string item;
    };
    struct SLink {
        // True where the pointer was null; the text of the same name is then empty.
        bool targetNull, descriptionNull, linkNull;
        std::u16string target, description, link;
    };

    // Answers.
    int deleteResult = 0;
    std::vector<std::string> folders; // paths that count as existing folders
    std::vector<std::string> files; // paths that count as existing files
    // Returned as it stands; the path is recorded even when this is a failure code.
    std::uint32_t openResult = 0;
    std::int32_t showResult = 0;
    std::int32_t linkResult = 0;

    // Records.
    std::vector<SDelete> deleted;
    std::vector<std::string> opened;
    std::vector<SShow> shown;
    std::vector<SLink> links;
    // Raised by createItem and lowered by freeItem: 0 after the code under test has run means that
    // it leaked no item.
    int liveItems = 0;

    int deleteItem(const std::string& path, std::uint32_t flags) override;
    int deleteItem(const std::u16string& path, std::uint32_t flags) override;
    bool isExistingFolder(const std::string& path) override;
    bool isExistingFolder(const std::u16string& path) override;
    std::uint32_t openFolder(const std::string& path) override;
    std::uint32_t openFolder(const std::u16string& path) override;
    quarvel::shell::platform::ShellItem createItem(const std::string& path) override;
    quarvel::shell::platform::ShellItem createItem(const std::u16string& path) override;
    void freeItem(quarvel::shell::platform::ShellItem item) override;
    std::uint32_t fileAttributes(const std::string& path) override;
    std::uint32_t fileAttributes(const std::u16string& path) override;
    std::int32_t showItemInFolder(quarvel::shell::platform::ShellItem folder,
        quarvel::shell::platform::ShellItem item) override;
    std::int32_t createShellLink(const char16_t* targetPath, const char16_t* description,
        const char16_t* linkPath) override;
};

} // namespace kestrane_test
