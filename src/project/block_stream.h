// BlockStream: reader and writer of the project file syntax, lines of key/value pairs grouped
// into nested blocks between lines holding only "{" and "}". It moves one line at a time,
// tracks the nesting depth and the line number, skips blocks that the reader does not open,
// checks that a file's blocks balance, and collects what a loader could not use as
// diagnostics. A writer notes what a file cannot store. Also the value helpers shared by the
// loaders (tokenizer, unquoting, trimming, number and vector forms).
#pragma once

#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// A line of a file that a loader could not use (or why the file was refused), with its line
// number (1 for the first line).
struct LoadDiagnostic {
    unsigned line = 0;
    std::string text;
};

// A text as messages quote it: one of more than 60 characters is shortened.
std::string Shown(std::string_view text);

// "FILE:LINE: text", or "line LINE: text" without a file name; line 0 stands for the whole
// file ("FILE: text").
std::string FormatDiagnostic(std::string_view file, const LoadDiagnostic& diagnostic);

// The keys a loader understands in one block.
using KeyList = std::span<const std::string_view>;

class BlockStream {
public:
    // Keys and values longer than this are cut when read (and reported); the rest of that line
    // is dropped. A writer refuses to store longer ones.
    static constexpr size_t kMaxField = 65535;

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
    // ReadPair that hands over only the keys of `known`: any other pair is reported as an
    // unknown key (when diagnostics are collected) and passed over, a block behind it skipped.
    int ReadPair(std::string& key, std::string& value, KeyList known);
    int OpenBlock();
    int CloseBlock();
    int Finish();

    // Writers of the value forms; each returns WritePair's result.
    int WriteInteger(std::string_view key, long long value);
    int WriteReal(std::string_view key, double value);
    int WriteVector(std::string_view key, const Vector3D& value);
    // The text in double quotes. A text that begins or ends with a double quote cannot be
    // read back and is noted as a store problem.
    int WriteQuoted(std::string_view key, std::string_view text);

    // ---- writer: what the file cannot store ----
    // Notes the first value that a reader could not read back as written (a line break, a
    // field longer than kMaxField, a quote where a text is quoted, or what a caller reports).
    // The lines are written all the same (line breaks as spaces, so the structure stays
    // sound); the caller refuses the file.
    void CannotStore(std::string problem);
    const std::string& StoreProblem() const { return storeProblem_; }

    // ---- reader: line numbers and diagnostics ----
    // The line of the last line read (1 for the first line of the input), 0 before any.
    unsigned LineNumber() const { return lastLine_; }
    // Where diagnostics go; none (the default) drops them.
    void SetDiagnostics(std::vector<LoadDiagnostic>* list) { diagnostics_ = list; }
    // Adds a diagnostic for the last line read, or for the given line.
    void Report(std::string text);
    void Report(unsigned line, std::string text);
    // What is being read or written, for the messages ("Fountain Emitter \"FE1\"",
    // "ViewOptions").
    const std::string& Context() const { return context_; }
    // Sets the context for its lifetime, then restores the previous one.
    class ScopedContext {
    public:
        ScopedContext(BlockStream& stream, std::string context);
        ~ScopedContext();
        ScopedContext(const ScopedContext&) = delete;
        ScopedContext& operator=(const ScopedContext&) = delete;

    private:
        BlockStream& stream_;
        std::string previous_;
    };
    // "unknown key "KEY" in CONTEXT ignored".
    void UnknownKey(std::string_view key);
    // "value "VALUE" of KEY in CONTEXT refused (expected EXPECTED)"; the member keeps its value.
    void RefuseValue(std::string_view key, std::string_view value, std::string_view expected);

    // Reads the rest of the input and checks that its blocks balance. Returns BS_OK, or
    // BS_END_OF_FILE when the input ends inside a block, or BS_UNBALANCED at a "}" that closes
    // no block; `problem` then says where and which block. `describe` names a block by the
    // pair that introduces it (the key alone when empty).
    using BlockNamer = std::function<std::string(const std::string& key, const std::string& value)>;
    int CheckStructure(LoadDiagnostic& problem, const BlockNamer& describe = {});

private:
    int ReadLine(std::string& key, std::string& value);
    int SkipBlock();
    void WriteIndent();
    // Writes a key or value; `what` names it in a store problem.
    void WriteField(std::string what, std::string_view text);

    std::istream* in_ = nullptr;
    std::ostream* out_ = nullptr;
    bool writing_;
    unsigned depth_ = 0;
    unsigned linesDone_ = 0;  // line ends consumed
    unsigned lastLine_ = 0;
    std::vector<LoadDiagnostic>* diagnostics_ = nullptr;
    std::string context_;
    std::string storeProblem_;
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

// Readers of the value forms. They return false and leave `out` unchanged when the value is
// not of the form: an integer is a whole decimal number in the range of `long long`, a real a
// finite number, a vector three finite reals in parentheses; blanks around them are allowed,
// other text after an integer or a real is not (after a vector's parenthesis it is ignored).
bool ReadInteger(const std::string& value, long long& out);
bool ReadReal(const std::string& value, double& out);
bool ReadVector(const std::string& value, Vector3D& out);

// The same for a loader's key: a value that is not of the form (or an integer outside
// low..high) is reported through the stream as refused and `out` is left unchanged.
bool ReadIntegerKey(BlockStream& stream, std::string_view key, const std::string& value, long long low, long long high,
                    long long& out);
// A flag: any integer, stored as 0 or 1.
bool ReadFlagKey(BlockStream& stream, std::string_view key, const std::string& value, bool& out);
bool ReadRealKey(BlockStream& stream, std::string_view key, const std::string& value, double& out);
bool ReadVectorKey(BlockStream& stream, std::string_view key, const std::string& value, Vector3D& out);

// A real-valued key of an item and the setter of the object that holds it, for loaders that
// read several such keys the same way.
template <typename Target>
struct RealKey {
    const char* key;
    void (Target::*set)(double);
};

// When `key` is in the table: stores the value through its setter if it reads as a real
// (else reports it and leaves the member alone) and returns true. Returns false for any
// other key.
template <typename Target, size_t N>
bool ReadRealKey(BlockStream& stream, const RealKey<Target> (&table)[N], Target& target, const std::string& key,
                 const std::string& value)
{
    for (const RealKey<Target>& k : table) {
        if (key != k.key) continue;
        double number = 0.0;
        if (ReadRealKey(stream, key, value, number)) (target.*k.set)(number);
        return true;
    }
    return false;
}

}  // namespace nimbrel
