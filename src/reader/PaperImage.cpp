#include "PaperImage.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ENARVI_PAPER_SSE2 1
#endif

namespace enarvi {
namespace {

// Straight (not premultiplied) colour over white: 255 - (255 - c) * a / 255, rounded, which is the same
// as c * a / 255 + (255 - a) without a second rounding.
quint32 straightOverWhite(quint32 pixel)
{
    const quint32 alpha = pixel >> 24;
    quint32 result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const quint32 product = (255u - ((pixel >> shift) & 0xFFu)) * alpha + 128u;
        result |= (255u - ((product + (product >> 8)) >> 8)) << shift;
    }
    return result;
}

// Nearly all of a page is bare paper or solid ink; this runs as fast as memory for every pixel of it.
void straightLineOverWhite(quint32 *pixel, int count)
{
    int x = 0;
#ifdef ENARVI_PAPER_SSE2
    const __m128i ones = _mm_set1_epi32(-1);
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; x + 4 <= count; x += 4) {
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixel + x));
        // Bare paper becomes white and solid ink stays as it is, without the arithmetic.
        const __m128i alphaBits = _mm_and_si128(source, opaque);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphaBits, zero)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(pixel + x), ones);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphaBits, opaque)) == 0xFFFF) {
            continue;
        }
        const __m128i inverse = _mm_xor_si128(source, ones);
        __m128i alpha = _mm_srli_epi32(source, 24);
        alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
        __m128i low = _mm_mullo_epi16(_mm_unpacklo_epi8(inverse, zero), _mm_unpacklo_epi32(alpha, alpha));
        __m128i high = _mm_mullo_epi16(_mm_unpackhi_epi8(inverse, zero), _mm_unpackhi_epi32(alpha, alpha));
        low = _mm_add_epi16(low, half);
        high = _mm_add_epi16(high, half);
        low = _mm_srli_epi16(_mm_add_epi16(low, _mm_srli_epi16(low, 8)), 8);
        high = _mm_srli_epi16(_mm_add_epi16(high, _mm_srli_epi16(high, 8)), 8);
        const __m128i result = _mm_or_si128(_mm_xor_si128(_mm_packus_epi16(low, high), ones), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixel + x), result);
    }
#endif
    for (; x < count; ++x) {
        pixel[x] = straightOverWhite(pixel[x]);
    }
}

} // namespace

QImage onWhitePaper(QImage page)
{
    if (page.isNull()) {
        return page;
    }
    if (page.format() != QImage::Format_ARGB32_Premultiplied && page.format() != QImage::Format_ARGB32) {
        return page.convertToFormat(QImage::Format_RGB32);
    }
    const bool premultiplied = page.format() == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < page.height(); ++y) {
        auto *pixel = reinterpret_cast<quint32 *>(page.scanLine(y));
        if (!premultiplied) {
            straightLineOverWhite(pixel, page.width());
            continue;
        }
        for (int x = 0; x < page.width(); ++x) {
            const quint32 value = pixel[x];
            // Premultiplied channels never exceed alpha, so adding the white let through cannot carry.
            pixel[x] = (value + (255u - (value >> 24)) * 0x00010101u) | 0xFF000000u;
        }
    }
    page.reinterpretAsFormat(QImage::Format_RGB32);
    return page;
}

} // namespace enarvi
