#pragma once
// Sets or unsets environment variables, or changes the current folder, for
// one test and puts them back after, also when an assertion ends it early.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace brevinor::test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
        if (!m_emptyFolder.empty()) {
            std::error_code ignored;
            std::filesystem::remove(m_emptyFolder, ignored);
        }
    }

    void set(const std::string& name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    // Sets each variable to its value; returns them as "NAME=value ..." for
    // a test's messages.
    std::string setAll(const std::vector<std::pair<const char*, const char*>>& variables)
    {
        std::string text;
        for (const auto& [name, value] : variables) {
            set(name, std::string(value));
            text += (text.empty() ? "" : " ") + std::string(name) + "=" + value;
        }
        return text;
    }

    // libproxy reads the desktop's settings through plugins when the machine
    // has them; an empty plugin folder leaves it the environment alone, which
    // the tests control. Every proxy variable starts unset. The folder goes
    // with the scope.
    void proxyFromEnvironmentOnly()
    {
        if (m_emptyFolder.empty()) {
            std::string folder = (std::filesystem::temp_directory_path() / "brevinor-no-libproxy-plugins-XXXXXX").string();
            if (::mkdtemp(folder.data()))
                m_emptyFolder = folder;
        }
        set("PX_MODULE_PATH", m_emptyFolder);
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy",
                                 "NO_PROXY", "ftp_proxy", "all_proxy", "ALL_PROXY"})
            set(name, std::nullopt);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
    std::string m_emptyFolder;
};

// The current folder the scope began in, given back at its end.
class ScopedCurrentDir {
public:
    ScopedCurrentDir() : m_previous(std::filesystem::current_path()) {}
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;
    ~ScopedCurrentDir()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
    }

    // False, and the current folder stays, when `folder` cannot be entered.
    [[nodiscard]] bool enter(const std::filesystem::path& folder)
    {
        std::error_code error;
        std::filesystem::current_path(folder, error);
        return !error;
    }

private:
    const std::filesystem::path m_previous;
};

} // namespace brevinor::test
