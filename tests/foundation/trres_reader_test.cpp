/*
 * Checks what TrResReader reports for translation resource texts. The text comes from a fixture
 * file or a literal, is served by ScriptedStream in pieces of a chosen size, and each callback is
 * written down by Recorder as one string, so a whole parse compares as a list of events. The
 * stream can also fail or go silent at a given offset, and the recorder can call back into the
 * test in the middle of a parse, which is how stopping is tested. The last test uses a real file
 * stream instead.
 */
#include "foundation/text/trres_reader.h"

#include "foundation/io/file_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using quarvel::trres::internal::ITrResReadCallback;
using quarvel::trres::internal::TrResReader;

namespace {

std::string fixture(const std::string& name)
{
    std::ifstream file(std::string(BREVINOR_TEST_DATA_DIR) + "/trres/" + name, std::ios::binary);
    std::ostringstream bytes;
    // Reads through the buffer directly, which leaves the state of the file stream alone. The
    // good() check below therefore tells whether the file could be opened and is not upset by
    // reaching its end.
    bytes << file.rdbuf();
    EXPECT_TRUE(file.good()) << name;
    return bytes.str();
}

// An input over a byte string that can deliver short reads, and from a given
// offset on either fail or deliver nothing while claiming not to be at its end.
class ScriptedStream : public quarvel::io::internal::IIStream<char> {
public:
    // Fail makes read() return false with error {1, 23}. Silence makes it return true with zero
    // bytes, so only the byte count gives it away.
    enum class Trouble { None, Fail, Silence };

    explicit ScriptedStream(std::string data, std::size_t maxChunk = std::numeric_limits<std::size_t>::max(),
                            Trouble trouble = Trouble::None, std::size_t troubleAt = 0)
        : m_data(std::move(data)), m_maxChunk(maxChunk), m_trouble(trouble), m_troubleAt(troubleAt)
    {
    }

    bool isAtBegin() const override { return m_pos == 0 && !m_data.empty(); }
    // With either kind of trouble set this stays false, so a parser that relied on it alone to
    // finish would loop for ever.
    bool isAtEnd() const override { return m_trouble == Trouble::None && m_pos >= m_data.size(); }
    // Counts the bytes still to come, not the whole text.
    std::int64_t size() const override { return static_cast<std::int64_t>(m_data.size() - m_pos); }
    SErrorCode lastError() const override { return m_error; }

    // Delivers at most maxChunk bytes and stops short of the trouble offset, so that everything
    // before it arrives first. The plain end of the data returns false like a failure does, but
    // leaves lastError() at its default.
    bool read(std::uint8_t* buffer, std::int32_t size, std::uint32_t* got) override
    {
        ++reads;
        m_error = {};
        *got = 0;
        if (size <= 0)
            return true;
        std::size_t end = m_data.size();
        if (m_trouble != Trouble::None && m_pos >= m_troubleAt) {
            if (m_trouble == Trouble::Silence)
                return true;
            m_error = {1, 23};
            return false;
        }
        // Without this limit a read that begins before the offset could run past it and hand out
        // bytes that should never arrive.
        if (m_trouble != Trouble::None)
            end = std::min(end, m_troubleAt);
        if (m_pos >= end)
            return false;
        const std::size_t n = std::min({static_cast<std::size_t>(size), m_maxChunk, end - m_pos});
        std::memcpy(buffer, m_data.data() + m_pos, n);
        m_pos += n;
        *got = static_cast<std::uint32_t>(n);
        return true;
    }

    // Counts each call of read(), also those that deliver nothing.
    int reads = 0;

private:
    std::string m_data;
    std::size_t m_maxChunk;
    Trouble m_trouble;
    std::size_t m_troubleAt;
    std::size_t m_pos = 0;
    SErrorCode m_error;
};

// Flattens each callback into "kind:field|field". Empty fields keep their separators, so an entry
// with three empty texts reads "entry:||".
class Recorder : public ITrResReadCallback<char> {
public:
    void onInclude(const std::string& path) override { record("include:" + path); }
    void onEntryReference(const std::string& name, const std::string& text) override
    {
        record("reference:" + name + "|" + text);
    }
    void onNamedEntry(const std::string& name, const std::string& context, const std::string& source,
                      const std::string& text) override
    {
        record("named:" + name + "|" + context + "|" + source + "|" + text);
    }
    void onEntry(const std::string& context, const std::string& source, const std::string& translation) override
    {
        record("entry:" + context + "|" + source + "|" + translation);
    }

