// Reads one key of a desktop entry with GLib's parsers, as file managers read
// it, for the shell scripts among the tests:
//
//   desktop_entry FILE GROUP KEY          the value, unescaped
//   desktop_entry FILE GROUP KEY --raw    the value as written
//   desktop_entry FILE GROUP KEY --argv   an Exec value split into its
//                                         arguments, one a line
// Exit status 1 when the file, group or key cannot be read.
#include <glib.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: desktop_entry FILE GROUP KEY [--raw|--argv]\n");
        return 2;
    }
    const char* mode = argc == 5 ? argv[4] : "";
    GKeyFile* file = g_key_file_new();
    int status = 1;
    if (g_key_file_load_from_file(file, argv[1], G_KEY_FILE_NONE, nullptr)) {
        gchar* value = std::strcmp(mode, "--raw") == 0 ? g_key_file_get_value(file, argv[2], argv[3], nullptr)
                                                     : g_key_file_get_string(file, argv[2], argv[3], nullptr);
        if (value && std::strcmp(mode, "--argv") == 0) {
            gchar** parts = nullptr;
            if (g_shell_parse_argv(value, nullptr, &parts, nullptr)) {
                for (gchar** p = parts; *p; ++p)
                    std::printf("%s\n", *p);
                g_strfreev(parts);
                status = 0;
            }
        } else if (value) {
            std::printf("%s\n", value);
            status = 0;
        }
        g_free(value);
    }
    g_key_file_free(file);
    return status;
}
