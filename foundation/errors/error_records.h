#pragma once
// Result records: every fallible operation returns one of these by value.
// A pair is {type, code}; code 0 is success whatever the type.

#include <cstdint>
#include <string>

struct SErrorCode {
    std::int32_t type = 0;
    std::int32_t code = 0;
};

struct SError {
    std::int32_t type = 0;
    std::int32_t code = 0;
    std::int32_t subType = 0;
    std::int32_t subCode = 0;
};

struct SErrorChain {
    SErrorCode first;
    SErrorCode second;
    SErrorCode third;
};

inline bool operator==(const SErrorCode& a, const SErrorCode& b) { return a.type == b.type && a.code == b.code; }
inline bool operator!=(const SErrorCode& a, const SErrorCode& b) { return !(a == b); }
inline bool operator==(const SError& a, const SError& b)
{
    return a.type == b.type && a.code == b.code && a.subType == b.subType && a.subCode == b.subCode;
}
inline bool operator!=(const SError& a, const SError& b) { return !(a == b); }
inline bool operator==(const SErrorChain& a, const SErrorChain& b)
{
    return a.first == b.first && a.second == b.second && a.third == b.third;
}
inline bool operator!=(const SErrorChain& a, const SErrorChain& b) { return !(a == b); }

namespace quarvel::err {

// What the code word of a pair holds.
enum EErrorType : std::int32_t {
    Win32 = 1,    // operating-system error number (Win32 numbering on every platform)
    CRuntime = 3, // C runtime errno from a failed file open
    Library = 5,  // the program's own codes (ELibError)
    Curl = 50,    // libcurl result code
    Http = 51,    // HTTP status that a request counts as its failure
    CryptoPP = 53,// Crypto++ exception error type (0..6)
    Skein = 54,   // non-zero Skein status
};

// The program's own codes (type 5).
enum ELibError : std::int32_t {
    EndOfInput = 3,
    InvalidArgument = 5,
    NullPointer = 6,
    AlreadyOpen = 7,
    AlreadyRunning = 8,
    BufferTooSmall = 10,
    NullOutputBuffer = 16,
    NoInputStream = 17,
    NoOutputStream = 18,
    OutputSmallerThanInput = 21,
    EmptyPath = 40,
    FileNotFound = 41,
    FileNotOpened = 42,
    ReadFailed = 45,
    ReaderAlreadyOpen = 54,
    InputStreamFailed = 60,
    OutputStreamFailed = 61,
    NotServed = 70,
    LibraryNotAvailable = 90,
    NotOpen = 104,
    NoFileName = 200,
    SeekFailed = 204,
    NoDecoder = 205,
    NoRunnable = 300,
    TaskNotStarted = 303,
    ThreadBodyRaised = 304, // the thread's body threw instead of returning a result
    NoLoaderFactory = 630,
    UnknownOneShotAlgorithm = 700,
    Canceled = 1004,
    EmptySendToPath = 1300,
    NoHttpRequest = 3000,
    ProxyPortInvalid = 3001,           // not a number from 1 to 65535
    ProxyAddressInvalid = 3002,        // no host name, IPv4 or bracketed IPv6 address (with an optional port)
    ProxyAddressHasCredentials = 3003, // user information ("user:password@") in the address
    SystemProxyNotHttp = 3004,         // the system names a proxy of another kind (SOCKS, HTTPS)
    ProxyPasswordHasControlCharacter = 3005, // a line break, tab or other control character in the password
    ProxyUserNameHasColon = 3006,      // Basic authentication would read what follows the ':' as the password
    HashUpdateFailed = 4000,
    HashFinalFailed = 4001,
    CheckValueException = 4002,
    CheckValueDiffers = 4003,
    InputShorterThanHeader = 4004,
    InputShorterThanStoredSize = 4005,
    NotInitialised = 4006,
    KeyAlreadySet = 4007,
    HashInitFailed = 4008,
    EncryptException = 4020,
    DecryptException = 4021,
    WrongKeySize = 4040,
    WrongIvSize = 4041,
    PasswordHashFailed = 4042,
    CipherBufferTooSmall = 4060,
    LangListParseFailed = 22112,
    LangListException = 22120,
};

constexpr SErrorCode ok() { return {}; }
constexpr SErrorCode libError(std::int32_t code) { return {Library, code}; }

inline bool isOk(const SErrorCode& e) { return e.code == 0; }
inline bool isOk(const SError& e) { return e.code == 0 && e.subCode == 0; }
inline bool isOk(const SErrorChain& e) { return e.first.code == 0 && e.second.code == 0 && e.third.code == 0; }

std::string errorText(const SErrorCode& first);
std::string errorText(const SErrorCode& first, const SErrorCode& second);
std::string errorText(const SErrorCode& first, const SErrorCode& second, const SErrorCode& third);
std::string errorText(const SError& error);
std::string errorText(const SErrorChain& chain);

} // namespace quarvel::err
