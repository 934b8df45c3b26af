/*
 * Drives PropertiesFileReader in two ways: over fixture files through its default line source, and
 * over a ScriptedReader that plays lines held in g_script. In both, a RecordingSetter collects the
 * delivered pairs, and the tests compare these and the returned SErrorCode with what is expected.
 * The script is global because the reader constructs its own line source and a test cannot hand
 * one in. A scripted test therefore calls setScript first, then adjusts single fields of g_script,
 * then reads.
 */
#include "foundation/text/properties_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using quarvel::file::internal::PropertiesFileReader;
using quarvel::vars::internal::IVariablesExpander;
using quarvel::vars::internal::IVariablesFilter;
using quarvel::vars::internal::IVariablesSetter;
using quarvel::vars::internal::SVariableOptions;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string fixturePath(const std::string& name)
{
    return std::string(BREVINOR_TEST_DATA_DIR) + "/properties/" + name;
}

// Records every pair; fails the calls whose (1-based) numbers it is given.
class RecordingSetter : public IVariablesSetter<char> {
public:
    // Appends the pair before it looks at failures, so a call told to fail still appears in pairs.
    // The call's number is the size of pairs after the append: with failures {{2, {1, 5}}} the
    // second pair is recorded and answered with {1, 5}.
    SErrorCode setVariable(const std::string& name, const std::string& value,
                           const SVariableOptions* options) override
    {
        EXPECT_NE(options, nullptr);
        // EXPECT_NE records a failure but lets the function run on, so the null check is still
        // needed before the fields are read.
        if (options) {
            EXPECT_FALSE(options->flag);
            EXPECT_EQ(options->kind, 1u);
        }
        pairs.emplace_back(name, value);
        if (onSet)
            onSet();
        for (const auto& failure : failures) {
            if (failure.first == pairs.size())
                return failure.second;
        }
        return {};
    }
    SErrorCode setVariable(const std::string&, const std::string&) override
    {
        ADD_FAILURE() << "the reader passes options";
        return {};
    }
    SErrorCode removeVariable(const std::string&) override { return {}; }
    SErrorCode clearVariables() override { return {}; }

    Pairs pairs;
    std::vector<std::pair<std::size_t, SErrorCode>> failures;
    // Runs inside setVariable, on the reading thread, after the pair is stored and before the
    // result is returned. A callback can therefore count the new pair or cancel the reader in
    // mid-call.
    std::function<void()> onSet;
};

// Lines handed out by the reader under test instead of a file. Every reader
// it constructs plays the current script.
struct Script {
    std::vector<std::string> lines;
    // From this line on readLine still says true but leaves a read error.
    std::size_t failAt = static_cast<std::size_t>(-1);
    // After the lines, "endless=1" for ever.
    bool endless = false;
    SErrorCode openResult;
    std::string openedPath;
    // Differs from the encodings the scripted tests pass (0 and 20), so a match proves that open
    // stored its argument.
    std::uint32_t openedEncoding = 99;
    int opens = 0;
};
Script g_script;

// Stands in for the text reader as the second template argument. The position and the error belong
// to the object, while the script and the record of open calls are global. The position is never
// rewound, so replaying the script takes a new object.
class ScriptedReader {
public:
    SErrorCode open(const std::string& path, std::uint32_t encoding)
    {
        ++g_script.opens;
        g_script.openedPath = path;
        g_script.openedEncoding = encoding;
        return g_script.openResult;
    }
    bool readLine(std::string& line)
    {
        const std::size_t index = m_next++;
        if (index >= g_script.failAt) {
            line.clear();
            m_error = {5, 45};
            // True together with an error means the caller must ask lastError even after a
            // successful call; the return value alone does not reveal the failure.
            return true;
        }
        if (index < g_script.lines.size()) {
            line = g_script.lines[index];
            return true;
        }
        if (g_script.endless) {
            line = "endless=1";
            return true;
        }
        return false;
    }
    SErrorCode lastError() { return m_error; }

private:
    std::size_t m_next = 0;
    SErrorCode m_error;
};

using ScriptedPropertiesReader = PropertiesFileReader<char, ScriptedReader>;

