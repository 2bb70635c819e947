#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

// Bytes from outside (files, host chunks, network replies) become a string only when they are
// well-formed UTF-8. The framework copies such bytes into a string as they are, and its text
// walkers step by a sequence's lead byte alone: a sequence cut short at the end, or a lone
// continuation byte, leads them past the string's terminator.
namespace TextDecoding
{
// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF) and no NUL.
bool isWellFormedUtf8 (const void* data, size_t size) noexcept;

// The text of the bytes, a leading byte-order mark skipped; nothing when they are not
// well-formed UTF-8.
std::optional<juce::String> fromUtf8 (const void* data, size_t size);
}
