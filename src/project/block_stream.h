// BlockStream: reader and writer of the project file syntax, lines of key/value pairs grouped
// into nested blocks between lines holding only "{" and "}". It moves one line at a time,
// tracks the nesting depth and skips blocks that the reader does not open. Also the value
// helpers shared by the loaders (tokenizer, unquoting, trimming, number and vector forms).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "geometry/vector3d.h"

namespace nimbrel {

enum BlockStreamResult {
    BS_OK = 0,
    BS_END_OF_FILE = -1,
    BS_END_OF_BLOCK = -2,
    BS_NOT_WRITER = -3,
    BS_NOT_READER = -4,
    BS_UNBALANCED = -6,
    BS_WRONG_TAG = -7,
    BS_NEWER_VERSION = -8,
};

class BlockStream {
public:
    // Keys and values longer than this are cut when read; the rest of that line is dropped.
    static constexpr size_t kMaxField = 255;

    // The stream is not owned and must outlive the BlockStream.
    explicit BlockStream(std::istream& in);   // reader
    explicit BlockStream(std::ostream& out);  // writer
    BlockStream(std::iostream& stream, bool writing);
    ~BlockStream();

    BlockStream(const BlockStream&) = delete;
    BlockStream& operator=(const BlockStream&) = delete;

    bool IsWriting() const { return writing_; }
    unsigned Depth() const { return depth_; }

    int Header(std::string_view tag, unsigned version);
    int WritePair(std::string_view key, std::string_view value);
    int ReadPair(std::string& key, std::string& value);
    int OpenBlock();
    int CloseBlock();
    int Finish();

    // Writers of the value forms; each returns WritePair's result.
    int WriteInteger(std::string_view key, long long value);
    int WriteReal(std::string_view key, double value);
    int WriteVector(std::string_view key, const Vector3D& value);
    int WriteQuoted(std::string_view key, std::string_view text);

private:
    int ReadLine(std::string& key, std::string& value);
    int SkipBlock();
    void WriteIndent();

    std::istream* in_ = nullptr;
    std::ostream* out_ = nullptr;
    bool writing_;
    unsigned depth_ = 0;
};

// Tokenizer over a value, in place: call with the value's buffer first, then with nullptr to
// continue. Tokens are separated by spaces; a token that starts with '"' runs up to and
// including the next '"'. The character ending a token is overwritten with '\0'. Returns the
// token, or nullptr when the value is exhausted. One position is kept for the whole program.
char* NextToken(char* text);

// Removes every leading and every trailing '"'.
void Unquote(std::string& text);
void Unquote(char* text);
// Removes leading and trailing space characters (not tabs).
void TrimSpaces(std::string& text);
void TrimSpaces(char* text);

// Readers of the value forms. They return false and leave `out` unchanged when the value
// does not start with the form (leading blanks allowed; trailing text ignored).
bool ReadInteger(const std::string& value, long long& out);
bool ReadReal(const std::string& value, double& out);
bool ReadVector(const std::string& value, Vector3D& out);

// A real-valued key of an item and the setter of the object that holds it, for loaders that
// read several such keys the same way.
template <typename Target>
struct RealKey {
    const char* key;
    void (Target::*set)(double);
};

// When `key` is in the table: stores the value through its setter if it reads as a real
// (else leaves the member alone) and returns true. Returns false for any other key.
template <typename Target, size_t N>
bool ReadRealKey(const RealKey<Target> (&table)[N], Target& target, const std::string& key, const std::string& value)
{
    for (const RealKey<Target>& k : table) {
        if (key != k.key) continue;
        double number = 0.0;
        if (ReadReal(value, number)) (target.*k.set)(number);
        return true;
    }
    return false;
}

}  // namespace nimbrel
