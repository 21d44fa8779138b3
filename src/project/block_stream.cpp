// BlockStream: line reading and writing of the project file syntax, block skipping, and
// the value helpers.
#include "project/block_stream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <streambuf>

#include "geometry/real_format.h"

namespace nimbrel {

namespace {

bool IsWhite(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A key or value holding a line break would end its line early and could smuggle a "}" or
// "{" line into the file; line breaks are written as spaces instead.
void WriteField(std::ostream& out, std::string_view text)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out.write(text.data() + start, static_cast<std::streamsize>(i - start));
            out.put(' ');
            start = i + 1;
        }
    }
    out.write(text.data() + start, static_cast<std::streamsize>(text.size() - start));
}

char* g_tokenPosition = nullptr;

}  // namespace

BlockStream::BlockStream(std::istream& in) : in_(&in), writing_(false) {}

BlockStream::BlockStream(std::ostream& out) : out_(&out), writing_(true) {}

BlockStream::BlockStream(std::iostream& stream, bool writing) : writing_(writing)
{
    if (writing)
        out_ = &stream;
    else
        in_ = &stream;
}

BlockStream::~BlockStream()
{
    Finish();
    in_ = nullptr;
    out_ = nullptr;
}

// Skips white space (also empty lines), reads the key, then the rest of the physical line as
// the value. Fields are cut at kMaxField characters; the rest of an over-long line is read
// and dropped, so the next line is never taken for part of this one.
int BlockStream::ReadLine(std::string& key, std::string& value)
{
    key.clear();
    value.clear();
    if (!in_ || !in_->good()) return BS_END_OF_FILE;
    std::streambuf* sb = in_->rdbuf();
    if (!sb) {
        in_->setstate(std::ios::badbit);
        return BS_END_OF_FILE;
    }
    constexpr int kEof = std::char_traits<char>::eof();

    int c;
    do {
        c = sb->sbumpc();
    } while (c != kEof && IsWhite(c));
    if (c == kEof) {
        in_->setstate(std::ios::eofbit);
        return BS_END_OF_FILE;
    }

    while (c != kEof && !IsWhite(c)) {
        if (key.size() < kMaxField) key += static_cast<char>(c);
        c = sb->sbumpc();
    }

    // `c` is the character that ended the key: part of the rest of the line unless it is
    // the line end itself.
    bool leading = true;
    while (c != kEof && c != '\n') {
        if (leading && c == ' ') {
            // leading spaces of the value are not kept, so they do not count against the limit
        } else {
            leading = false;
            if (value.size() < kMaxField) value += static_cast<char>(c);
        }
        c = sb->sbumpc();
    }
    if (c == kEof) in_->setstate(std::ios::eofbit);

    size_t end = value.size();
    while (end > 0 && value[end - 1] == '\r') --end;
    while (end > 0 && value[end - 1] == ' ') --end;
    value.resize(end);
    return BS_OK;
}

void BlockStream::WriteIndent()
{
    for (unsigned i = 0; i < depth_; ++i) out_->put('\t');
}

int BlockStream::Header(std::string_view tag, unsigned version)
{
    depth_ = 0;
    if (writing_) {
        WriteField(*out_, tag);
        *out_ << ' ' << version << "\r\n";
        return BS_OK;
    }
    std::string key, value;
    const int r = ReadLine(key, value);
    if (r != BS_OK) return r;
    if (key != tag) return BS_WRONG_TAG;
    // Read as an unsigned number, so "-1" counts as a huge (newer) version. A version that is
    // not a number at all cannot be shown to be supported and is refused the same way.
    const char* text = value.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long found = std::strtoull(text, &end, 10);
    if (end == text) return BS_NEWER_VERSION;
    if (errno == ERANGE || found > version) return BS_NEWER_VERSION;
    return BS_OK;
}

int BlockStream::WritePair(std::string_view key, std::string_view value)
{
    if (!writing_) return BS_NOT_WRITER;
    WriteIndent();
    WriteField(*out_, key);
    out_->put(' ');
    WriteField(*out_, value);
    *out_ << "\r\n";
    return BS_OK;
}

