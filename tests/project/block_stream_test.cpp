// BlockStream: the written form, reading it back in its variants, block skipping, the header
// check, value tokenizing, and hostile input.
#include "project/block_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace nimbrel {
namespace {

// Reads a whole stream, opening the blocks named "DataBook" and "Inner", and lists what it saw.
std::vector<std::string> Transcript(const std::string& text)
{
    std::istringstream in(text);
    BlockStream bs(in);
    std::vector<std::string> seen;
    seen.push_back("header " + std::to_string(bs.Header("NIMBREL", 1)));
    std::string key, value;
    for (int guard = 0; guard < 1000; ++guard) {
        const int r = bs.ReadPair(key, value);
        if (r == BS_END_OF_BLOCK) {
            seen.push_back("end");
            continue;
        }
        if (r != BS_OK) {
            seen.push_back("result " + std::to_string(r));
            break;
        }
        seen.push_back(key + "=" + value);
        if (key == "DataBook" || key == "Inner") seen.push_back("open " + std::to_string(bs.OpenBlock()));
    }
    return seen;
}

const char kWritten[] =
    "NIMBREL 1\r\n"
    "Zoom 3.2\r\n"
    "DataBook \r\n"
    "{\r\n"
    "\tName \"Fountain Emitter\"\r\n"
    "\tInner \r\n"
    "\t{\r\n"
    "\t\tBig 1e+006\r\n"
    "\t\tPosition (0 1 -5)\r\n"
    "\t}\r\n"
    "\tCount -12\r\n"
    "}\r\n"
    "Last 1\r\n";

TEST(BlockStreamTest, WriterProducesTheDocumentedLines)
{
    std::ostringstream out;
    {
        BlockStream bs(out);
        EXPECT_EQ(bs.Header("NIMBREL", 1), BS_OK);
        bs.WriteReal("Zoom", 3.2);
        bs.WritePair("DataBook", "");
        bs.OpenBlock();
        bs.WriteQuoted("Name", "Fountain Emitter");
        bs.WritePair("Inner", "");
        bs.OpenBlock();
        bs.WriteReal("Big", 1e6);
        bs.WriteVector("Position", Vector3D(0, 1, -5));
        EXPECT_EQ(bs.CloseBlock(), BS_OK);
        bs.WriteInteger("Count", -12);
        bs.CloseBlock();
        bs.WritePair("Last", "1");
        EXPECT_EQ(bs.Finish(), BS_OK);
    }
    EXPECT_EQ(out.str(), kWritten);
}

TEST(BlockStreamTest, FinishClosesEveryOpenBlockAndDestructorToo)
{
    std::ostringstream out;
    {
        BlockStream bs(out);
        bs.OpenBlock();
        bs.OpenBlock();
        bs.OpenBlock();
        EXPECT_EQ(bs.Depth(), 3u);
        EXPECT_EQ(bs.Finish(), BS_OK);
        EXPECT_EQ(bs.Depth(), 0u);
    }
    EXPECT_EQ(out.str(), "{\r\n\t{\r\n\t\t{\r\n\t\t}\r\n\t}\r\n}\r\n");

    std::ostringstream out2;
    {
        BlockStream bs(out2);
        bs.OpenBlock();
    }
    EXPECT_EQ(out2.str(), "{\r\n}\r\n");
}

TEST(BlockStreamTest, IndentationAndLineEndVariantsReadAlike)
{
    const std::vector<std::string> expected = Transcript(kWritten);
    ASSERT_EQ(expected.front(), "header 0");
    ASSERT_EQ(expected.back(), "result -1");
    EXPECT_EQ(expected[2], "DataBook=");  // the trailing space is not part of the value

    std::string spaces, flat, lf;
    for (char c : std::string(kWritten)) {
        if (c == '\t') {
            spaces += "    ";
        } else {
            spaces += c;
            if (c != '\r') lf += c;
            flat += c;
        }
    }
    const std::string padded = "\n\n   NIMBREL 1   \r\n" + spaces.substr(spaces.find('\n') + 1);
    for (const std::string& variant : {spaces, flat, lf, padded}) EXPECT_EQ(Transcript(variant), expected) << variant;
}

TEST(BlockStreamTest, UnopenedBlocksAreSkippedWhole)
{
    const std::string text =
        "A 1\nSkip\n{\n x 1\n Nested\n {\n  y 2\n  {\n  }\n }\n z 3\n}\nB 2\n"
        "Outer\n{\n first 1\n N1\n {\n  a 1\n }\n N2\n {\n  {\n  }\n }\n last 1\n}\nC 3\n";
    std::istringstream in(text);
    BlockStream bs(in);
    std::string key, value;
    std::vector<std::string> keys;
    while (bs.ReadPair(key, value) == BS_OK) {
        keys.push_back(key);
        if (key == "Outer") {
            EXPECT_EQ(bs.OpenBlock(), BS_OK);
            EXPECT_EQ(bs.ReadPair(key, value), BS_OK);
            EXPECT_EQ(key, "first");
            EXPECT_EQ(bs.CloseBlock(), BS_END_OF_BLOCK);  // skips N1 and N2 and "last"
            EXPECT_EQ(bs.Depth(), 0u);
        }
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "Skip", "B", "Outer", "C"}));
}

