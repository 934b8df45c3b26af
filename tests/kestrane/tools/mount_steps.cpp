// Runs in a private user and mount namespace (started by `unshare -rm`):
// makes the mounts it is told, in order, and deletes through the library's
// exported entry point, printing each result as "{category, code}" on a line
// of its own. Exits 77 with the reason on standard error when a mount is not
// allowed here. Without mounts among its steps it needs no namespace, so it
// also deletes in a process of its own under limits (`prlimit`).
//
// usage: LIBRARY STEP...; a step is one of
//   bind SOURCE TARGET    bind mount
//   tmpfs TARGET          a fresh file system of its own
//   good PATH             kestr_deleteDir for good
//   trash PATH            kestr_deleteDir to the Trash
#include "kestrane/kestrane.h"
#include "tests/kestrane/tools/load_library.h"

#include <dlfcn.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIBRARY STEP...\n", argv[0]);
        return 2;
    }
    void* library = loadLibrary(argv[1]);
    if (!library)
        return 2;
    auto deleteDir = reinterpret_cast<kestr_deleteDir_fn>(dlsym(library, "kestr_deleteDir"));
    if (!deleteDir)
        return 2;
    for (int i = 2; i < argc; ++i) {
        const std::string step = argv[i];
        const int operands = step == "bind" ? 2 : 1;
        if (i + operands >= argc) {
            std::fprintf(stderr, "%s: missing operand\n", step.c_str());
            return 2;
        }
        const char* first = argv[i + 1];
        const char* second = operands == 2 ? argv[i + 2] : nullptr;
        i += operands;
        if (step == "bind" || step == "tmpfs") {
            const int rc = step == "bind" ? mount(first, second, nullptr, MS_BIND, nullptr)
                                          : mount("tmpfs", first, "tmpfs", 0, "size=1m");
            if (rc != 0) {
                std::fprintf(stderr, "%s mount not allowed here: %s\n", step.c_str(), std::strerror(errno));
                return 77;
            }
        } else if (step == "good" || step == "trash") {
            SShellError out {9, 9};
            deleteDir(&out, first, step == "trash", false);
            std::printf("{%u, %u}\n", out.category, out.code);
        } else {
            std::fprintf(stderr, "unknown step %s\n", step.c_str());
            return 2;
        }
    }
    return 0;
}
