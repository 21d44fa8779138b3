// BlockStream: line reading and writing of the project file syntax, block skipping, and
// the value helpers.
#include "project/block_stream.h"

#include <cerrno>
#include <cmath>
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

char* g_tokenPosition = nullptr;

bool OnlyBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t') ++p;
    return *p == '\0';
}

}  // namespace

std::string Shown(std::string_view value)
{
    constexpr size_t kShown = 60;
    if (value.size() <= kShown) return std::string(value);
    return std::string(value.substr(0, kShown)) + "...";
}

std::string FormatDiagnostic(std::string_view file, const LoadDiagnostic& diagnostic)
{
    // Line 0 stands for the whole file.
    if (diagnostic.line == 0) return (file.empty() ? std::string() : std::string(file) + ": ") + diagnostic.text;
    std::string out = file.empty() ? std::string("line ") : std::string(file) + ":";
    out += std::to_string(diagnostic.line);
    out += ": ";
    out += diagnostic.text;
    return out;
}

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
    bool cut = false;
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
        if (c == '\n') ++linesDone_;
    } while (c != kEof && IsWhite(c));
    if (c == kEof) {
        in_->setstate(std::ios::eofbit);
        return BS_END_OF_FILE;
    }
    lastLine_ = linesDone_ + 1;

    while (c != kEof && !IsWhite(c)) {
        if (key.size() < kMaxField)
            key += static_cast<char>(c);
        else
            cut = true;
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
            if (value.size() < kMaxField)
                value += static_cast<char>(c);
            else
                cut = true;
        }
        c = sb->sbumpc();
    }
    if (c == kEof)
        in_->setstate(std::ios::eofbit);
    else
        ++linesDone_;
    if (cut) Report("line longer than " + std::to_string(kMaxField) + " characters: the rest was dropped");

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

void BlockStream::WriteField(std::string what, std::string_view text)
{
    if (!context_.empty()) what += " in " + context_;
    if (text.size() > kMaxField)
        CannotStore(what + " is " + std::to_string(text.size()) +
                    " characters long; a project file holds at most " + std::to_string(kMaxField));
    // A line break would end the line early and could smuggle a "}" or "{" line into the
    // file; it is written as a space, so the structure stays sound, and noted.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (storeProblem_.empty())
                CannotStore(what + " holds a line break, which a project file cannot store");
            out_->write(text.data() + start, static_cast<std::streamsize>(i - start));
            out_->put(' ');
            start = i + 1;
        }
    }
    out_->write(text.data() + start, static_cast<std::streamsize>(text.size() - start));
}

void BlockStream::CannotStore(std::string problem)
{
    if (storeProblem_.empty()) storeProblem_ = std::move(problem);
}

void BlockStream::Report(std::string text) { Report(lastLine_, std::move(text)); }

void BlockStream::Report(unsigned line, std::string text)
{
    if (diagnostics_) diagnostics_->push_back({line, std::move(text)});
}

BlockStream::ScopedContext::ScopedContext(BlockStream& stream, std::string context)
    : stream_(stream), previous_(std::move(stream.context_))
{
    stream_.context_ = std::move(context);
}

BlockStream::ScopedContext::~ScopedContext() { stream_.context_ = std::move(previous_); }

void BlockStream::UnknownKey(std::string_view key)
{
    if (!diagnostics_) return;
    std::string text = "unknown key \"" + Shown(key) + "\"";
    if (!context_.empty()) text += " in " + context_;
    Report(text + " ignored");
}

void BlockStream::RefuseValue(std::string_view key, std::string_view value, std::string_view expected)
{
    if (!diagnostics_) return;
    std::string text = "value \"" + Shown(value) + "\" of " + std::string(key);
    if (!context_.empty()) text += " in " + context_;
    text += " refused";
    if (!expected.empty()) text += " (expected " + std::string(expected) + ")";
    Report(std::move(text));
}