TEST(BlockStreamTest, HeaderChecksTagAndVersion)
{
    struct Case {
        const char* text;
        int result;
    };
    const Case cases[] = {
        {"NIMBREL 1\r\n", BS_OK},
        {"NIMBREL 0\r\n", BS_OK},
        {"NIMBREL 2\r\n", BS_NEWER_VERSION},
        {"NIMBREL -1\r\n", BS_NEWER_VERSION},
        {"NIMBREL 99999999999999999999999\r\n", BS_NEWER_VERSION},
        {"NIMBREL\r\n", BS_NEWER_VERSION},  // no version: cannot be shown to be supported
        {"NIMBRELX 1\r\n", BS_WRONG_TAG},
        {"nimbrel 1\r\n", BS_WRONG_TAG},
        {"", BS_END_OF_FILE},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        BlockStream bs(in);
        EXPECT_EQ(bs.Header("NIMBREL", 1), c.result) << c.text;
    }
}

TEST(BlockStreamTest, CompositeValueIsTrimmedTokenizedAndUnquoted)
{
    std::istringstream in("AddInstance   \"Fountain Emitter\"  12  \"Fountain Emitter (  2)\"   \r\n");
    BlockStream bs(in);
    std::string key, value;
    ASSERT_EQ(bs.ReadPair(key, value), BS_OK);
    EXPECT_EQ(value, "\"Fountain Emitter\"  12  \"Fountain Emitter (  2)\"");

    std::vector<std::string> tokens;
    for (char* t = NextToken(value.data()); t; t = NextToken(nullptr)) tokens.emplace_back(t);
    EXPECT_EQ(tokens, (std::vector<std::string>{"\"Fountain Emitter\"", "12", "\"Fountain Emitter (  2)\""}));
    EXPECT_EQ(NextToken(nullptr), nullptr);
    Unquote(tokens[0]);
    Unquote(tokens[2]);
    EXPECT_EQ(tokens[0], "Fountain Emitter");
    EXPECT_EQ(tokens[2], "Fountain Emitter (  2)");

    std::string quotes = "\"\"\"", mixed = "\"\"a\"b\"", spaced = "  a b \t ";
    Unquote(quotes);
    Unquote(mixed);
    TrimSpaces(spaced);
    EXPECT_EQ(quotes, "");
    EXPECT_EQ(mixed, "a\"b");
    EXPECT_EQ(spaced, "a b \t");
    char buffer[] = "  \"x\"  ";
    TrimSpaces(buffer);
    Unquote(buffer);
    EXPECT_STREQ(buffer, "x");
    char blank[] = "   ";
    EXPECT_EQ(NextToken(blank), nullptr);
}

TEST(BlockStreamTest, ValueFormsRoundTrip)
{
    long long i = 7;
    double d = 0;
    Vector3D v;
    EXPECT_TRUE(ReadInteger("-42", i));
    EXPECT_EQ(i, -42);
    EXPECT_FALSE(ReadInteger("x", i));
    EXPECT_EQ(i, -42);
    EXPECT_TRUE(ReadReal("1e+006", d));
    EXPECT_EQ(d, 1e6);
    EXPECT_TRUE(ReadVector("(0.5 -1 2e-007)", v));
    EXPECT_EQ(v, Vector3D(0.5, -1, 2e-7));
    EXPECT_FALSE(ReadVector("(1 2)", v));
    EXPECT_EQ(v, Vector3D(0.5, -1, 2e-7));
}

TEST(BlockStreamTest, ModeAndBalanceErrors)
{
    std::ostringstream out;
    BlockStream writer(out);
    std::string key, value;
    EXPECT_EQ(writer.ReadPair(key, value), BS_NOT_READER);
    EXPECT_EQ(writer.CloseBlock(), BS_UNBALANCED);  // nothing open: no line, no wrapped depth
    EXPECT_EQ(writer.Depth(), 0u);
    // A line break inside a value must not start a new line of its own.
    writer.WritePair("Name", "a\r\n}\nb");
    EXPECT_EQ(out.str(), "Name a  } b\r\n");

    std::istringstream in("A 1\n}\nB 2\n");
    BlockStream reader(in);
    EXPECT_EQ(reader.WritePair("k", "v"), BS_NOT_WRITER);
    EXPECT_EQ(reader.ReadPair(key, value), BS_OK);
    EXPECT_EQ(reader.ReadPair(key, value), BS_UNBALANCED);
    EXPECT_EQ(reader.ReadPair(key, value), BS_OK);
    EXPECT_EQ(key, "B");
}

