#pragma once
// Reader of properties files: "name = value" or "name: value" lines with "#"
// and "!" comments, backslash escapes and lines continued by a trailing
// backslash. Every entry goes to a setter the caller provides.

#include "foundation/errors/error_records.h"
#include "foundation/sync/sync.h"
#include "foundation/text/text_readers.h"
#include "foundation/text/variables.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

namespace quarvel::file {

// `encoding` is the ETextEncoding value the text reader assumes for a file
// without a byte-order mark. Every shorter form fills in its defaults and
// calls the full one.
template <typename CharT>
class IPropertiesFileReader {
public:
    using String = std::basic_string<CharT>;
    using Setter = vars::internal::IVariablesSetter<CharT>;
    using Filter = vars::internal::IVariablesFilter<CharT>;
    using Expander = vars::internal::IVariablesExpander<CharT>;

    virtual ~IPropertiesFileReader() = default;
    // The filter is consulted only when `unfiltered` is false; the prefix is
    // put in front of every name.
    virtual SErrorCode read(const String& path, Setter* setter, Filter* filter, Expander* expander, bool unfiltered,
                            const String& prefix, std::uint32_t encoding) = 0;
    virtual SErrorCode read(const String& path, Setter* setter, Filter* filter, Expander* expander, bool unfiltered,
                            std::uint32_t encoding) = 0;
    // Consults the filter whenever one is given.
    virtual SErrorCode read(const String& path, Setter* setter, Filter* filter, Expander* expander,
                            std::uint32_t encoding) = 0;
    virtual SErrorCode read(const String& path, Setter* setter, bool unfiltered, const String& prefix,
                            std::uint32_t encoding) = 0;
    virtual SErrorCode read(const String& path, Setter* setter, std::uint32_t encoding) = 0;
    // Asks a running read, from any thread, to stop before its next line.
    virtual void cancel() = 0;
};

namespace internal {

// Joins physical lines into logical ones: drops comment and empty lines and
// follows a trailing backslash to the next line.
class PropertiesLineJoiner {
public:
    // True when `line` completed a logical line; take() hands it out.
    bool add(std::string line);
    // A continued line still waits for the rest.
    bool pending() const { return m_continuing; }
    std::string take();

private:
    std::string m_logical;
    bool m_continuing = false;
};

// Name and value of one logical line, with the escapes resolved. The name is
// not trimmed yet.
void splitPropertiesLine(const std::string& logical, std::string& name, std::string& value);

struct PropertiesTarget {
    vars::internal::IVariablesSetter<char>* setter = nullptr;
    vars::internal::IVariablesFilter<char>* filter = nullptr;
    vars::internal::IVariablesExpander<char>* expander = nullptr;
    bool unfiltered = true;
    std::string prefix;
};

// Runs the lines that `nextLine` delivers into the target until the lines end
// or `canceled` says so. `nextLine` returns false when there is no more line;
// a code it leaves in its second argument then says the text could not be
// read. Returns the first failure: of the setter, or of the reading, which
// also drops an entry still waiting for its continuation; else {0, 0}.
SErrorCode readPropertiesLines(const std::function<bool(std::string&, SErrorCode&)>& nextLine,
                               const std::function<bool()>& canceled, const PropertiesTarget& target);

// `Reader` is the text-file reader type: constructible without arguments, with
// open(path, encoding), readLine(line) and lastError().
template <typename CharT, typename Reader = TextFileReader<CharT>>
class PropertiesFileReader : public IPropertiesFileReader<CharT> {
    static_assert(std::is_same_v<CharT, char>, "properties files are read as UTF-8");

public:
    using typename IPropertiesFileReader<CharT>::String;
    using typename IPropertiesFileReader<CharT>::Setter;
    using typename IPropertiesFileReader<CharT>::Filter;
    using typename IPropertiesFileReader<CharT>::Expander;

    PropertiesFileReader() = default;
    // A read still running on another thread stops before its next line.
    ~PropertiesFileReader() override { m_cancel.set(true); }
    PropertiesFileReader(const PropertiesFileReader&) = delete;
    PropertiesFileReader& operator=(const PropertiesFileReader&) = delete;

    SErrorCode read(const String& path, Setter* setter, Filter* filter, Expander* expander, bool unfiltered,
                    const String& prefix, std::uint32_t encoding) override
    {
        if (path.empty() || !setter)
            return err::libError(err::InvalidArgument);
        m_cancel.set(false);
        Reader reader;
        const SErrorCode opened = reader.open(path, encoding);
        if (!err::isOk(opened))
            return opened;
        // A line cut by a failed read is not used: it ends the reading.
        const auto nextLine = [&reader](std::string& line, SErrorCode& failure) {
            const bool more = reader.readLine(line);
            failure = reader.lastError();
            return more && err::isOk(failure);
        };
        return readPropertiesLines(nextLine, [this] { return m_cancel.get(); },
                                   PropertiesTarget{setter, filter, expander, unfiltered, prefix});
    }

    SErrorCode read(const String& path, Setter* setter, Filter* filter, Expander* expander, bool unfiltered,
                    std::uint32_t encoding) override
    {
        return read(path, setter, filter, expander, unfiltered, String(), encoding);
    }

    SErrorCode read(const String& path, Setter* setter, Filter* filter, Expander* expander,
                    std::uint32_t encoding) override
    {
        return read(path, setter, filter, expander, false, String(), encoding);
    }

    SErrorCode read(const String& path, Setter* setter, bool unfiltered, const String& prefix,
                    std::uint32_t encoding) override
    {
        return read(path, setter, nullptr, nullptr, unfiltered, prefix, encoding);
    }

    SErrorCode read(const String& path, Setter* setter, std::uint32_t encoding) override
    {
        return read(path, setter, nullptr, nullptr, true, String(), encoding);
    }

    void cancel() override { m_cancel.set(true); }

private:
    sync::LockedFlag m_cancel{false};
};

} // namespace internal

} // namespace quarvel::file
