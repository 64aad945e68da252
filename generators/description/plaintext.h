#ifndef PLAINTEXT_H
#define PLAINTEXT_H

#include "outputbuffer.h"

#include <QString>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The test the description writers make of every text they write: whether
// it holds one of a few ASCII characters (each below 64) that the file
// quotes, escapes or replaces, or "$", which starts a variable of a name.
// Most texts of a project hold none and are ASCII: they are narrowed into
// the file's buffer in the same pass that tests them, with no temporary
// string. Eight units are tested at a time, the last eight overlapping the
// ones before; four to seven units as two overlapping fours.
namespace PlainText {

namespace Detail {

template <char... Stops>
constexpr quint64 mask()
{
    static_assert(((uchar(Stops) > 0 && uchar(Stops) < 64) && ...), "stops lie between 1 and 63");
    return ((quint64(1) << Stops) | ... | quint64(0));
}

// Whether the unit is a stop or, with beyondAscii, beyond ASCII.
template <bool BeyondAscii, char... Stops>
inline bool stops(ushort u)
{
    return u < 64 ? ((mask<Stops...>() >> u) & 1) != 0 : (BeyondAscii && u >= 0x80);
}

#ifdef __SSE2__
// The bits of the sixteen bytes of low and high, narrowed with unsigned
// saturation into bytes (so that no unit beyond 255 reads as a stop), that
// are a stop or, with beyondAscii, beyond ASCII. The narrowing reads units
// as signed: one from 0x8000 up (a surrogate among them) becomes 0 there,
// so the test beyond ASCII also narrows with signed saturation, which makes
// such a unit 0x80.
template <bool BeyondAscii, char... Stops>
inline int hits(__m128i bytes, __m128i low, __m128i high)
{
    __m128i any = _mm_setzero_si128();
    ((any = _mm_or_si128(any, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(Stops)))), ...);
    if (!BeyondAscii)
        return _mm_movemask_epi8(any);
    return _mm_movemask_epi8(_mm_or_si128(any, _mm_or_si128(bytes, _mm_packs_epi16(low, high))));
}
#endif

// The scan behind both tests: true when the size units at data hold a stop
// (or, with beyondAscii, a unit beyond ASCII). With narrow, the units are
// also written as bytes at out, which has room for size bytes; they are
// text only where the scan found nothing.
template <bool Narrow, bool BeyondAscii, char... Stops>
inline bool scan(char *out, const ushort *data, int size)
{
#ifdef __SSE2__
    if (size >= 8) {
        const auto eight = [out, data](int at) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
            const __m128i bytes = _mm_packus_epi16(units, units);
            if (Narrow)
                _mm_storel_epi64(reinterpret_cast<__m128i *>(out + at), bytes);
            return hits<BeyondAscii, Stops...>(bytes, units, units);
        };
        int found = eight(size - 8);
        for (int at = 0; at + 8 < size; at += 8)
            found |= eight(at);
        return found != 0;
    }
    if (size >= 4) {
        const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(data));
        const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(data + size - 4));
        // The low four bytes are the first four units, the next four the
        // last four.
        const __m128i units = _mm_unpacklo_epi64(first, last);
        const __m128i bytes = _mm_packus_epi16(units, _mm_setzero_si128());
        if (Narrow) {
            quint64 both;
            _mm_storel_epi64(reinterpret_cast<__m128i *>(&both), bytes);
            const quint32 head = quint32(both);
            const quint32 tail = quint32(both >> 32);
            std::memcpy(out + size - 4, &tail, sizeof tail);
            std::memcpy(out, &head, sizeof head);
        }
        return hits<BeyondAscii, Stops...>(bytes, units, _mm_setzero_si128()) != 0;
    }
#endif
    for (int at = 0; at < size; ++at) {
        const ushort u = data[at];
        if (stops<Narrow || BeyondAscii, Stops...>(u))
            return true;
        if (Narrow)
            out[at] = char(u);
    }
    return false;
}

} // namespace Detail

// One set of stops and the tests made with it.
template <char... Stops>
struct Set
{
    // Whether text holds one of the stops (with beyondAscii, or a character
    // beyond ASCII).
    template <bool BeyondAscii = false>
    static bool holds(const QString &text)
    {
        return Detail::scan<false, BeyondAscii, Stops...>(
            nullptr, reinterpret_cast<const ushort *>(text.constData()), text.size());
    }

    // Appends text to out as it stands when it is ASCII and holds none of
    // the stops; false, with nothing written, otherwise.
    static bool append(OutputBuffer &out, const QString &text)
    {
        const int size = text.size();
        char *at = out.reserve(size);
        if (Detail::scan<true, true, Stops...>(at, reinterpret_cast<const ushort *>(text.constData()), size))
            return false;
        out.commit(size);
        return true;
    }

    // The same for first, one blank and second as one piece.
    static bool appendJoined(OutputBuffer &out, const QString &first, const QString &second)
    {
        const int firstSize = first.size();
        const int size = firstSize + 1 + second.size();
        char *at = out.reserve(size);
        if (Detail::scan<true, true, Stops...>(at, reinterpret_cast<const ushort *>(first.constData()), firstSize)
            || Detail::scan<true, true, Stops...>(at + firstSize + 1,
                                                  reinterpret_cast<const ushort *>(second.constData()),
                                                  second.size()))
            return false;
        at[firstSize] = ' ';
        out.commit(size);
        return true;
    }
};

// The sets the writers test for: line breaks (a line-based file); what a
// CSV field is quoted for; the markup characters a page escapes; each of
// them with "$" for a name, whose variables are expanded first.
using LineBreaks = Set<'\r', '\n'>;
using LineBreaksOrVariable = Set<'\r', '\n', '$'>;
using CsvSpecials = Set<'\r', '\n', ',', '"'>;
using CsvSpecialsOrVariable = Set<'\r', '\n', ',', '"', '$'>;
using Markup = Set<'&', '<', '>', '"', '\''>;
using MarkupOrVariable = Set<'&', '<', '>', '"', '\'', '$'>;
// For a description on a page also the line feed, written as "<br>".
using MarkupOrLineFeed = Set<'&', '<', '>', '"', '\'', '\n'>;
using Variable = Set<'$'>;

// Appends an ASCII text of the program's own, given as a literal, in one
// copy of a size known when compiling.
template <int N>
inline void literal(OutputBuffer &out, const char (&text)[N])
{
    out.literal(text);
}

} // namespace PlainText

#endif // PLAINTEXT_H
