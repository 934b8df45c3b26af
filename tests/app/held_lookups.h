#pragma once
// The name lookups that the LD_PRELOADed fixture tests/fixtures/held_lookup.c
// holds (the ctest app_held_lookup runs the tests that need it). Any name
// under "held.test" blocks until released; on leaving, the fixture is set to
// let every held lookup go.

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace brevinor::test {

class HeldLookups {
public:
    HeldLookups()
        : m_count(reinterpret_cast<int (*)()>(::dlsym(RTLD_DEFAULT, "brevinor_held_lookups")))
        , m_hold(reinterpret_cast<void (*)(int)>(::dlsym(RTLD_DEFAULT, "brevinor_hold_lookups")))
    {
        if (available())
            m_hold(1);
    }
    ~HeldLookups()
    {
        if (available())
            m_hold(0);
    }
    HeldLookups(const HeldLookups&) = delete;
    HeldLookups& operator=(const HeldLookups&) = delete;

    bool available() const { return m_count && m_hold; }
    // LD_PRELOAD names the fixture: the run is the one for these tests, so
    // a fixture that did not load is a failure there, not a reason to skip.
    static bool wanted()
    {
        const char* preload = std::getenv("LD_PRELOAD");
        return preload && std::strstr(preload, BREVINOR_TEST_HELD_LOOKUP);
    }
    int count() const { return m_count(); }
    void release() { m_hold(0); }
    void hold() { m_hold(1); }

private:
    int (*m_count)();
    void (*m_hold)(int);
};

} // namespace brevinor::test
