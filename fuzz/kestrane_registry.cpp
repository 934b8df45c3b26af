// Kestrane's registry file as another process may have left it, and the verb
// calls on it. The input is the file's text, optionally followed by a line
// "--calls--" and bytes that choose calls and their texts (8-bit or UTF-16,
// so lone surrogates and control characters come in). After every call:
// nothing crashes or hangs, a call that failed left the file as it was, and
// after a call that answered success the registry and the service menus
// agree and every menu is a valid desktop entry.
#include "kestrane/context_menu.h"
#include "kestrane/linux/registry_linux.h"
#include "kestrane/linux/service_menus.h"
#include "kestrane/testing/menu_files.h"

#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace quarvel::shell;
using namespace quarvel::shell::platform;

namespace {

const std::string callsMark = "\n--calls--\n";

// The registry file and the service menus of a run live in its scratch folder.
const std::string& workFolder()
{
    static const std::string& folder = []() -> const std::string& {
        const std::string& path = fuzz_support::scratchFolder();
        setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
        return path;
    }();
    return folder;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void clearMenus()
{
    for (const auto& [name, content] : kestrane_test::menuFiles())
        unlink((kestrane_test::menuFolder() + "/" + name).c_str());
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool loadTree(const std::string& path, pugi::xml_document& document)
{
    const std::string text = readAll(path);
    return document.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single)
        && document.child("registry");
}

void checkAgreement(const std::string& registryPath)
{
    pugi::xml_document document;
    check(loadTree(registryPath, document));
    const SMenuPlan plan = planServiceMenus(document.child("registry"));
    check(plan.refusal == 0);
    // Every file of the folder: a stray one of any name is a fault.
    const auto menus = kestrane_test::menuFiles();
    check(menus == plan.files);
    for (const auto& [name, content] : menus)
        check(kestrane_test::isValidDesktopEntry(content));
}

enum class ECall { Create, Remove, Exists };

template <typename Char>
void runCall(IRegistry& registry, const std::string& registryPath, ECall call, const std::basic_string<Char>& fileClass,
    const std::basic_string<Char>& verb, const std::basic_string<Char>& command,
    const std::basic_string<Char>& applicationId)
{
    const std::string before = readAll(registryPath);
    SShellError result {};
    switch (call) {
    case ECall::Create:
        result = createContextMenuVerb(registry, fileClass.c_str(), verb.c_str(), command.c_str(),
            applicationId.c_str());
        if (result.code == 0)
            check(existsContextMenuVerb(registry, fileClass.c_str(), verb.c_str()));
        break;
    case ECall::Remove:
        result = removeContextMenuVerb(registry, fileClass.c_str(), verb.c_str(), applicationId.c_str());
        break;
    case ECall::Exists:
        existsContextMenuVerb(registry, fileClass.c_str(), verb.c_str());
        check(readAll(registryPath) == before);
        return;
    }
    const std::string after = readAll(registryPath);
    if (result.code == 0) {
        if (access(registryPath.c_str(), F_OK) == 0)
            checkAgreement(registryPath);
        return;
    }
    if (after == before)
        return;
    // Saved, and then not every menu could be written: only a verb that was
    // in the file before may be the cause.
    pugi::xml_document document;
    check(loadTree(registryPath, document));
    check(planServiceMenus(document.child("registry")).refusal == result.code);
}

template <typename Char>
std::basic_string<Char> text(const char* ascii)
{
    return std::basic_string<Char>(ascii, ascii + std::char_traits<char>::length(ascii));
}

// The file alone: the calls the program makes when its options change.
void fixedCalls(IRegistry& registry, const std::string& path)
{
    const std::string command = "\"/usr/bin/brevinor\" -ifile \"%L\"";
    runCall<char>(registry, path, ECall::Exists, "*", "Hash", "", "");
    runCall<char>(registry, path, ECall::Remove, "*", "Hash", "", "{id}");
    runCall<char>(registry, path, ECall::Create, "*", "Hash", command, "{id}");
    runCall<char16_t>(registry, path, ECall::Create, u"Directory", u"Hash", text<char16_t>(command.c_str()), u"{id}");
    runCall<char16_t>(registry, path, ECall::Remove, u"*", u"Other", u"", u"{id}");
}

const char* const classes[] = {"*", "Directory", "txtfile"};

template <typename Char>
std::basic_string<Char> takeText(FuzzedDataProvider& input)
{
    using Unit = std::conditional_t<sizeof(Char) == 1, std::uint8_t, std::uint16_t>;
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 24);
    std::basic_string<Char> taken;
    for (std::size_t i = 0; i < length && input.remaining_bytes() > 0; ++i)
        if (const Unit unit = input.ConsumeIntegral<Unit>())
            taken += static_cast<Char>(unit);
    return taken;
}

template <typename Char>
void takenCall(IRegistry& registry, FuzzedDataProvider& input, const std::string& registryPath)
{
    const auto call = static_cast<ECall>(input.ConsumeIntegralInRange<int>(0, 2));
    const auto fileClass = text<Char>(classes[input.ConsumeIntegralInRange<int>(0, 2)]);
    const auto verb = takeText<Char>(input);
    const auto command = takeText<Char>(input);
    const auto applicationId = takeText<Char>(input);
    runCall(registry, registryPath, call, fileClass, verb, command, applicationId);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string whole(reinterpret_cast<const char*>(data), size);
    const std::size_t mark = whole.find(callsMark);
    const std::string fileText = whole.substr(0, mark);
    const std::string registryPath = workFolder() + "/registry.xml";
    // An empty text stands for no file at all.
    unlink(registryPath.c_str());
    if (!fileText.empty())
        fuzz_support::writeScratchFile(data, fileText.size(), "registry.xml");
    clearMenus();
    LinuxRegistry registry(registryPath);
    if (mark == std::string::npos) {
        fixedCalls(registry, registryPath);
        return 0;
    }
    const std::string calls = whole.substr(mark + callsMark.size());
    FuzzedDataProvider input(reinterpret_cast<const std::uint8_t*>(calls.data()), calls.size());
    for (int n = 0; n < 16 && input.remaining_bytes() > 0; ++n) {
        if (input.ConsumeBool())
            takenCall<char16_t>(registry, input, registryPath);
        else
            takenCall<char>(registry, input, registryPath);
    }
    return 0;
}
