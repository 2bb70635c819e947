#include "core/GuardedXml.h"

namespace GuardedXml
{
namespace
{
    bool startsWithIgnoringCase (juce::String::CharPointerType p, const char* prefix)
    {
        for (; *prefix != 0; ++prefix, ++p)
            if (juce::CharacterFunctions::toUpperCase (*p) != juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) *prefix))
                return false;
        return true;
    }
}

bool mayExhaustTheReader (const juce::String& text, int maxElements)
{
    int elements = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '<' || p[1] == '/')
            continue;
        if (++elements > maxElements)
            return true;
        if (startsWithIgnoringCase (p, "<!DOCTYPE"))
            return true;
    }
    return false;
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, int maxElements)
{
    if (mayExhaustTheReader (text, maxElements))
        return {};
    return juce::parseXML (text);
}

ReadResult readText (const juce::File& file, juce::int64 maxBytes, juce::String& text)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return ReadResult::unreadable;

    // Read one byte past the bound rather than trusting the reported size: a device or a
    // growing file reports none.
    juce::MemoryBlock data;
    const auto read = in.readIntoMemoryBlock (data, maxBytes + 1);
    if ((juce::int64) read > maxBytes)
        return ReadResult::tooLarge;

    text = juce::String::createStringFromData (data.getData(), (int) data.getSize());
    return ReadResult::ok;
}

bool mayBeParsed (const juce::File& file, juce::int64 maxBytes, int maxElements)
{
    juce::String text;
    switch (readText (file, maxBytes, text))
    {
        case ReadResult::unreadable: return true;
        case ReadResult::tooLarge:   return false;
        case ReadResult::ok:         break;
    }
    return ! mayExhaustTheReader (text, maxElements);
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::int64 maxBytes, int maxElements)
{
    juce::String text;
    if (readText (file, maxBytes, text) != ReadResult::ok)
        return {};
    return parse (text, maxElements);
}
}
