// The mapping of shell file-operation results, through the exported entry
// point. Expected pairs are the documented DE_* return values of the Windows
// file operation and the library's own code range 1000..1023 in their order.
#include "kestrane_library.h"

#include <gtest/gtest.h>

using namespace kestrane_test;

TEST(ResolveShellError, Table)
{
    struct Case {
        int value;
        SShellError expected;
    };
    const Case cases[] = {
        {0, {1, 0}},
        {-1, {1, 0xFFFFFFFF}},
        {0x70, {1, 0x70}}, // just below the documented range
        {0x71, {5, 1000}},
        {0x72, {5, 1001}},
        {0x73, {5, 1002}},
        {0x74, {5, 1003}},
        {0x75, {5, 1004}},
        {0x76, {5, 1005}},
        {0x77, {1, 0x77}}, // gap
        {0x78, {5, 1006}},
        {0x79, {5, 1007}},
        {0x7A, {5, 1008}},
        {0x7B, {1, 0x7B}}, // gap
        {0x7C, {5, 1009}},
        {0x7D, {5, 1010}},
        {0x7E, {5, 1011}},
        {0x7F, {1, 0x7F}}, // gap
        {0x80, {5, 1012}},
        {0x81, {5, 1013}},
        {0x82, {5, 1014}},
        {0x83, {5, 1015}},
        {0x84, {5, 1016}},
        {0x85, {5, 1017}},
        {0x86, {5, 1018}},
        {0x87, {5, 1019}},
        {0x88, {5, 1020}},
        {0x89, {1, 0x89}}, // first of the undocumented run
        {0xB6, {1, 0xB6}}, // last of it
        {0xB7, {5, 1021}},
        {0xB8, {1, 0xB8}},
        {0x401, {1, 0x401}},
        {0x402, {5, 1}},
        {0x403, {1, 0x403}},
        {0xFFFF, {1, 0xFFFF}},
        {0x10000, {5, 1022}},
        {0x10001, {1, 0x10001}},
        {0x10074, {5, 1023}},
        {0x10071, {1, 0x10071}}, // ERRORONDEST only combines with DE_ROOTDIR
        {-0x402, {1, 0xFFFFFBFE}},
        {0x7FFFFFFF, {1, 0x7FFFFFFF}},
        {static_cast<int>(0x80000000u), {1, 0x80000000}},
    };
    for (const auto& c : cases) {
        SShellError out = untouched();
        kestrane().resolveShellError(&out, c.value);
        EXPECT_EQ(out, c.expected) << "value 0x" << std::hex << c.value;
    }
}

TEST(ResolveShellError, NullResultIsDropped)
{
    kestrane().resolveShellError(nullptr, 0x402);
    kestrane().resolveShellError(nullptr, 0);
}
