/*
 * Reads XML that comes from outside under limits. It checks the text for element starts and a
 * document type before handing it to juce::parseXML. It reads files with a byte cap and accepts
 * only UTF-8 or UTF-16 that starts with a byte order mark. It turns parsed elements into
 * ValueTrees that keep the first of any repeated attribute. parseFile chains readText, then
 * readBytes, then parse, and a refusal anywhere in the chain gives a null element.
 */
#include "core/GuardedXml.h"

#include "core/RegularFileInputStream.h"
#include "core/TextDecoding.h"

namespace GuardedXml
{
namespace
{
    // Compares bytes: the markers are ASCII, and in UTF-8 no byte of a longer sequence is.
    bool startsWithIgnoringCase (const char* p, const char* prefix)
    {
        // The loop ends on the prefix's terminator; if p ends first, its zero byte differs from
        // the non-zero prefix byte and returns false, so p is never read past its end.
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
        // Only closing tags "</" are skipped; every other '<' counts, including comments,
        // processing instructions and '<' inside quotes. Over-counting can only refuse more:
        // "<a><b/></a>" counts 2.
        if (*p != '<' || p[1] == '/')
            continue;
        // The count is checked before the document type, so with maxElements 0 any opening '<'
        // refuses the text.
        if (++elements > maxElements)
            return true;
        // Case is ignored, so "<!doctype" is refused as well.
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

ReadResult readBytes (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    const auto in = RegularFileInputStream::open (file);
    if (in == nullptr)
        return ReadResult::unreadable;

    // One byte past the bound tells a file that is too large without reading it whole; the
    // size the file reported may have changed since.
    bytes.reset();
    // The block is emptied first so it holds only this file's bytes. Example: with maxBytes 100, a
    // 101-byte file reads 101 bytes, 101 > 100, and the result is tooLarge.
    if ((juce::int64) in->readIntoMemoryBlock (bytes, maxBytes + 1) > maxBytes)
        return ReadResult::tooLarge;
    return ReadResult::ok;
}

ReadResult readText (const juce::File& file, juce::int64 maxBytes, juce::String& text)
{
    juce::MemoryBlock bytes;
    if (const auto result = readBytes (file, maxBytes, bytes); result != ReadResult::ok)
        return result;

    // UTF-16 is decoded character by character, which no byte sequence can derail.
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    // Either byte order mark counts. createStringFromData then decodes the bytes as UTF-16 of that
    // order.
    if (bytes.getSize() >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff)))
    {
        text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
        return ReadResult::ok;
    }

    // Everything without a UTF-16 mark must decode as UTF-8; an empty result from fromUtf8 makes
    // the file unreadable.
    auto decoded = TextDecoding::fromUtf8 (bytes.getData(), bytes.getSize());
    if (! decoded)
        return ReadResult::unreadable;
    text = std::move (*decoded);
    return ReadResult::ok;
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
    // The invalid tree is how callers learn of a refusal; they test it with isValid.
    if (xml.isTextElement() || xml.getNumAttributes() > maxAttributes)
        return {};

    juce::ValueTree tree (xml.getTagName());
    for (int i = 0; i < xml.getNumAttributes(); ++i)
    {
        const juce::Identifier name (xml.getAttributeName (i));
        // The first copy of a name wins: a="1" a="2" gives property a = "1".
        if (! tree.hasProperty (name))
            tree.setProperty (name, xml.getAttributeValue (i), nullptr);
    }

    for (auto* child : xml.getChildIterator())
    {
        // Text children are dropped, so an element's text content never reaches the tree.
        if (child->isTextElement())
            continue;
        const auto childTree = toValueTree (*child, maxAttributes);
        // One refused descendant makes the whole tree invalid, not only its branch.
        if (! childTree.isValid())
            return {};
        tree.appendChild (childTree, nullptr);
    }
    return tree;
}
}
