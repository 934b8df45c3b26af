// The translation-file reader over arbitrary bytes: it must report or skip,
// never crash, hang or read out of bounds.
#include "foundation/io/memory_streams.h"
#include "foundation/text/trres_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Adds up the lengths of what the reader reports. An include path is only counted, not opened, so
// a run depends on the input bytes alone.
class Sink : public quarvel::trres::internal::ITrResReadCallback<char> {
public:
    void onInclude(const std::string& path) override { total += path.size(); }
    void onEntryReference(const std::string&, const std::string&) override {}
    void onNamedEntry(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    void onEntry(const std::string& context, const std::string& source, const std::string& text) override
    {
        total += context.size() + source.size() + text.size();
    }
    std::size_t total = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The vector copies exactly size bytes; a size of 0 gives an empty stream, which the reader
    // has to bear as well.
    quarvel::io::IStreamBytes input(std::vector<char>(data, data + size));
    Sink sink;
    quarvel::trres::internal::TrResReader reader;
    // No outcome is compared here, so an input fails only when the parse itself crashes, hangs or
    // trips a sanitizer.
    reader.parse(&input, &sink);
    return 0;
}
