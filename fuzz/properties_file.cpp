// A properties file (the second translation format) from arbitrary bytes,
// through the text reader's decoding. The first byte picks the encoding the
// reader assumes for a file without a byte-order mark.
#include "foundation/text/properties_reader.h"
#include "foundation/text/text_encoding.h"
#include "fuzz_support.h"

namespace {

class Sink : public quarvel::vars::internal::IVariablesSetter<char> {
public:
    SErrorCode setVariable(const String& name, const String& value,
                           const quarvel::vars::internal::SVariableOptions*) override
    {
        return setVariable(name, value);
    }
    SErrorCode setVariable(const String& name, const String& value) override
    {
        total += name.size() + value.size();
        return {0, 0};
    }
    SErrorCode removeVariable(const String&) override { return {0, 0}; }
    SErrorCode clearVariables() override { return {0, 0}; }
    std::size_t total = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quarvel::file;
    static const std::uint32_t encodings[] = {None, Utf8, Utf16BE, Utf16LE};
    if (size == 0)
        return 0;
    const std::uint32_t encoding = encodings[data[0] % 4];
    const std::string path = fuzz_support::writeScratchFile(data + 1, size - 1, "input.properties");
    internal::PropertiesFileReader<char> reader;
    Sink sink;
    reader.read(path, &sink, nullptr, nullptr, true, "prefix.", encoding);
    return 0;
}
