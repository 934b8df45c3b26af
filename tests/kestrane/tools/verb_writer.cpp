// Writes COUNT tagged verbs named PREFIX-0 .. PREFIX-(COUNT-1) into class
// CLASS through the library's exported entry point, or with "remove" removes
// them again by their application ids; exits non-zero at the first call that
// fails.
#include "kestrane/kestrane.h"
#include "tests/kestrane/tools/load_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const bool removing = argc == 6 && std::string(argv[5]) == "remove";
    if (argc != 5 && !removing) {
        std::fprintf(stderr, "usage: %s LIBRARY CLASS PREFIX COUNT [remove]\n", argv[0]);
        return 2;
    }
    void* library = loadLibrary(argv[1]);
    if (!library)
        return 2;
    auto create = reinterpret_cast<kestr_createShellContextMenuForUser_fn>(
        dlsym(library, "kestr_createShellContextMenuForUser"));
    auto remove = reinterpret_cast<kestr_removeShellContextMenuForUser_fn>(
        dlsym(library, "kestr_removeShellContextMenuForUser"));
    if (!create || !remove)
        return 2;
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
        const std::string verb = std::string(argv[3]) + "-" + std::to_string(i);
        const std::string command = "\"/usr/bin/" + verb + "\" -ifile \"%L\"";
        const std::string applicationId = "{" + verb + "}";
        SShellError out {9, 9};
        if (removing)
            remove(&out, argv[2], "another name", applicationId.c_str());
        else
            create(&out, argv[2], verb.c_str(), command.c_str(), applicationId.c_str());
        if (out.code != 0) {
            std::fprintf(stderr, "%s: {%u, %u}\n", verb.c_str(), out.category, out.code);
            return 1;
        }
    }
    return 0;
}
