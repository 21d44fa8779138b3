// CIffWriter: byte accounting, size patching, pad bytes, big-endian values, failures; and the
// plain-file-name check of group names.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "files/iff_writer.h"

using namespace nimbrel;

namespace {

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// Counts what is written and keeps nothing, so sizes beyond the size field can be reached.
class CountingBuffer : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize n) override { pos_ += n; return n; }
    int_type overflow(int_type c) override { ++pos_; return traits_type::not_eof(c); }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        if (dir == std::ios_base::cur) pos_ += off; else if (dir == std::ios_base::beg) pos_ = off;
        else return pos_type(off_type(-1));
        return pos_type(pos_);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override { pos_ = pos; return pos; }

private:
    off_type pos_ = 0;
};

}  // namespace

TEST(IffWriter, NestedChunksArePatchedPaddedAndCountedIntoTheirParents)
{
    std::ostringstream out;
    out << "xy";  // the writer patches relative to where it began
    CIffWriter w;
    w.Begin(out);
    w.OpenChunk("TEST", "FORM", CIffWriter::kUnknownSize);
    w.OpenChunk("TEST", "ODD ", CIffWriter::kUnknownSize);
    w.WriteBytes("abc", 3);
    w.CloseChunk();
    w.OpenChunk("TEST", "KNWN", 2);
    const uint16_t value = 0x0102;
    w.WriteShorts(&value, 1);
    w.CloseChunk();
    EXPECT_EQ(w.Depth(), 1u);
    w.CloseAll();
    EXPECT_EQ(w.Depth(), 0u);
    EXPECT_TRUE(w.Good());

    // Outer: type 4 + (8 + 3 + pad 1) + (8 + 2) = 26. Only group identifiers carry a type.
    const std::string expected = "xy" + std::string("FORM") + Bytes({0, 0, 0, 26}) + "TEST" + "ODD " +
                                 Bytes({0, 0, 0, 3}) + "abc" + Bytes({0}) + "KNWN" + Bytes({0, 0, 0, 2, 1, 2});
    EXPECT_EQ(out.str(), expected);
}

TEST(IffWriter, GroupIdentifiersWriteTheirTypeAndValuesAreBigEndian)
{
    for (const ChunkId id : {ChunkId("FORM"), ChunkId("LIST"), ChunkId("CAT "), ChunkId("PROP")}) {
        std::ostringstream out;
        CIffWriter w;
        w.Begin(out);
        w.OpenChunk("TYPE", id, CIffWriter::kUnknownSize);
        const uint32_t ints[2] = {0x01020304u, 0xFFFFFFFFu};
        w.WriteInts(ints, 2);
        w.CloseAll();
        EXPECT_EQ(out.str(), std::string(id.c, 4) + Bytes({0, 0, 0, 12}) + "TYPE" +
                                 Bytes({1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF}));
    }
}

TEST(IffWriter, PadIfOddPadsOnlyAnOddTopChunk)
{
    std::ostringstream out;
    CIffWriter w;
    w.Begin(out);
    w.OpenChunk("TEST", "SURF", CIffWriter::kUnknownSize);
    w.WriteBytes("A", 1);
    w.PadIfOdd();
    w.PadIfOdd();  // even now: nothing more
    w.WriteArray("abcdef", 3, 2);
    w.CloseAll();
    EXPECT_EQ(out.str(), "SURF" + Bytes({0, 0, 0, 8}) + "A" + Bytes({0}) + "abcdef");
}

TEST(IffWriter, ReportsDataThatDiffersFromTheDeclaredSize)
{
    std::ostringstream out;
    CIffWriter w;
    w.Begin(out);
    w.OpenChunk("TEST", "PNTS", 12);
    w.WriteBytes("abcd", 4);
    w.CloseChunk();
    EXPECT_FALSE(w.Good());
}

TEST(IffWriter, ReportsAFailingStream)
{
    std::ofstream full("/dev/full", std::ios::binary);
    ASSERT_TRUE(full.is_open());
    CIffWriter w;
    w.Begin(full);
    w.OpenChunk("TEST", "FORM", CIffWriter::kUnknownSize);
    w.WriteBytes("abcd", 4);
    w.CloseAll();
    full.flush();
    EXPECT_FALSE(w.Good());
}

TEST(IffWriter, ReportsAChunkTooLargeForItsSizeField)
{
    static const char block[1 << 20] = {};
    // The largest size a size field holds is 0xFFFFFFFE; 0xFFFFFFFF marks "not yet known".
    for (const uint64_t size : {uint64_t{0xFFFFFFFE}, uint64_t{0xFFFFFFFF}}) {
        CountingBuffer buffer;
        std::ostream out(&buffer);
        CIffWriter w;
        w.Begin(out);
        w.OpenChunk("TEST", "BIG ", CIffWriter::kUnknownSize);
        uint64_t left = size;
        while (left > 0) {
            const uint64_t n = left < sizeof block ? left : sizeof block;
            w.WriteBytes(block, n);
            left -= n;
        }
        w.CloseChunk();
        EXPECT_EQ(w.Good(), size == 0xFFFFFFFE) << size;
    }
}

TEST(IffWriter, OnlyPlainNamesAreFileNames)
{
    for (const char* name : {"A", "NBGROUP", "Particle Group 2", "a.b", "..x"}) EXPECT_TRUE(IsPlainFileName(name)) << name;
    for (const char* name : {"", ".", "..", "a/b", "a\\b", "../x", "/abs", "G\"x"}) EXPECT_FALSE(IsPlainFileName(name)) << name;
    EXPECT_FALSE(IsPlainFileName(std::string_view("a\0b", 3)));
    EXPECT_EQ(GroupNameProblem("G\"x"), "group \"G\"x\" holds a double quote, which the scene file cannot quote");
    EXPECT_EQ(GroupNameProblem("a/\"b"), "group \"a/\"b\" is not a plain file name");
    EXPECT_EQ(GroupNameProblem("G"), "");

    EXPECT_EQ(OutputBasePath("out", "A"), "out/A");
    EXPECT_EQ(OutputBasePath("C:\\Effects", "A"), "C:\\Effects\\A");
    EXPECT_EQ(OutputBasePath("out/", "A"), "out/A");
    EXPECT_EQ(OutputBasePath("", "A"), "A");
}