    std::vector<std::string> events;
    // Runs on the parsing thread, inside the callback. It may stay empty, and then nothing is
    // called.
    std::function<void()> afterEvent;

private:
    void record(std::string event)
    {
        // The event is stored before the hook runs, so a hook that counts events already sees the
        // current one.
        events.push_back(std::move(event));
        if (afterEvent)
            afterEvent();
    }
};

using Events = std::vector<std::string>;

// Uses a fresh stream, recorder and reader for each text and expects success every time: malformed
// input shows only as missing events, not as an error code.
Events parse(const std::string& text, std::size_t maxChunk = std::numeric_limits<std::size_t>::max())
{
    ScriptedStream input(text, maxChunk);
    Recorder recorder;
    TrResReader reader;
    EXPECT_EQ(reader.parse(&input, &recorder), (SErrorCode{0, 0}));
    return recorder.events;
}

struct FileCase {
    const char* file;
    Events expected;
};

// Literals such as "\xC3\x96" "ffnen" are split because a hex escape takes in every hex digit that
// follows, and the f would become part of it. In the Lone case \xEF\xBF\xBD is U+FFFD, the
// replacement character. In include paths an escaped quote does not end the path, and its
// backslash is kept.
const FileCase kFileCases[] = {
    {"includes.tr",
     {"include:common/base.tr", "include:other dir/extra.tr", "entry:MainWindow|Open|\xC3\x96" "ffnen",
      "entry:Dialog|Close|Schlie\xC3\x9F" "en", "entry:Dialog|Help|Hilfe"}},
    {"parts.tr", {"entry:File|Save|Speichern", "entry:Edit|Undo|R\xC3\xBC" "ckg\xC3\xA4" "ngig"}},
    {"escapes.tr",
     {"entry:Esc\\ape|Lines|one\ntwo\tthree\rfour",
      "entry:Esc|Backslashes|a\\\nb c\\\\x",
      "entry:Esc|Mail|write to info@example.org or me@trace.org",
      "entry:mail\\@src|At|at",
      "entry:Quote|  padded  |padded",
      "entry:Quote|Newline|line\n",
      "entry:Quote|Trimmed|line",
      "entry:Quote|escaped quotes|x",
      "entry:Uni|Accent|caf\xC3\xA9",
      "entry:Uni|Smile|\xF0\x9F\x98\x80!",
      "entry:Uni|Lone|\xEF\xBF\xBDx",
      "entry:Uni|NotHex|uzz"}},
    {"junk.tr",
     {"entry:Junk|Comment|kept # not a comment", "entry:Junk|InComment|found", "entry:Junk|Last|last"}},
    {"bad_include.tr", {"include:first.tr", "entry:Inc|After|after"}},
    {"include_paths.tr", {"include:", "include:a\\\"b", "include:dir\\\" ", "entry:P|Q|R"}},
};

} // namespace

// Every fixture gives the same reports whether the stream hands out whole
// buffers or one or three bytes per read.
TEST(TrResReader, FixtureFiles)
{
    for (const FileCase& c : kFileCases) {
        const std::string text = fixture(c.file);
        // One byte per read splits every keyword and every multi-byte character across reads, so
        // the reader must carry its state from one read to the next.
        for (std::size_t chunk : {std::numeric_limits<std::size_t>::max(), std::size_t{1}, std::size_t{3}}) {
            SCOPED_TRACE(std::string(c.file) + " chunk " + std::to_string(chunk));
            EXPECT_EQ(parse(text, chunk), c.expected);
        }
    }
}

