// Byte-level helpers for tests of the binary writers: a builder of expected big-endian IFF
// bytes, a whole-file reader and big-endian readers of what was written.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace nimbrel::test {

struct ByteBuilder {
    std::string s;
    ByteBuilder& Id(const char* id) { s.append(id, 4); return *this; }
    ByteBuilder& U32(uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
        return *this;
    }
    ByteBuilder& U16(uint32_t v) { s += static_cast<char>((v >> 8) & 0xFF); s += static_cast<char>(v & 0xFF); return *this; }
    ByteBuilder& U8(int v) { s += static_cast<char>(v); return *this; }
    ByteBuilder& F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }
    // The text and its terminating zero byte.
    ByteBuilder& Text(const std::string& t) { s += t; s += '\0'; return *this; }
    ByteBuilder& Zeros(size_t n) { s.append(n, '\0'); return *this; }
};

inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline uint32_t U32At(const std::string& b, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
    return v;
}

inline uint32_t U16At(const std::string& b, size_t at)
{
    return (static_cast<unsigned char>(b.at(at)) << 8) | static_cast<unsigned char>(b.at(at + 1));
}

}  // namespace nimbrel::test