void setScript(std::vector<std::string> lines)
{
    // Replacing the whole script also resets failAt, endless, openResult and the open count, so
    // nothing leaks from an earlier test. Settings made before this call would be lost.
    g_script = Script{};
    g_script.lines = std::move(lines);
}

// Used for both the continuations and the crlf fixture, so the kind of line ending must not change
// the pairs. The blank at the end of "still kept " belongs to the value.
const Pairs kContinuations = {
    {"long", "one, two, three"}, {"empty.line", "ab"},  {"two.backslashes", "c:\\"},
    {"next", "d"},               {"only.backslash.follows", ""}, {"multiname", "v"},
    {"at.end", "still kept "},
};

struct FileCase {
    const char* file;
    Pairs expected;
};

// The pairs are compared as vectors, so their order counts too. Literals such as "\xC3\x9F" "e"
// are split because a hex escape takes every hex digit that follows, and the letter e would become
// part of it.
const FileCase kFileCases[] = {
    {"separators.properties",
     {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5   "}, {"f", ""}, {"g h i", ""},
      {"j", "x=y:z"}, {"k=l", "m"}, {"n:o", "p"}, {"url", "http://example.org/path#frag"}}},
    {"comments.properties", {{"key1", "value # not a comment"}, {"key2", "first second"}, {"key3", "x"}}},
    {"continuations.properties", kContinuations},
    {"crlf.properties", kContinuations},
    {"escapes.properties",
     {{"tabs", "a\tb\nc\rd"},
      {"nametwithnletters", "plain"},
      {"backslash.n", "x\\\ny"},
      {"escaped.other", "q#"},
      {"leading", "spaced"},
      {"utf8", "Gr\xC3\xBC\xC3\x9F" "e"},
      {"unicode", "caf\xC3\xA9"},
      {"astral", "\xF0\x9F\x98\x80 smile"},
      {"upper", "\xC3\x89"},
      {"lone", "\xEF\xBF\xBD!"},
      {"short", "u12"},
      {"nothex", "uZZZZ"}}},
    {"utf16le_mark.properties", {{"gr\xC3\xBC\xC3\x9F", "Gr\xC3\xBC\xC3\x9F" "e"}, {"smile", "\xF0\x9F\x98\x80"}}},
};

} // namespace

TEST(PropertiesReader, FixtureFiles)
{
    for (const FileCase& c : kFileCases) {
        SCOPED_TRACE(c.file);
        // A new reader and setter for each file keep one file's pairs out of the next comparison.
        PropertiesFileReader<char> reader;
        RecordingSetter setter;
        EXPECT_EQ(reader.read(fixturePath(c.file), &setter, 0), (SErrorCode{0, 0}));
        EXPECT_EQ(setter.pairs, c.expected);
    }
}

// The hint names the encoding of a file without a mark.
TEST(PropertiesReader, EncodingHint)
{
    PropertiesFileReader<char> reader;
    RecordingSetter setter;
    EXPECT_EQ(reader.read(fixturePath("utf16be_no_mark.properties"), &setter, quarvel::file::Utf16BE),
              (SErrorCode{0, 0}));
    // These are the pairs kFileCases expects from the UTF-16 fixture with a mark, so hint and mark
    // must lead to the same text.
    EXPECT_EQ(setter.pairs, (Pairs{{"gr\xC3\xBC\xC3\x9F", "Gr\xC3\xBC\xC3\x9F" "e"}, {"smile", "\xF0\x9F\x98\x80"}}));
}

// The text reader's open failure comes back unchanged, and the setter hears nothing.
TEST(PropertiesReader, FilesThatCannotBeRead)
{
    // The second path is the directory that holds the fixtures; it must give the same code as a
    // missing file.
    for (const std::string& path : {fixturePath("missing.properties"), std::string(BREVINOR_TEST_DATA_DIR) + "/properties"}) {
        SCOPED_TRACE(path);
        PropertiesFileReader<char> reader;
        RecordingSetter setter;
        EXPECT_EQ(reader.read(path, &setter, 0), (SErrorCode{5, 41}));
        EXPECT_TRUE(setter.pairs.empty());
    }
}

