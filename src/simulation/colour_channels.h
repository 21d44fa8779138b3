// Packed colours in vector registers: a colour's four channels as two pairs of doubles and
// back, for the per-particle colour arithmetic of the shader. SSE2 is part of every x86-64
// processor; elsewhere the callers keep their plain channel loops.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace nimbrel {

// Red and green in `lo`, blue and the fourth in `hi`.
struct ChannelPairs {
    __m128d lo, hi;
};

inline ChannelPairs ChannelsOf(uint32_t colour)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(colour));
    const __m128i words = _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
    return {_mm_cvtepi32_pd(words), _mm_cvtepi32_pd(_mm_shuffle_epi32(words, 0x0E))};
}

// Each channel truncated towards zero and packed; every channel must be within 0..255 (the
// saturating packs then keep them as they are).
inline uint32_t PackTruncated(__m128d lo, __m128d hi)
{
    const __m128i channels = _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
    const __m128i words = _mm_packs_epi32(channels, channels);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

}  // namespace nimbrel

#endif
