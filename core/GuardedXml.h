#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// XML reading for text that comes from outside: host state chunks, preset files and the
// settings file. The framework's XML reader recurses once per nested element and follows a
// document type's entities into each other, so a hostile document could exhaust the calling
// thread's stack or memory. Tags can hide inside quotes or broken tags, so rather than the
// nesting, these bound what the reader can recurse into at all: every element starts with
// a '<'. A document type is refused outright; none of ours has one.
namespace GuardedXml
{
// True when the text holds a document type or more than maxElements elements. Looks at the
// text byte by byte up to its terminator, so a damaged string cannot lead it past its end.
bool mayExhaustTheReader (const juce::String& text, int maxElements);

// The document's root element, or null when the text does not parse or is refused.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text, int maxElements);

enum class ReadResult
{
    ok,
    unreadable,
    tooLarge
};

// The file's bytes, when it is a regular file that can be opened and holds at most maxBytes.
// A FIFO or a device counts as unreadable: reading one could block for good.
ReadResult readBytes (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);

// The file's text: well-formed UTF-8, or UTF-16 with a byte order mark. Other bytes count as
// unreadable, as does what readBytes refuses.
ReadResult readText (const juce::File& file, juce::int64 maxBytes, juce::String& text);

// The root element of a file of at most maxBytes, or null when it cannot be read, does not
// parse or is refused.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::int64 maxBytes, int maxElements);

// The element as a tree, as ValueTree::fromXml makes it except that an attribute given twice
// counts once (the first, as every reader of the tree sees it) and none becomes binary data.
// The framework's version keeps both copies, so the tree applied and the tree saved again
// differ, and its "base64:" attributes become memory blocks whose comparison is undefined
// when they are empty. The invalid tree when an element has more than maxAttributes: each
// lookup in a tree walks its properties, so a huge one would make every reader crawl.
juce::ValueTree toValueTree (const juce::XmlElement& xml, int maxAttributes);
}
