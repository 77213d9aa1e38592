/*
 * Packs picture rows into a destination without padding, skipping whatever lies between width and
 * stride in the source. Copies of at least kStreamFrom bytes use streaming stores where SSE2 is
 * available, the rest plain memcpy. The destination must hold width * rows bytes and must not
 * overlap the source.
 */
#include "kcstreamcopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// One row with 16-byte streaming stores; the destination's unaligned head and the tail by memcpy.
void streamRow(unsigned char* to, const unsigned char* from, size_t bytes)
{
    // Bytes up to the next 16-byte boundary: an address ending in 5 gives 11, an aligned one 16 &
    // 15 = 0. The minimum covers rows shorter than that.
    const size_t head = std::min(bytes, (16 - (reinterpret_cast<std::uintptr_t>(to) & 15)) & 15);
    std::memcpy(to, from, head);
    to += head;
    from += head;
    bytes -= head;
    size_t i = 0;
    // The streaming stores need the aligned destination; the source may be unaligned. Of 200
    // bytes, three rounds copy 192 and the last 8 are left to memcpy.
    for (; i + 64 <= bytes; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 48), d);
    }
    std::memcpy(to + i, from + i, bytes - i);
}
#endif

} // namespace

void KcStreamCopy::copyRows(unsigned char* to, const unsigned char* from, size_t width, size_t rows, size_t stride)
{
#if defined(__SSE2__)
    if (width * rows >= kStreamFrom) {
        // Without padding the picture is one run, so head and tail are handled once.
        if (stride == width) {
            streamRow(to, from, width * rows);
        } else {
            // Packed rows can each start at a different alignment, so the head is worked out per
            // row.
            for (size_t y = 0; y < rows; ++y)
                streamRow(to + y * width, from + y * stride, width);
        }
        // Streaming stores are weakly ordered: done before the buffer is handed on.
        _mm_sfence();
        return;
    }
#endif
    if (stride == width) {
        std::memcpy(to, from, width * rows);
        return;
    }
    for (size_t y = 0; y < rows; ++y)
        std::memcpy(to + y * width, from + y * stride, width);
}
