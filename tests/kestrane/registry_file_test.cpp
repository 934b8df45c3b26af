// What belongs to the Linux registry file alone.
#include "test_files.h"

#include "kestrane/linux/registry_linux.h"

#include <gtest/gtest.h>

using namespace quarvel::shell::platform;

TEST(RegistryFile, AnUnreadableFileIsNotOverwritten)
{
    const std::string path = kestrane_test::makeTempFolder("broken") + "/registry.xml";
    kestrane_test::writeFile(path, "<registry><key name=");
    LinuxRegistry broken(path);
    RegHandle key = nullptr;
    EXPECT_EQ(broken.createKey(broken.currentUser(), u"Software", KeyAllAccess, key), 1009u);
    EXPECT_EQ(kestrane_test::readFile(path), "<registry><key name=");
}

TEST(RegistryFile, TheRootKeyCannotBeDeleted)
{
    LinuxRegistry registry(kestrane_test::makeTempFolder("root") + "/registry.xml");
    EXPECT_EQ(registry.deleteKey(registry.currentUser(), u""), RegAccessDenied);
}
