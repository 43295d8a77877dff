// SPDX-License-Identifier: MIT
#include "triggers.h"

#include <array>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

struct TriggerText
{
    const char *text;
    int length;
    unsigned bit;
};

const TriggerText triggerTexts[] = {
    {".defineElement", 14, ColumnCall},
    {".newData", 8, RowCall},
    {"QtTest", 6, OldNamespace},
    {"QTTEST_", 7, OldMainMacro},
    {"QtTestEvent", 11, OldEventType},
    {"QtTestAccessibility", 19, OldAccessibility},
    {"::sleep", 7, SleepCall},
    {"::wait", 6, WaitCall},
    {"VERIFY", 6, VerifyName},
    {"FAIL", 4, FailName},
    {"COMPARE", 7, CompareName},
    {"SKIP", 4, SkipName},
    {"FETCH", 5, FetchName},
    {"TEST", 4, TestName},
    {"WARN", 4, WarnName},
};

// Finds the trigger texts by their first two characters, so that most characters of a line cost
// one lookup in a small table, and a pair that starts some trigger text is checked only against
// the texts that start with it.
struct TriggerTable
{
    static constexpr int textCount = sizeof(triggerTexts) / sizeof(triggerTexts[0]);
    // A bit for each text in textsStartingWithPair: a text beyond them would never be found.
    static_assert(textCount <= 16, "textsStartingWithPair holds 16 trigger texts");

    std::array<bool, 256> startsTrigger{};
    std::array<quint16, 65536> textsStartingWithPair{}; // a bit for each entry of triggerTexts
#ifdef __SSE2__
    __m128i firstBytes[textCount] = {}; // each distinct first byte, in every lane
    int firstByteCount = 0;
#endif

    TriggerTable()
    {
        for (int i = 0; i < textCount; ++i) {
            const auto first = static_cast<uchar>(triggerTexts[i].text[0]);
            const auto second = static_cast<uchar>(triggerTexts[i].text[1]);
#ifdef __SSE2__
            if (!startsTrigger[first])
                firstBytes[firstByteCount++] = _mm_set1_epi8(static_cast<char>(first));
#endif
            startsTrigger[first] = true;
            textsStartingWithPair[(first << 8) | second] |= static_cast<quint16>(1u << i);
        }
    }
};

const TriggerTable &triggerTable()
{
    static const TriggerTable table;
    return table;
}

// The bits of the trigger texts that begin at `i`.
unsigned triggersAt(const TriggerTable &table, const uchar *text, TextOffset size, TextOffset i)
{
    const unsigned first = text[i];
    if (i + 1 >= size || !table.startsTrigger[first])
        return 0;
    unsigned candidates = table.textsStartingWithPair[(first << 8) | text[i + 1]];
    unsigned found = 0;
    for (int t = 0; candidates; ++t, candidates >>= 1) {
        const TriggerText &trigger = triggerTexts[t];
        if (!(candidates & 1) || trigger.length > size - i)
            continue;
        int matched = 2;
        while (matched < trigger.length && text[i + matched] == uchar(trigger.text[matched]))
            ++matched;
        if (matched == trigger.length)
            found |= trigger.bit;
    }
    return found;
}

} // namespace

TextOffset nextTrigger(const uchar *bytes, TextOffset size, TextOffset from, unsigned *found)
{
    const TriggerTable &table = triggerTable();
    TextOffset i = from;
#ifdef __SSE2__
    // Sixteen bytes at a time: only a byte that begins some trigger text is looked at further.
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        __m128i starts = _mm_setzero_si128();
        for (int f = 0; f < table.firstByteCount; ++f)
            starts = _mm_or_si128(starts, _mm_cmpeq_epi8(block, table.firstBytes[f]));
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(starts)); mask; mask &= mask - 1) {
            const TextOffset at = i + __builtin_ctz(mask);
            if ((*found = triggersAt(table, bytes, size, at)))
                return at;
        }
    }
#endif
    for (; i < size; ++i) {
        if ((*found = triggersAt(table, bytes, size, i)))
            return i;
    }
    return -1;
}
