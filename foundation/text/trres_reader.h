#pragma once
// Reader of the translation resource format: @include directives at the head
// of the text, then @begin ... @end blocks with @context, @src and @tr parts.
// The reader opens nothing and keeps nothing: it reports what it finds to a
// callback, and the caller follows includes with readers of its own.

#include "foundation/errors/error_records.h"
#include "foundation/io/streams.h"
#include "foundation/sync/sync.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace quarvel::trres::internal {

template <typename CharT>
class ITrResReadCallback {
public:
    using String = std::basic_string<CharT>;

    virtual ~ITrResReadCallback() = default;
    virtual void onInclude(const String& path) = 0;
    // The format has no syntax for the next two; they complete the interface
    // for loaders that keep named entries.
    virtual void onEntryReference(const String& name, const String& text) = 0;
    virtual void onNamedEntry(const String& name, const String& context, const String& source, const String& text) = 0;
    virtual void onEntry(const String& context, const String& source, const String& translation) = 0;
};

class TrResReader {
public:
    TrResReader() = default;
    ~TrResReader();
    TrResReader(const TrResReader&) = delete;
    TrResReader& operator=(const TrResReader&) = delete;

    // {5, 5} for a null input; {0, 0} otherwise, however malformed the text:
    // what cannot be read is skipped, invalid UTF-8 in the reported texts
    // too. A null callback reads without reporting.
    SErrorCode parse(io::internal::IIStream<char>* input, ITrResReadCallback<char>* callback);

    // Ends a running parse after the current report: later directives and
    // blocks are read no further or not reported. Safe from any thread and
    // from inside a callback; parse() clears it when it starts.
    void stop();

private:
    struct Entry {
        std::string context;
        std::string source;
        std::string translation;
    };

    std::size_t lookAhead(std::size_t count);
    int peekByte();
    void consume(std::size_t count);
    bool testKeyword(const char* name);
    bool acceptKeyword(const char* name);
    bool keywordFollows();

    bool skipBlanks();
    void skipBlanksAndComments();
    bool readInclude(std::string& path);
    bool readBlock(Entry& entry);
    bool readContext(std::string& context);
    std::string readText();
    void appendUnicodeEscape(std::string& text, char letter);
    bool moveToNextBegin();
    bool stopRequested() { return m_stop.get(); }

    sync::LockedFlag m_stop{false};
    std::deque<char> m_buffer;
    io::internal::IIStream<char>* m_input = nullptr;
    ITrResReadCallback<char>* m_callback = nullptr;
    // Set once the input has failed or run dry, so no loop asks it again.
    bool m_inputDone = false;
};

} // namespace quarvel::trres::internal
