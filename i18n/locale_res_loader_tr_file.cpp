#include "i18n/locale_res_loader_tr_file.h"

#include "foundation/paths/app_paths.h"
#include "foundation/io/file_streams.h"
#include "foundation/paths/path_utils.h"
#include "foundation/text/strings.h"
#include "platform/paths.h"

#include <filesystem>
#include <system_error>

namespace quarvel::i18n::internal {

namespace {

// The same file reached under two spellings (".", "..", a symbolic link)
// must count once, or a cycle written with different spellings never ends.
std::string identityOf(const std::string& fullPath)
{
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::canonical(fullPath, ec);
    return ec ? fullPath : canonical.string();
}

} // namespace

SErrorCode LocaleResLoaderTrFile::load(const std::string& path, ILocaleResLoaderCallback<char>* resCallback)
{
    callback = resCallback;
    visitedFiles.clear();
    namedEntries.clear();
    openFolders.clear();

    const SErrorCode result = readFile(path);

    callback = nullptr;
    visitedFiles.clear();
    namedEntries.clear();
    openFolders.clear();
    return result;
}

SErrorCode LocaleResLoaderTrFile::readFile(const std::string& path)
{
    std::string trimmed = path;
    util::trim(trimmed);
    if (trimmed.empty())
        return err::libError(err::EmptyPath);
    // The system would read the name only up to the NUL: another file.
    if (trimmed.find('\0') != std::string::npos)
        return err::libError(err::InvalidArgument);
    // One folder per file being read: as many as this file is deep.
    if (openFolders.size() > maxIncludeDepth)
        return err::ok();
    const std::string fullPath = util::resolvePath(openFolders.empty() ? std::string() : openFolders.back(), trimmed);
    // Only plain files are read: opening a pipe waits for a writer and a device
    // may never end, so a translation naming either would stall the program.
    if (!platform::isRegularFile(fullPath))
        return err::libError(err::FileNotFound);
    if (!visitedFiles.insert(identityOf(fullPath)).second)
        return err::ok();

    io::IStreamUtf8File stream;
    if (!err::isOk(stream.open(fullPath.c_str())))
        return err::ok();

    openFolders.push_back(util::directoryOf(fullPath));
    trres::internal::TrResReader reader;
    reader.parse(&stream, this);
    openFolders.pop_back();
    return err::ok();
}

void LocaleResLoaderTrFile::onInclude(const std::string& path)
{
    readFile(path);
}

void LocaleResLoaderTrFile::onEntryReference(const std::string& name, const std::string& text)
{
    const auto found = namedEntries.find(name);
    if (found != namedEntries.end())
        report(found->second.first, found->second.second, text);
}

void LocaleResLoaderTrFile::onNamedEntry(const std::string& name, const std::string& context,
                                         const std::string& source, const std::string& text)
{
    if (!name.empty())
        namedEntries[name] = {context, source};
    report(context, source, text);
}

void LocaleResLoaderTrFile::onEntry(const std::string& context, const std::string& source, const std::string& text)
{
    report(context, source, text);
}

void LocaleResLoaderTrFile::report(const std::string& context, const std::string& source, const std::string& text)
{
    if (callback)
        callback->onLocaleResItem(context, source, text);
}

} // namespace quarvel::i18n::internal
