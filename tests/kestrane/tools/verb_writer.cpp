// Writes COUNT tagged verbs named PREFIX-0 .. PREFIX-(COUNT-1) into class
// CLASS through the library's exported entry point; exits non-zero at the
// first call that fails.
#include "kestrane/kestrane.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s LIBRARY CLASS PREFIX COUNT\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto create = reinterpret_cast<kestr_createShellContextMenuForUser_fn>(
        dlsym(library, "kestr_createShellContextMenuForUser"));
    if (!create)
        return 2;
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
        const std::string verb = std::string(argv[3]) + "-" + std::to_string(i);
        const std::string command = "\"/usr/bin/" + verb + "\" -ifile \"%L\"";
        SShellError out {9, 9};
        create(&out, argv[2], verb.c_str(), command.c_str(), ("{" + verb + "}").c_str());
        if (out.code != 0) {
            std::fprintf(stderr, "%s: {%u, %u}\n", verb.c_str(), out.category, out.code);
            return 1;
        }
    }
    return 0;
}
