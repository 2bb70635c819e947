#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// XML reading for text that comes from outside: host state chunks, preset files and the
// settings file. The framework's XML reader recurses once per nested element and follows a
// document type's entities into each other, so a hostile document could exhaust the calling
// thread's stack or memory. Tags can hide inside quotes or broken tags, so rather than the
// nesting, these bound what the reader can recurse into at all: every element starts with
// a '<'. A document type is refused outright; none of ours has one.
namespace GuardedXml
{
// True when the text holds a document type or more than maxElements elements.
bool mayExhaustTheReader (const juce::String& text, int maxElements);

// The document's root element, or null when the text does not parse or is refused.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text, int maxElements);

enum class ReadResult
{
    ok,
    unreadable,
    tooLarge
};

// The file's text as the framework's reader would decode it (UTF-8, or UTF-16 with a byte
// order mark), when it can be opened and holds at most maxBytes.
ReadResult readText (const juce::File& file, juce::int64 maxBytes, juce::String& text);

// Whether the framework's reader may be given the file: true when it cannot be opened (the
// reader then finds nothing either), false when it is too large or refused.
bool mayBeParsed (const juce::File& file, juce::int64 maxBytes, int maxElements);

// The root element of a file of at most maxBytes, or null when it cannot be read, does not
// parse or is refused.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::int64 maxBytes, int maxElements);
}
