#include "core/GuardedXml.h"

#include "core/RegularFileInputStream.h"

namespace GuardedXml
{
namespace
{
    // Compares bytes: the markers are ASCII, and in UTF-8 no byte of a longer sequence is.
    bool startsWithIgnoringCase (const char* p, const char* prefix)
    {
        for (; *prefix != 0; ++prefix, ++p)
            if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) (unsigned char) *p)
                != juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) (unsigned char) *prefix))
                return false;
        return true;
    }
}

bool mayExhaustTheReader (const juce::String& text, int maxElements)
{
    int elements = 0;
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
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
    const auto in = RegularFileInputStream::open (file);
    if (in == nullptr)
        return ReadResult::unreadable;

    // One byte past the bound tells a file that is too large without reading it whole.
    juce::MemoryBlock data;
    const auto read = in->readIntoMemoryBlock (data, maxBytes + 1);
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
        case ReadResult::unreadable: return ! file.exists() || RegularFileInputStream::isRegularFile (file);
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

juce::ValueTree toValueTree (const juce::XmlElement& xml, int maxAttributes)
{
    if (xml.isTextElement() || xml.getNumAttributes() > maxAttributes)
        return {};

    juce::ValueTree tree (xml.getTagName());
    for (int i = 0; i < xml.getNumAttributes(); ++i)
    {
        const juce::Identifier name (xml.getAttributeName (i));
        if (! tree.hasProperty (name))
            tree.setProperty (name, xml.getAttributeValue (i), nullptr);
    }

    for (auto* child : xml.getChildIterator())
    {
        if (child->isTextElement())
            continue;
        const auto childTree = toValueTree (*child, maxAttributes);
        if (! childTree.isValid())
            return {};
        tree.appendChild (childTree, nullptr);
    }
    return tree;
}
}
