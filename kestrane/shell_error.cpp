#include "kestrane/shell_error.h"

namespace quarvel::shell {

namespace {

struct SMappedResult {
    int value;
    std::uint32_t code;
};

// The documented return values of the shell's file operation.
constexpr SMappedResult mappedResults[] = {
    {0x71, 1000}, // DE_SAMEFILE
    {0x72, 1001}, // DE_MANYSRC1DEST
    {0x73, 1002}, // DE_DIFFDIR
    {0x74, 1003}, // DE_ROOTDIR
    {0x75, 1004}, // DE_OPCANCELLED
    {0x76, 1005}, // DE_DESTSUBTREE
    {0x78, 1006}, // DE_ACCESSDENIEDSRC
    {0x79, 1007}, // DE_PATHTOODEEP
    {0x7A, 1008}, // DE_MANYDEST
    {0x7C, 1009}, // DE_INVALIDFILES
    {0x7D, 1010}, // DE_DESTSAMETREE
    {0x7E, 1011}, // DE_FLDDESTISFILE
    {0x80, 1012}, // DE_FILEDESTISFLD
    {0x81, 1013}, // DE_FILENAMETOOLONG
    {0x82, 1014}, // DE_DEST_IS_CDROM
    {0x83, 1015}, // DE_DEST_IS_DVD
    {0x84, 1016}, // DE_DEST_IS_CDRECORD
    {0x85, 1017}, // DE_FILE_TOO_LARGE
    {0x86, 1018}, // DE_SRC_IS_CDROM
    {0x87, 1019}, // DE_SRC_IS_DVD
    {0x88, 1020}, // DE_SRC_IS_CDRECORD
    {0xB7, 1021}, // DE_ERROR_MAX
    {0x402, 1}, // unspecified error
    {0x10000, 1022}, // ERRORONDEST
    {0x10074, 1023}, // DE_ROOTDIR | ERRORONDEST
};

} // namespace

SShellError fromHresult(std::int32_t hresult)
{
    if (hresult >= 0)
        return shellResult(CategoryNone, 0);
    return shellResult(CategoryOs, static_cast<std::uint32_t>(hresult) & 0xFFFFu);
}

SShellError resolveShellError(int fileOperationResult)
{
    for (const auto& mapped : mappedResults)
        if (mapped.value == fileOperationResult)
            return shellResult(CategoryOwn, mapped.code);
    return shellResult(CategoryOs, static_cast<std::uint32_t>(fileOperationResult));
}

} // namespace quarvel::shell
