/*
 * Admits bytes as text only after validation: the validator walks one sequence at a time, and
 * fromUtf8 strips a byte-order mark and converts only bytes that pass.
 */
#include "core/TextDecoding.h"

namespace TextDecoding
{
bool isWellFormedUtf8 (const void* data, size_t size) noexcept
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    for (size_t i = 0; i < size;)
    {
        const auto lead = bytes[i];
        if (lead == 0)
            return false;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        juce::uint8 low = 0x80, high = 0xbf;
        // The lead byte fixes the continuation count and narrows the second byte's range: 0xe0 and
        // 0xf0 exclude overlong forms, 0xed excludes surrogates, 0xf4 stops at U+10FFFF; lone
        // continuation bytes, 0xc0, 0xc1 and 0xf5 upward fall to the final refusal.
        if (lead >= 0xc2 && lead <= 0xdf)      extra = 1;
        else if (lead == 0xe0)                 { extra = 2; low = 0xa0; }
        else if (lead == 0xed)                 { extra = 2; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef) extra = 2;
        else if (lead == 0xf0)                 { extra = 3; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3) extra = 3;
        else if (lead == 0xf4)                 { extra = 3; high = 0x8f; }
        else                                   return false;

        // The remaining-length test comes before any read, so a sequence cut short at the end
        // fails without reading past size.
        if (size - i <= extra || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

std::optional<juce::String> fromUtf8 (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    if (size >= 3 && (juce::uint8) bytes[0] == 0xef && (juce::uint8) bytes[1] == 0xbb && (juce::uint8) bytes[2] == 0xbf)
    {
        bytes += 3;
        size -= 3;
    }
    // String::fromUTF8 takes an int length.
    if (size > static_cast<size_t> (std::numeric_limits<int>::max()) || ! isWellFormedUtf8 (bytes, size))
        return std::nullopt;
    return juce::String::fromUTF8 (bytes, static_cast<int> (size));
}
}
