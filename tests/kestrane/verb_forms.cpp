#include "verb_forms.h"

#include "foundation/text/strings.h"
#include "kestrane/platform/registry.h"
#include "kestrane/registry_key.h"

using namespace quarvel::shell;
using namespace quarvel::shell::platform;

namespace kestrane_test {

namespace {

// Null stays null, so the tables can pass null texts to every form.
struct WideArg {
    explicit WideArg(const char* text)
        : isNull(!text)
        , value(text ? wide(text) : std::u16string())
    {
    }
    const char16_t* get() const { return isNull ? nullptr : value.c_str(); }
    bool isNull;
    std::u16string value;
};

} // namespace

const char* formName(Form form)
{
    switch (form) {
    case Form::Narrow: return "8-bit";
    case Form::Wide: return "W";
    default: return "T";
    }
}

std::u16string wide(const std::string& utf8)
{
    return quarvel::util::utf8ToWide(utf8).value();
}

SShellError createVerb(Form form, const char* fileClass, const char* verb, const char* command,
    const char* applicationId)
{
    SShellError out = untouched();
    const WideArg c(fileClass), v(verb), m(command), a(applicationId);
    if (form == Form::Narrow)
        kestrane().createVerb(&out, fileClass, verb, command, applicationId);
    else
        (form == Form::Wide ? kestrane().createVerbW : kestrane().createVerbT)(&out, c.get(), v.get(), m.get(), a.get());
    return out;
}

SShellError removeVerb(Form form, const char* fileClass, const char* verb, const char* applicationId)
{
    SShellError out = untouched();
    const WideArg c(fileClass), v(verb), a(applicationId);
    if (form == Form::Narrow)
        kestrane().removeVerb(&out, fileClass, verb, applicationId);
    else
        (form == Form::Wide ? kestrane().removeVerbW : kestrane().removeVerbT)(&out, c.get(), v.get(), a.get());
    return out;
}

bool existsVerb(Form form, const char* fileClass, const char* verb)
{
    const WideArg c(fileClass), v(verb);
    if (form == Form::Narrow)
        return kestrane().existsVerb(fileClass, verb);
    return (form == Form::Wide ? kestrane().existsVerbW : kestrane().existsVerbT)(c.get(), v.get());
}

SStoredValue readValue(const std::string& keyPath, const std::string& valueName, bool wideForm)
{
    const auto registry = makeSystemRegistry();
    SStoredValue stored;
    RegHandle key = nullptr;
    stored.rc = registry->openKey(registry->currentUser(), keyPath.c_str(), KeyRead, key);
    if (stored.rc != RegOk)
        return stored;
    std::vector<unsigned char> data(65536);
    stored.bytes = static_cast<std::uint32_t>(data.size());
    if (wideForm) {
        stored.rc = registry->queryValue(key, wide(valueName).c_str(), &stored.type, data.data(), &stored.bytes);
        std::u16string text(reinterpret_cast<const char16_t*>(data.data()), stored.bytes / 2);
        stored.text = quarvel::util::wideToUtf8(text.substr(0, text.find(char16_t(0))));
    } else {
        stored.rc = registry->queryValue(key, valueName.c_str(), &stored.type, data.data(), &stored.bytes);
        std::string text(reinterpret_cast<const char*>(data.data()), stored.bytes);
        stored.text = text.substr(0, text.find('\0'));
    }
    registry->closeKey(key);
    return stored;
}

bool keyExists(const std::string& keyPath)
{
    const auto registry = makeSystemRegistry();
    RegHandle key = nullptr;
    if (registry->openKey(registry->currentUser(), keyPath.c_str(), KeyRead, key) != RegOk)
        return false;
    registry->closeKey(key);
    return true;
}

std::vector<std::string> subkeysOf(const std::string& keyPath)
{
    const auto registry = makeSystemRegistry();
    RegistryKey<char> key(*registry);
    if (key.open(registry->currentUser(), keyPath, true) != RegOk || key.loadSubkeyNames() != RegOk)
        return {"<cannot read " + keyPath + ">"};
    return key.subkeyNames();
}

std::uint32_t createKey(const std::string& keyPath)
{
    const auto registry = makeSystemRegistry();
    RegHandle key = nullptr;
    const std::uint32_t rc = registry->createKey(registry->currentUser(), keyPath.c_str(), KeyAllAccess, key);
    if (rc == RegOk)
        registry->closeKey(key);
    return rc;
}

std::uint32_t deleteKeyTree(const std::string& parentPath, const std::string& name)
{
    const auto registry = makeSystemRegistry();
    RegistryKey<char> parent(*registry);
    std::uint32_t rc = parent.open(registry->currentUser(), parentPath, true);
    return rc == RegOk ? parent.deleteSubkey(name) : rc;
}

} // namespace kestrane_test