TEST(BlockStreamTest, EmptyAndTruncatedInputEndWithoutLooping)
{
    std::istringstream empty("");
    BlockStream e(empty);
    std::string key, value;
    EXPECT_EQ(e.ReadPair(key, value), BS_END_OF_FILE);
    EXPECT_EQ(e.OpenBlock(), BS_END_OF_FILE);
    EXPECT_EQ(e.Depth(), 0u);
    EXPECT_EQ(e.CloseBlock(), BS_END_OF_FILE);

    std::istringstream cut("NIMBREL 1\r\nDataBook \r\n{\r\n\tInner \r\n\t{\r\n\t\tA 1\r\n");
    BlockStream t(cut);
    ASSERT_EQ(t.Header("NIMBREL", 1), BS_OK);
    ASSERT_EQ(t.ReadPair(key, value), BS_OK);
    ASSERT_EQ(t.OpenBlock(), BS_OK);
    ASSERT_EQ(t.ReadPair(key, value), BS_OK);
    ASSERT_EQ(t.OpenBlock(), BS_OK);
    EXPECT_EQ(t.Finish(), BS_END_OF_FILE);
    EXPECT_EQ(t.Depth(), 2u);
    EXPECT_EQ(t.Finish(), BS_END_OF_FILE);
    EXPECT_EQ(t.ReadPair(key, value), BS_END_OF_FILE);
}

TEST(BlockStreamTest, LongFieldsAreReadWholeAndOverlongOnesCutAndReported)
{
    const std::string path(4000, 'p');
    const std::string longValue(BlockStream::kMaxField + 10, 'v');
    const std::string longKey(BlockStream::kMaxField + 1, 'k');
    std::istringstream in("Path " + path + "\r\nLong " + longValue + "\r\nNext 1\r\n" + longKey + " x\nLast   " +
                          std::string(300, ' ') + "y  \n");
    BlockStream bs(in);
    std::vector<LoadDiagnostic> diagnostics;
    bs.SetDiagnostics(&diagnostics);
    std::string key, value;
    ASSERT_EQ(bs.ReadPair(key, value), BS_OK);
    EXPECT_EQ(value, path);
    ASSERT_EQ(bs.ReadPair(key, value), BS_OK);
    EXPECT_EQ(key, "Long");
    EXPECT_EQ(value, std::string(BlockStream::kMaxField, 'v'));
    ASSERT_EQ(bs.ReadPair(key, value), BS_OK);
    EXPECT_EQ(key + " " + value, "Next 1");
    ASSERT_EQ(bs.ReadPair(key, value), BS_OK);
    EXPECT_EQ(key, std::string(BlockStream::kMaxField, 'k'));
    EXPECT_EQ(value, "x");
    ASSERT_EQ(bs.ReadPair(key, value), BS_OK);
    EXPECT_EQ(value, "y");  // leading spaces do not count against the limit
    ASSERT_EQ(diagnostics.size(), 2u);
    EXPECT_EQ(diagnostics[0].line, 2u);
    EXPECT_EQ(diagnostics[1].line, 4u);
    EXPECT_EQ(diagnostics[0].text, "line longer than 65535 characters: the rest was dropped");
}