int BlockStream::ReadPair(std::string& key, std::string& value)
{
    if (writing_) return BS_NOT_READER;
    for (;;) {
        if (ReadLine(key, value) != BS_OK) return BS_END_OF_FILE;
        if (key == "{") {
            // A block nobody opened: skip it whole and go on with the line after it.
            ++depth_;
            const int r = SkipBlock();
            if (r == BS_END_OF_BLOCK) continue;
            return r;
        }
        if (key != "}") return BS_OK;
        if (depth_ == 0) return BS_UNBALANCED;
        --depth_;
        return BS_END_OF_BLOCK;
    }
}

// Skips to the "}" of the current block, nested blocks included. Iterative, so deeply nested
// input cannot exhaust the stack.
int BlockStream::SkipBlock()
{
    std::string key, value;
    unsigned nested = 0;
    for (;;) {
        if (ReadLine(key, value) != BS_OK) return BS_END_OF_FILE;
        if (key == "{") {
            ++depth_;
            ++nested;
        } else if (key == "}") {
            if (depth_ == 0) return BS_UNBALANCED;
            --depth_;
            if (nested == 0) return BS_END_OF_BLOCK;
            --nested;
        }
    }
}

int BlockStream::OpenBlock()
{
    if (writing_) {
        WriteIndent();
        *out_ << "{\r\n";
        ++depth_;
        return BS_OK;
    }
    std::string key, value;
    if (ReadLine(key, value) != BS_OK) return BS_END_OF_FILE;
    ++depth_;
    return BS_OK;
}

int BlockStream::CloseBlock()
{
    if (!writing_) return SkipBlock();
    // Closing more blocks than were opened would wrap the depth; refuse instead.
    if (depth_ == 0) return BS_UNBALANCED;
    --depth_;
    WriteIndent();
    *out_ << "}\r\n";
    return BS_OK;
}

int BlockStream::Finish()
{
    while (depth_ > 0) {
        const int r = CloseBlock();
        if (!writing_ && r == BS_END_OF_FILE) return r;
    }
    return BS_OK;
}

int BlockStream::WriteInteger(std::string_view key, long long value)
{
    return WritePair(key, std::to_string(value));
}

int BlockStream::WriteReal(std::string_view key, double value)
{
    return WritePair(key, FormatReal(value));
}

int BlockStream::WriteVector(std::string_view key, const Vector3D& value)
{
    return WritePair(key, VectorToText(value));
}

int BlockStream::WriteQuoted(std::string_view key, std::string_view text)
{
    std::string v;
    v.reserve(text.size() + 2);
    v += '"';
    v += text;
    v += '"';
    return WritePair(key, v);
}

char* NextToken(char* text)
{
    if (text) g_tokenPosition = text;
    char* p = g_tokenPosition;
    if (!p) return nullptr;
    while (*p == ' ') ++p;
    if (*p == '\0') {
        g_tokenPosition = nullptr;
        return nullptr;
    }
    char* start = p;
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"') ++p;
        if (*p == '"') ++p;
    } else {
        while (*p != '\0' && *p != ' ') ++p;
    }
    if (*p != '\0') {
        *p = '\0';
        g_tokenPosition = p + 1;
    } else {
        g_tokenPosition = p;
    }
    return start;
}

void Unquote(std::string& text)
{
    const size_t first = text.find_first_not_of('"');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    const size_t last = text.find_last_not_of('"');
    text = text.substr(first, last - first + 1);
}

void Unquote(char* text)
{
    if (!text) return;
    std::string s(text);
    Unquote(s);
    std::memcpy(text, s.c_str(), s.size() + 1);
}

void TrimSpaces(std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    const size_t last = text.find_last_not_of(' ');
    text = text.substr(first, last - first + 1);
}

void TrimSpaces(char* text)
{
    if (!text) return;
    std::string s(text);
    TrimSpaces(s);
    std::memcpy(text, s.c_str(), s.size() + 1);
}

bool ReadInteger(const std::string& value, long long& out)
{
    const char* text = value.c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE) return false;
    out = v;
    return true;
}

bool ReadReal(const std::string& value, double& out)
{
    double v = 0.0;
    if (!ParseReal(value.c_str(), v)) return false;
    out = v;
    return true;
}

bool ReadVector(const std::string& value, Vector3D& out)
{
    return VectorFromText(value.c_str(), out);
}

}  // namespace nimbrel