TEST(TrResReader, SmallTexts)
{
    struct Case {
        const char* name;
        std::string text;
        Events expected;
    };
    // A block is reported only once its @end is found, so both texts that run to the end of the
    // input give no event. In the invalid UTF-8 case only the bad bytes go: \xC3 lacks its
    // continuation and is dropped, but the parenthesis after it stays, giving "S(". Likewise \xE9
    // and the cut sequence at the end vanish and leave "Tx".
    const Case cases[] = {
        {"empty", "", {}},
        {"blanks and comments only", " \t\r\n# one\n\n   # two", {}},
        {"comment without line end", "# just this", {}},
        {"CR LF inside a text stays", "@begin @context C @src S @tr first\r\nsecond\r\n@end",
         {"entry:C|S|first\r\nsecond"}},
        {"comment ends at CR", "# note\r@begin @context C @src S @tr T @end", {"entry:C|S|T"}},
        {"context runs to the end", "@begin @tr T @src S @context never ends", {}},
        {"translation runs to the end", "@begin @context C @src S @tr runs on", {}},
        {"keyword glued to begin", "@beginX @context C @src S @tr T @end", {}},
        {"empty texts", "@begin @context @src @tr @end", {"entry:||"}},
        {"quotes keep blanks", "@begin @context C @src \" \" @tr \"\" @end", {"entry:C| |"}},
        {"single quote stays", "@begin @context C @src \" @tr T @end", {"entry:C|\"|T"}},
        {"backslash at the end", "@include \"x\" \\", {"include:x"}},
        {"unclosed include path", "@include \"never closed", {}},
        // Bytes that are no UTF-8 are skipped, as the text readers skip them.
        {"invalid UTF-8", "@include \"a\xFF.tr\"\n@begin @context C\xC0 @src S\xC3( @tr T\xE9x\xF0\x9F\x98 @end",
         {"include:a.tr", "entry:C|S(|Tx"}},
        {"valid UTF-8 stays", "@begin @context \xC3\xA9 @src \xF0\x9F\x98\x80 @tr \xE2\x82\xAC @end",
         {"entry:\xC3\xA9|\xF0\x9F\x98\x80|\xE2\x82\xAC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.text), c.expected);
    }
}

TEST(TrResReader, NullArguments)
{
    TrResReader reader;
    Recorder recorder;
    // A missing stream is an error, but a missing callback is not: below, the text is still read
    // to its end, just without reports.
    EXPECT_EQ(reader.parse(nullptr, &recorder), (SErrorCode{5, 5}));

    ScriptedStream input(fixture("includes.tr"));
    EXPECT_EQ(reader.parse(&input, nullptr), (SErrorCode{0, 0}));
    EXPECT_TRUE(input.isAtEnd());
}

// A stop from inside a callback ends the parse: the directive or block being
// reported is the last one.
TEST(TrResReader, StopFromCallback)
{
    struct Case {
        std::size_t stopAfter;
        Events expected;
    };
    const Case cases[] = {
        {1, {"include:common/base.tr"}},
        {3, {"include:common/base.tr", "include:other dir/extra.tr", "entry:MainWindow|Open|\xC3\x96" "ffnen"}},
    };
    for (const Case& c : cases) {
        ScriptedStream input(fixture("includes.tr"));
        TrResReader reader;
        Recorder recorder;
        recorder.afterEvent = [&] {
            // The hook runs within parse(), so stop() takes effect in the middle of the text. With
            // stopAfter 3 the third event is still delivered and no fourth one follows.
            if (recorder.events.size() == c.stopAfter)
                reader.stop();
        };
        // A stopped parse returns the same {0, 0} as a complete one, so the code does not tell a
        // caller which of the two happened.
        EXPECT_EQ(reader.parse(&input, &recorder), (SErrorCode{0, 0}));
        EXPECT_EQ(recorder.events, c.expected);
    }
}

// parse() starts with a clear flag, so a reader stopped before can parse again.
TEST(TrResReader, StopBeforeParseIsCleared)
{
    ScriptedStream input("@begin @context C @src S @tr T @end");
    TrResReader reader;
    // Had the flag survived into parse(), the one entry in this text would not be reported.
    reader.stop();
    Recorder recorder;
    reader.parse(&input, &recorder);
    EXPECT_EQ(recorder.events, Events{"entry:C|S|T"});
}

// The reader keeps what came before the trouble and never asks the stream
// again once it failed or delivered nothing.
TEST(TrResReader, FailingStreams)
{
    const std::string text = "@include \"a\"\n@begin @context C @src S @tr T @end\n@begin @context D @src S @tr T @end";
    // This is offset 49: 13 bytes of include line and 36 of the first block. If the reader asks
    // for at least four bytes each time, twelve reads deliver 48 bytes, the next delivers one, and
    // the one after that meets the trouble.
    const std::size_t troubleAt = text.find("@begin @context D");
    for (auto trouble : {ScriptedStream::Trouble::Fail, ScriptedStream::Trouble::Silence}) {
        ScriptedStream input(text, 4, trouble, troubleAt);
        Recorder recorder;
        TrResReader reader;
        EXPECT_EQ(reader.parse(&input, &recorder), (SErrorCode{0, 0}));
        EXPECT_EQ(recorder.events, (Events{"include:a", "entry:C|S|T"}));
        const int readsAfterParse = input.reads;
        // One read found the trouble; a second parse of the same stream asks once more.
        reader.parse(&input, &recorder);
        // The stream still stands at the trouble offset, so the second parse gets nothing from its
        // first read and must give up there. More than one extra read would mean that the reader
        // asks again after trouble.
        EXPECT_EQ(input.reads, readsAfterParse + 1);
    }
}

// The road the translation loader takes: the file stream skips the mark, so
// the include at the very start is still found.
TEST(TrResReader, FileWithByteOrderMark)
{
    quarvel::io::IStreamUtf8File input;
    // The path is a temporary string that lives until the end of this statement, long enough for
    // the pointer passed to open().
    ASSERT_EQ(input.open((std::string(BREVINOR_TEST_DATA_DIR) + "/trres/with_mark.tr").c_str()), (SErrorCode{0, 0}));
    Recorder recorder;
    TrResReader reader;
    EXPECT_EQ(reader.parse(&input, &recorder), (SErrorCode{0, 0}));
    EXPECT_EQ(recorder.events, (Events{"include:base.tr", "entry:Main|Quit|Beenden"}));
}
