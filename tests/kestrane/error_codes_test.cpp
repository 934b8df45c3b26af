// An errno value reaches the deletion's caller only through fileOpCode: a
// conversion or comparison between the two spaces that compiled would let
// EEXIST (17) be read as a file operation's number, or 183 as an errno.
#include "kestrane/linux/error_codes.h"

#include <type_traits>
#include <utility>

namespace {

using quarvel::shell::platform::Errno;
using quarvel::shell::platform::FileOpCode;

template <typename A, typename B, typename = void>
struct Comparable : std::false_type {};
template <typename A, typename B>
struct Comparable<A, B, std::void_t<decltype(std::declval<A>() == std::declval<B>())>> : std::true_type {};

// `return err;` and `return EEXIST;` in a function that answers a file
// operation's number.
static_assert(!std::is_convertible_v<Errno, FileOpCode>);
static_assert(!std::is_convertible_v<int, FileOpCode>);
static_assert(!std::is_constructible_v<FileOpCode, Errno>);
// The other way: a file operation's number taken for an errno value.
static_assert(!std::is_convertible_v<FileOpCode, Errno>);
static_assert(!std::is_constructible_v<Errno, FileOpCode>);
static_assert(!std::is_invocable_v<decltype(&quarvel::shell::platform::fileOpCode), FileOpCode>);
// A number unwrapped without saying so.
static_assert(!std::is_convertible_v<FileOpCode, int>);
static_assert(!std::is_convertible_v<Errno, int>);
static_assert(!Comparable<Errno, FileOpCode>::value);
static_assert(!Comparable<FileOpCode, Errno>::value);
// `rc == EEXIST` where rc is a file operation's number: the errno names are
// plain ints, so a file operation's number compares with its own kind only;
// an errno value still compares with the errno names.
static_assert(!Comparable<FileOpCode, int>::value);
static_assert(Comparable<FileOpCode, FileOpCode>::value);
static_assert(Comparable<Errno, int>::value);

} // namespace