TEST(PropertiesReader, ArgumentsAndOpenFailure)
{
    setScript({"a=1"});
    ScriptedPropertiesReader reader;
    RecordingSetter setter;
    // An empty path and a null setter are both refused before anything is opened, which the open
    // count of 0 confirms.
    EXPECT_EQ(reader.read("", &setter, 0), (SErrorCode{5, 5}));
    EXPECT_EQ(reader.read("x.properties", nullptr, 0), (SErrorCode{5, 5}));
    EXPECT_EQ(g_script.opens, 0);

    // The script still holds "a=1", so the empty pairs below show that no line is delivered once
    // open has failed.
    g_script.openResult = {5, 42};
    EXPECT_EQ(reader.read("x.properties", &setter, 20), (SErrorCode{5, 42}));
    EXPECT_EQ(g_script.openedPath, "x.properties");
    EXPECT_EQ(g_script.openedEncoding, 20u);
    EXPECT_TRUE(setter.pairs.empty());
}

// The filter sees the prefixed name; each read form passes its defaults.
TEST(PropertiesReader, FilterPrefixAndExpander)
{
    // Accepts "a" itself or a name with ".a" in it, so "app.a" passes and "app.blank" does not. It
    // notes each name before deciding, so seen lists the refused ones too.
    struct KeepA : IVariablesFilter<char> {
        bool accept(const std::string& name) override
        {
            seen.push_back(name);
            return name.find(".a") != std::string::npos || name == "a";
        }
        std::vector<std::string> seen;
    };
    // Upper-cases the value and turns the name "blank" into blanks.
    struct Shout : IVariablesExpander<char> {
        void expand(std::string& text) override
        {
            if (text == "blank")
                text = "   ";
            // The cast to unsigned char matters because toupper is undefined for negative values
            // other than EOF.
            for (char& c : text)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    };

    using Read = std::function<SErrorCode(ScriptedPropertiesReader&, RecordingSetter&, KeepA&, Shout&)>;
    struct Case {
        const char* name;
        Read read;
        Pairs expected;
        std::vector<std::string> filterSaw;
    };
    // Each case reads a=1, b=2 and blank=3 through a different overload. With the prefix "app."
    // the filter is asked about app.a, app.b and app.blank, and only app.a is delivered, under its
    // prefixed name. An empty filterSaw means the filter must not be asked at all. In the last
    // case the expander turns the third name into blanks, and that pair must disappear.
    const Case cases[] = {
        {"filter form consults its filter",
         [](auto& r, auto& s, auto& f, auto&) { return r.read("p", &s, &f, nullptr, 0); },
         {{"a", "1"}},
         {"a", "b", "blank"}},
        {"full form with unfiltered true ignores the filter",
         [](auto& r, auto& s, auto& f, auto&) { return r.read("p", &s, &f, nullptr, true, std::string(), 0); },
         {{"a", "1"}, {"b", "2"}, {"blank", "3"}},
         {}},
        {"filter and unfiltered false with a prefix",
         [](auto& r, auto& s, auto& f, auto&) { return r.read("p", &s, &f, nullptr, false, std::string("app."), 0); },
         {{"app.a", "1"}},
         {"app.a", "app.b", "app.blank"}},
        {"prefix without filter",
         [](auto& r, auto& s, auto&, auto&) { return r.read("p", &s, true, std::string("x."), 0); },
         {{"x.a", "1"}, {"x.b", "2"}, {"x.blank", "3"}},
         {}},
        {"expander rewrites both and drops a blanked name",
         [](auto& r, auto& s, auto& f, auto& e) { return r.read("p", &s, &f, &e, true, 0); },
         {{"A", "1"}, {"B", "2"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setScript({"a=1", "b=2", "blank=3"});
        ScriptedPropertiesReader reader;
        RecordingSetter setter;
        KeepA filter;
        Shout expander;
        EXPECT_EQ(c.read(reader, setter, filter, expander), (SErrorCode{0, 0}));
        EXPECT_EQ(setter.pairs, c.expected);
        EXPECT_EQ(filter.seen, c.filterSaw);
    }
}

TEST(PropertiesReader, FirstSetterFailureIsTheResult)
{
    setScript({"a=1", "b=2", "c=3"});
    ScriptedPropertiesReader reader;
    RecordingSetter setter;
    // The second and third pairs both fail; the first of the two codes is returned. That "c" still
    // arrives shows that a setter failure does not stop the reading.
    setter.failures = {{2, {1, 5}}, {3, {5, 6}}};
    EXPECT_EQ(reader.read("p", &setter, 0), (SErrorCode{1, 5}));
    EXPECT_EQ(setter.pairs, (Pairs{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
}

// A read error ends the reading and is the result: the unreadable line is not
// used, and an entry still waiting for its continuation is dropped, not
// delivered cut short. A setter failure before it stays the result.
TEST(PropertiesReader, ReadErrorEndsTheFileAndIsReported)
{
    struct Case {
        const char* what;
        std::size_t failAt;
        std::vector<std::pair<std::size_t, SErrorCode>> setterFailures;
        SErrorCode result;
        Pairs pairs;
    };
    // failAt counts lines from 0, setterFailures counts pairs from 1. With failAt 2, "b=two \" is
    // waiting for its next line when the error comes, so only a=1 is delivered. In the last case
    // the setter has already answered a=1 with {1, 5}, and the later {5, 45} does not replace it.
    const Case cases[] = {
        {"inside a continued entry", 2, {}, {5, 45}, {{"a", "1"}}},
        {"between entries", 1, {}, {5, 45}, {{"a", "1"}}},
        {"at the first line", 0, {}, {5, 45}, {}},
        {"after a setter failure", 2, {{1, {1, 5}}}, {1, 5}, {{"a", "1"}}},
    };
    for (const auto& c : cases) {
        setScript({"a=1", "b=two \\", "   more", "c=3"});
        // Has to follow setScript, which puts failAt back to its default.
        g_script.failAt = c.failAt;
        ScriptedPropertiesReader reader;
        RecordingSetter setter;
        setter.failures = c.setterFailures;
        EXPECT_EQ(reader.read("p", &setter, 0), c.result) << c.what;
        EXPECT_EQ(setter.pairs, c.pairs) << c.what;
    }
}

TEST(PropertiesReader, CancelFromTheSetterStopsBeforeTheNextLine)
{
    setScript({"a=1", "b=2 \\", "c=3"});
    ScriptedPropertiesReader reader;
    RecordingSetter setter;
    setter.failures = {{1, {5, 6}}};
    // The cancel arrives while the reader is still inside the first setVariable call, which then
    // returns {5, 6}. That code is the result, and b is never delivered.
    setter.onSet = [&] { reader.cancel(); };
    EXPECT_EQ(reader.read("p", &setter, 0), (SErrorCode{5, 6}));
    EXPECT_EQ(setter.pairs, (Pairs{{"a", "1"}}));

    // The next read starts with a clear flag.
    setter.onSet = nullptr;
    // Left in place, the failure would hit the first pair again, because clearing pairs restarts
    // the numbering.
    setter.failures.clear();
    setter.pairs.clear();
    EXPECT_EQ(reader.read("p", &setter, 0), (SErrorCode{0, 0}));
    // The second line ends in a backslash, so "c=3" becomes part of b's value instead of a pair of
    // its own.
    EXPECT_EQ(setter.pairs, (Pairs{{"a", "1"}, {"b", "2 c=3"}}));
}

// Without the cancel this read would never end.
TEST(PropertiesReader, CancelFromAnotherThread)
{
    setScript({});
    g_script.endless = true;
    ScriptedPropertiesReader reader;
    RecordingSetter setter;
    std::atomic<std::size_t> delivered{0};
    // The other thread sees only this atomic copy of the size; reading the vector itself while the
    // reader appends to it would be a data race.
    setter.onSet = [&] { delivered = setter.pairs.size(); };
    std::thread canceller([&] {
        // Waiting for deliveries ensures that the read is under way. A cancel sent earlier could
        // be lost, since a read starts by clearing the flag.
        while (delivered < 100)
            std::this_thread::yield();
        reader.cancel();
    });
    // A cancelled read is no error in itself: without a setter failure the result is {0, 0}.
    EXPECT_EQ(reader.read("p", &setter, 0), (SErrorCode{0, 0}));
    canceller.join();
    // Only a lower bound holds, because more pairs can arrive between the hundredth and the moment
    // the cancel is noticed.
    EXPECT_GE(setter.pairs.size(), 100u);
}
