#include "kestrane/context_menu.h"

#include "foundation/text/strings.h"
#include "kestrane/platform/shell.h"
#include "kestrane/registry_key.h"

namespace quarvel::shell {

using namespace platform;

namespace {

constexpr std::size_t maxNameChars = 255;

std::size_t utf16Length(const std::string& text, bool& ok)
{
    std::u16string wide;
    ok = systemTextToUtf16(text, wide);
    return wide.size();
}

std::size_t utf16Length(const std::u16string& text, bool& ok)
{
    ok = true;
    return text.size();
}

// A class or verb becomes one key name: it must not be empty, must not reach
// into other keys and must fit the registry's name limit.
template <typename Char>
bool isKeyName(const Text<Char>& name)
{
    if (name.empty() || name.find(Char('\\')) != Text<Char>::npos)
        return false;
    bool ok = false;
    const std::size_t length = utf16Length(name, ok);
    return ok && length <= maxNameChars;
}

template <typename Char>
Text<Char> shellKeyPath(const Text<Char>& fileClass)
{
    return literal<Char>("Software\\Classes\\") + fileClass + literal<Char>("\\shell\\");
}

SShellError osError(std::uint32_t code)
{
    return shellResult(CategoryOs, code);
}

// Runs one operation as one step of the registry: where the registry is a
// shared file, another process sees all of it or nothing, and a failure
// keeps none of it.
template <typename Operation>
SShellError asOneChange(IRegistry& registry, Operation operation)
{
    SShellError result = shellResult(CategoryNone, 0);
    const std::uint32_t rc = registry.transact(true, [&] {
        result = operation();
        return result.code;
    });
    if (result.code == 0 && rc != RegOk)
        result = osError(rc);
    return result;
}

// Opens the class's shell key for reading and finds the verb below it,
// creating nothing; 0 or the registry's error (2 when either is missing).
template <typename Char>
std::uint32_t findVerb(IRegistry& registry, RegistryKey<Char>& shellKey, const Text<Char>& fileClass,
    const Text<Char>& verb)
{
    std::uint32_t rc = shellKey.open(registry.currentUser(), shellKeyPath(fileClass), true);
    if (rc != RegOk)
        return rc;
    RegHandle verbKey = nullptr;
    rc = registry.openKey(shellKey.handle(), verb.c_str(), KeyRead, verbKey);
    if (rc == RegOk)
        registry.closeKey(verbKey);
    return rc;
}

// Removal only reads on the way to what it deletes, so a missing class or
// verb leaves nothing behind, and a deletion that fails says so.
template <typename Char>
SShellError removeContextMenuVerbByName(IRegistry& registry, const Text<Char>& fileClass, const Text<Char>& verb)
{
    RegistryKey<Char> shellKey(registry);
    const std::uint32_t rc = findVerb(registry, shellKey, fileClass, verb);
    if (rc == RegFileNotFound)
        return shellResult(CategoryNone, 0);
    if (rc != RegOk)
        return osError(rc);
    // The key the registry just found is the one to delete: a second search
    // that ignores only the case of ASCII letters misses a name that differs
    // in the case of another letter, and the verb would stay.
    return osError(deleteWithSubkeys<Char>(registry, shellKey.handle(), verb));
}

// The first verb of the class that carries `applicationId`, deleted; the
// deletion's error when it fails, 0 otherwise (also when there is none).
template <typename Char>
std::uint32_t removeTaggedVerb(IRegistry& registry, const Text<Char>& fileClass, const Text<Char>& applicationId)
{
    RegistryKey<Char> shellKey(registry);
    if (shellKey.open(registry.currentUser(), shellKeyPath(fileClass), true) != RegOk)
        return RegOk;
    if (shellKey.loadSubkeyNames() != RegOk)
        return RegOk;
    const Text<Char> valueName = literal<Char>("ApplicationId");
    for (const auto& name : shellKey.subkeyNames()) {
        RegistryKey<Char> verbKey(registry);
        if (verbKey.open(shellKey.handle(), name, true) != RegOk)
            continue;
        Text<Char> value;
        if (verbKey.readString(valueName, value) != RegOk)
            continue;
        if (util::equalsNoCase(value, applicationId)) {
            verbKey.close();
            return deleteSubkeyTree<Char>(registry, shellKey.handle(), name);
        }
    }
    return RegOk;
}

} // namespace

template <typename Char>
bool existsContextMenuVerb(IRegistry& registry, const Char* fileClassText, const Char* verbText)
{
    if (!fileClassText || !verbText)
        return false;
    const Text<Char> fileClass = copyText(fileClassText);
    const Text<Char> verb = copyText(verbText);
    if (!isKeyName(fileClass) || !isKeyName(verb))
        return false;
    bool found = false;
    registry.transact(false, [&] {
        RegistryKey<Char> shellKey(registry);
        found = findVerb(registry, shellKey, fileClass, verb) == RegOk;
        return RegOk;
    });
    return found;
}

template <typename Char>
SShellError createContextMenuVerb(IRegistry& registry, const Char* fileClassText, const Char* verbText,
    const Char* commandText, const Char* applicationIdText)
{
    if (!fileClassText || !verbText || !commandText || !applicationIdText)
        return invalidArgument();
    const Text<Char> fileClass = copyText(fileClassText);
    const Text<Char> verb = copyText(verbText);
    const Text<Char> command = copyText(commandText);
    const Text<Char> applicationId = copyText(applicationIdText);
    if (!isKeyName(fileClass) || !isKeyName(verb))
        return invalidArgument();

    return asOneChange(registry, [&] {
        const Text<Char> verbPath = shellKeyPath(fileClass) + verb;
        const Text<Char> commandPath = verbPath + literal<Char>("\\command\\");
        RegHandle commandKey = nullptr;
        std::uint32_t rc = registry.createKey(registry.currentUser(), commandPath.c_str(), KeyWrite, commandKey);
        if (rc != RegOk)
            return osError(rc);
        SShellError result = shellResult(CategoryNone, 0);
        const auto commandBytes = static_cast<std::uint32_t>((command.size() + 1) * sizeof(Char));
        rc = registry.setValue(commandKey, literal<Char>("").c_str(), RegSz, command.c_str(), commandBytes);
        if (rc != RegOk) {
            result = osError(rc);
        } else if (!applicationId.empty()) {
            RegistryKey<Char> verbKey(registry);
            rc = verbKey.open(registry.currentUser(), verbPath, false);
            if (rc == RegOk)
                rc = verbKey.writeString(literal<Char>("ApplicationId"), applicationId);
            if (rc != RegOk)
                result = osError(rc);
        }
        registry.closeKey(commandKey);
        return result;
    });
}

template <typename Char>
SShellError removeContextMenuVerb(IRegistry& registry, const Char* fileClassText, const Char* verbText,
    const Char* applicationIdText)
{
    if (!fileClassText || !verbText || !applicationIdText)
        return invalidArgument();
    const Text<Char> fileClass = copyText(fileClassText);
    const Text<Char> verb = copyText(verbText);
    const Text<Char> applicationId = copyText(applicationIdText);
    if (!isKeyName(fileClass) || !isKeyName(verb))
        return invalidArgument();
    return asOneChange(registry, [&] {
        std::uint32_t taggedRc = RegOk;
        if (!applicationId.empty())
            taggedRc = removeTaggedVerb(registry, fileClass, applicationId);
        SShellError result = removeContextMenuVerbByName(registry, fileClass, verb);
        if (result.code == 0 && taggedRc != RegOk)
            result = osError(taggedRc);
        return result;
    });
}

template bool existsContextMenuVerb<char>(IRegistry&, const char*, const char*);
template bool existsContextMenuVerb<char16_t>(IRegistry&, const char16_t*, const char16_t*);
template SShellError createContextMenuVerb<char>(IRegistry&, const char*, const char*, const char*, const char*);
template SShellError createContextMenuVerb<char16_t>(IRegistry&, const char16_t*, const char16_t*,
    const char16_t*, const char16_t*);
template SShellError removeContextMenuVerb<char>(IRegistry&, const char*, const char*, const char*);
template SShellError removeContextMenuVerb<char16_t>(IRegistry&, const char16_t*, const char16_t*,
    const char16_t*);

} // namespace quarvel::shell
