// Fuzz target: any input read to its end through Header, ReadPair, OpenBlock and CloseBlock,
// the way loaders use them. Checks that reading always ends and the depth stays consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "project/block_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace nimbrel;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    BlockStream bs(in);
    bs.Header("NIMBREL", 1);
    std::string key, value;
    // Every call consumes at least one line or ends, so this bound is never reached.
    for (size_t guard = 0; guard <= size + 2; ++guard) {
        const int r = bs.ReadPair(key, value);
        if (key.size() > BlockStream::kMaxField || value.size() > BlockStream::kMaxField) std::abort();
        if (r == BS_END_OF_BLOCK) continue;
        if (r == BS_UNBALANCED) {
            if (bs.Depth() != 0) std::abort();
            continue;
        }
        if (r != BS_OK) {
            if (r != BS_END_OF_FILE) std::abort();
            const int f = bs.Finish();
            if (f != BS_OK && f != BS_END_OF_FILE) std::abort();
            return 0;
        }
        if (value.empty()) {
            // Open blocks introduced by an empty value; skip every other one right away.
            if (bs.OpenBlock() != BS_OK) return 0;
            if (key.size() % 2 == 1) {
                const int c = bs.CloseBlock();
                if (c != BS_END_OF_BLOCK && c != BS_END_OF_FILE) std::abort();
            }
        } else {
            long long i = 0;
            double d = 0;
            Vector3D v;
            ReadInteger(value, i);
            ReadReal(value, d);
            ReadVector(value, v);
            for (char* t = NextToken(value.data()); t; t = NextToken(nullptr)) {
                std::string token(t);
                Unquote(token);
                TrimSpaces(token);
            }
        }
    }
    std::abort();  // reading did not end
}