TEST(BlockStreamTest, TheWriterNotesWhatItsReaderCouldNotReadBack)
{
    struct Case {
        const char* what;
        std::string key, value;
        bool quoted;
        std::string problem;  // empty: stored
    };
    const Case cases[] = {
        {"a long path", "DataPath", std::string(4000, 'p'), true, ""},
        {"quotes inside", "DataPath", "a\"b", true, ""},
        {"a line break", "DataPath", "a\nb", true,
         "the value of DataPath holds a line break, which a project file cannot store"},
        {"a leading quote", "DataPath", "\"a", true,
         "the value of DataPath begins or ends with a double quote, which a project file cannot store"},
        {"too long", "Name", std::string(BlockStream::kMaxField + 1, 'n'), false,
         "the value of Name is 65536 characters long; a project file holds at most 65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        BlockStream writer(out);
        if (c.quoted)
            writer.WriteQuoted(c.key, c.value);
        else
            writer.WritePair(c.key, c.value);
        EXPECT_EQ(writer.StoreProblem(), c.problem);
        // Whatever was noted, the structure stays one line.
        std::istringstream in(out.str());
        BlockStream reader(in);
        std::string key, value;
        ASSERT_EQ(reader.ReadPair(key, value), BS_OK);
        EXPECT_EQ(reader.ReadPair(key, value), BS_END_OF_FILE);
        if (c.problem.empty()) {
            std::istringstream again(out.str());
            BlockStream back(again);
            back.ReadPair(key, value);
            if (c.quoted) Unquote(value);
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(BlockStreamTest, StructureCheckNamesTheLineAndTheBlock)
{
    struct Case {
        const char* what;
        std::string text;
        int result;
        unsigned line;
        std::string problem;
    };
    const Case cases[] = {
        {"balanced", "A \n{\n\tB \n\t{\n\t}\n}\n", BS_OK, 0, ""},
        {"cut inside two blocks", "A \n{\n\tB 1\n\t{\n\tC 2\n", BS_END_OF_FILE, 5,
         "the file ends inside B (opened at line 4), inside A (opened at line 2)"},
        {"a \"}\" too many", "A \n{\n}\n\n}\n", BS_UNBALANCED, 5,
         "\"}\" closes no block; the last one, A (opened at line 2), was closed at line 3"},
        {"a \"}\" first", "}\n", BS_UNBALANCED, 1, "\"}\" closes no block"},
        {"a block without a name", "{\n{\n}\n", BS_END_OF_FILE, 3, "the file ends inside an unnamed block (opened at line 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.text);
        BlockStream bs(in);
        LoadDiagnostic problem;
        EXPECT_EQ(bs.CheckStructure(problem), c.result);
        EXPECT_EQ(problem.line, c.line);
        EXPECT_EQ(problem.text, c.problem);
    }
    // The caller names the blocks by the pairs that introduce them.
    std::istringstream in("AddInstance \"Gravity\" 3 \"G\"\n{\n");
    BlockStream bs(in);
    LoadDiagnostic problem;
    bs.CheckStructure(problem, [](const std::string& key, const std::string& value) { return key + "=" + value; });
    EXPECT_EQ(problem.text, "the file ends inside AddInstance=\"Gravity\" 3 \"G\" (opened at line 2)");
    EXPECT_EQ(FormatDiagnostic("p.prj", problem), "p.prj:2: " + problem.text);
}

TEST(BlockStreamTest, OddBytesInsideLines)
{
    const std::string nul = std::string("Name a") + '\0' + "b\r\nNext 2";  // no final line end either
    std::istringstream in(nul);
    BlockStream bs(in);
    std::string key, value;
    ASSERT_EQ(bs.ReadPair(key, value), BS_OK);
    EXPECT_EQ(value, std::string("a\0b", 3));
    ASSERT_EQ(bs.ReadPair(key, value), BS_OK);
    EXPECT_EQ(key + " " + value, "Next 2");
    EXPECT_EQ(bs.ReadPair(key, value), BS_END_OF_FILE);
}

// Reads to the end the way a loader does; returns the last result, or 1 when it did not stop.
int Drain(const std::string& text, unsigned* maxDepth = nullptr)
{
    std::istringstream in(text);
    BlockStream bs(in);
    bs.Header("NIMBREL", 1);
    std::string key, value;
    for (size_t guard = 0; guard <= text.size() + 2; ++guard) {
        const int r = bs.ReadPair(key, value);
        if (maxDepth) *maxDepth = std::max(*maxDepth, bs.Depth());
        if (r == BS_OK) {
            if (value.empty() && bs.OpenBlock() != BS_OK) return BS_END_OF_FILE;
            continue;
        }
        if (r != BS_END_OF_BLOCK) return r;
    }
    return 1;
}

TEST(BlockStreamTest, HostileInputTerminates)
{
    std::mt19937 rng(12345);
    std::string random(1 << 16, '\0');
    for (char& c : random) c = static_cast<char>(rng());
    std::string braces;
    for (int i = 0; i < 100000; ++i) braces += "{\n";
    std::string closing;
    for (int i = 0; i < 1000; ++i) closing += "}\r\n";

    for (const std::string& text : {random, braces, closing, std::string("Key"), std::string("\r\r\r"),
                                    std::string("A\n{\n{\n{\n")}) {
        const int r = Drain(text);
        EXPECT_TRUE(r == BS_END_OF_FILE || r == BS_UNBALANCED) << r;
    }

    // Unopened blocks nested 100,000 deep are skipped without recursion.
    unsigned depth = 0;
    EXPECT_EQ(Drain("NIMBREL 1\nA 1\n" + braces, &depth), BS_END_OF_FILE);
    EXPECT_EQ(depth, 100000u);
}

}  // namespace
}  // namespace nimbrel
