#include "core/GuardedXml.h"

#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using velmo::test::TemporaryHome;

juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

struct TextCase
{
    const char* name;
    juce::String text;
    int maxElements;
    bool parses;
};

class GuardedXmlText : public testing::TestWithParam<TextCase> {};

TEST_P (GuardedXmlText, ParsesOnlyWhatTheReaderCanTakeSafely)
{
    const auto& c = GetParam();
    EXPECT_EQ (GuardedXml::parse (c.text, c.maxElements) != nullptr, c.parses);
}

INSTANTIATE_TEST_SUITE_P (
    GuardedXml, GuardedXmlText,
    testing::Values (
        // The declaration counts as well, closing tags do not.
        TextCase { "PlainDocument", "<?xml version=\"1.0\"?><a x=\"1\"><b/><c>text</c></a>", 4, true },
        TextCase { "ExactlyAtTheBound", nested (10), 10, true },
        TextCase { "OneElementTooMany", nested (11), 10, false },
        TextCase { "TagsHiddenInAttributesCountToo", "<a x=\"<<<<<<<<<<<\"/>", 10, false },
        TextCase { "DocumentType", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", 100, false },
        TextCase { "DocumentTypeInLowerCase", "<!doctype a><a/>", 100, false },
        TextCase { "NotXml", "just words", 100, false }),
    [] (const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST (GuardedXml, FileInUtf16IsCheckedAfterDecoding)
{
    TemporaryHome home;
    const auto file = home.path().getChildFile ("wide.xml");

    // Bytes of a UTF-16 document hold no "<!DOCTYPE" as a byte sequence; the reader decodes it.
    juce::MemoryOutputStream out;
    out.writeByte ((char) 0xff);
    out.writeByte ((char) 0xfe);
    for (auto p = juce::String ("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>").getCharPointer(); ! p.isEmpty(); ++p)
        out.writeShort ((short) *p);
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));

    juce::String text;
    ASSERT_EQ (GuardedXml::readText (file, 1000, text), GuardedXml::ReadResult::ok);
    EXPECT_TRUE (text.startsWith ("<!DOCTYPE"));
    EXPECT_EQ (GuardedXml::parseFile (file, 1000, 100), nullptr);
    EXPECT_FALSE (GuardedXml::mayBeParsed (file, 1000, 100));
}

TEST (GuardedXml, FileLargerThanTheBoundIsNotRead)
{
    TemporaryHome home;
    const auto file = home.path().getChildFile ("big.xml");
    const juce::String document ("<a>" + juce::String::repeatedString ("x", 93) + "</a>"); // 100 bytes
    ASSERT_TRUE (file.replaceWithText (document));

    juce::String text;
    EXPECT_EQ (GuardedXml::readText (file, 100, text), GuardedXml::ReadResult::ok);
    EXPECT_NE (GuardedXml::parseFile (file, 100, 10), nullptr);
    EXPECT_EQ (GuardedXml::readText (file, 99, text), GuardedXml::ReadResult::tooLarge);
    EXPECT_EQ (GuardedXml::parseFile (file, 99, 10), nullptr);
    EXPECT_FALSE (GuardedXml::mayBeParsed (file, 99, 10));
}

TEST (GuardedXml, FileThatCannotBeOpenedIsLeftToTheCaller)
{
    TemporaryHome home;
    const auto missing = home.path().getChildFile ("missing.xml");
    juce::String text;
    EXPECT_EQ (GuardedXml::readText (missing, 100, text), GuardedXml::ReadResult::unreadable);
    EXPECT_EQ (GuardedXml::parseFile (missing, 100, 10), nullptr);
    EXPECT_TRUE (GuardedXml::mayBeParsed (missing, 100, 10));
}
}