int BlockStream::Header(std::string_view tag, unsigned version)
{
    depth_ = 0;
    if (writing_) {
        WriteField("the signature", tag);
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
    WriteField("the key \"" + Shown(key) + "\"", key);
    out_->put(' ');
    WriteField("the value of " + Shown(key), value);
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

int BlockStream::ReadPair(std::string& key, std::string& value, KeyList known)
{
    for (;;) {
        const int r = ReadPair(key, value);
        if (r != BS_OK) return r;
        for (std::string_view k : known)
            if (key == k) return BS_OK;
        UnknownKey(key);
    }
}

int BlockStream::CheckStructure(LoadDiagnostic& problem, const BlockNamer& describe)
{
    struct Open {
        std::string name;
        unsigned line;
    };
    std::vector<Open> open;
    Open lastClosed{"", 0};
    unsigned closedAt = 0;
    std::string key, value, previousKey, previousValue;
    bool previousIsPair = false;
    auto nameOf = [&](const Open& o) { return o.name + " (opened at line " + std::to_string(o.line) + ")"; };
    for (;;) {
        if (ReadLine(key, value) != BS_OK) break;
        if (key == "{") {
            std::string name = "an unnamed block";
            if (previousIsPair) {
                name = describe ? describe(previousKey, previousValue) : std::string();
                if (name.empty()) name = previousKey;
            }
            open.push_back({std::move(name), lastLine_});
            previousIsPair = false;
        } else if (key == "}") {
            if (open.empty()) {
                problem.line = lastLine_;
                problem.text = "\"}\" closes no block";
                if (closedAt) problem.text += "; the last one, " + nameOf(lastClosed) + ", was closed at line " +
                                              std::to_string(closedAt);
                return BS_UNBALANCED;
            }
            lastClosed = std::move(open.back());
            closedAt = lastLine_;
            open.pop_back();
            previousIsPair = false;
        } else {
            previousKey = key;
            previousValue = value;
            previousIsPair = true;
        }
    }
    if (open.empty()) return BS_OK;
    problem.line = lastLine_;
    problem.text = "the file ends inside ";
    for (size_t i = open.size(); i-- > 0;) {
        problem.text += nameOf(open[i]);
        if (i > 0) problem.text += ", inside ";
    }
    return BS_END_OF_FILE;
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
    // The line is the block's opening line whatever it holds; one that is no "{" means the
    // block that follows is not read as the file meant.
    if (key != "{") Report("\"{\" expected, found \"" + Shown(key) + "\"; the line was taken for it");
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
    // Unquote takes every quote off both ends, so such a text cannot come back as it was.
    if (!text.empty() && (text.front() == '"' || text.back() == '"'))
        CannotStore("the value of " + std::string(key) + (context_.empty() ? "" : " in " + context_) +
                    " begins or ends with a double quote, which a project file cannot store");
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
    if (end == text || errno == ERANGE || !OnlyBlanks(end)) return false;
    out = v;
    return true;
}

bool ReadReal(const std::string& value, double& out)
{
    double v = 0.0;
    const char* end = nullptr;
    if (!ParseReal(value.c_str(), v, &end) || !std::isfinite(v) || !OnlyBlanks(end)) return false;
    out = v;
    return true;
}

bool ReadVector(const std::string& value, Vector3D& out)
{
    Vector3D v;
    if (!VectorFromText(value.c_str(), v) || !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        return false;
    out = v;
    return true;
}

bool ReadIntegerKey(BlockStream& stream, std::string_view key, const std::string& value, long long low, long long high,
                    long long& out)
{
    long long v = 0;
    if (!ReadInteger(value, v) || v < low || v > high) {
        stream.RefuseValue(key, value, "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
        return false;
    }
    out = v;
    return true;
}

bool ReadFlagKey(BlockStream& stream, std::string_view key, const std::string& value, bool& out)
{
    long long v = 0;
    if (!ReadInteger(value, v)) {
        stream.RefuseValue(key, value, "0 or 1");
        return false;
    }
    out = v != 0;
    return true;
}

bool ReadRealKey(BlockStream& stream, std::string_view key, const std::string& value, double& out)
{
    if (ReadReal(value, out)) return true;
    stream.RefuseValue(key, value, "a number");
    return false;
}

bool ReadVectorKey(BlockStream& stream, std::string_view key, const std::string& value, Vector3D& out)
{
    if (ReadVector(value, out)) return true;
    stream.RefuseValue(key, value, "three numbers in parentheses");
    return false;
}

}  // namespace nimbrel
