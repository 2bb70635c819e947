/*
 * Checks the guarded XML reader. Text is refused when it holds more element openings than a bound,
 * or any document type declaration in either letter case. Files are read only up to a byte bound
 * and must decode from UTF-16 or UTF-8, and the type check runs on the decoded text. Missing
 * files, FIFOs and bytes that are not UTF-8 are unreadable. toValueTree keeps the first of
 * repeated attributes and refuses an element with more attributes than its bound, and each file
 * test writes into its own TemporaryHome directory.
 */
#include "core/GuardedXml.h"

#include "tests/support/Mutator.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using velmo::test::TemporaryHome;

// Builds depth nested elements: depth 2 gives <a><a></a></a>, which holds 2 openings.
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

// The bound is inclusive: 10 nested openings pass a bound of 10, and 11 do not. The declaration
// and each element count as openings, so the plain document holds 4.
TEST_P (GuardedXmlText, ParsesOnlyWhatTheReaderCanTakeSafely)
{
    const auto& c = GetParam();
    EXPECT_EQ (GuardedXml::parse (c.text, c.maxElements) != nullptr, c.parses);
}

// Every '<' is counted, even inside an attribute value, so the row with the quoted run holds 12
// against a bound of 10 and is refused. A DOCTYPE is refused at any bound and in either letter
// case, and each instance is named after its row's name.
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
    // A UTF-16 byte-order mark is followed by each character as one 16-bit value. The file
    // therefore holds no single-byte copy of the declaration, and only decoding exposes it.
    out.writeByte ((char) 0xff);
    out.writeByte ((char) 0xfe);
    const juce::String document ("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>");
    for (auto p = document.getCharPointer(); ! p.isEmpty(); ++p)
        out.writeShort ((short) *p);
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));

    juce::String text;
    ASSERT_EQ (GuardedXml::readText (file, 1000, text), GuardedXml::ReadResult::ok);
    EXPECT_TRUE (text.startsWith ("<!DOCTYPE"));
    // readText decodes the file without error, but parseFile must still refuse it, so the check
    // runs on the decoded text and not on the raw bytes.
    EXPECT_EQ (GuardedXml::parseFile (file, 1000, 100), nullptr);
}

TEST (GuardedXml, FileLargerThanTheBoundIsNotRead)
{
    TemporaryHome home;
    const auto file = home.path().getChildFile ("big.xml");
    // 3 + 93 + 4 = 100 bytes of ASCII, so a byte bound of 100 reads the file and 99 reports
    // tooLarge, after which parseFile yields nothing.
    const juce::String document ("<a>" + juce::String::repeatedString ("x", 93) + "</a>"); // 100 bytes
    ASSERT_TRUE (file.replaceWithText (document));

    juce::String text;
    EXPECT_EQ (GuardedXml::readText (file, 100, text), GuardedXml::ReadResult::ok);
    EXPECT_NE (GuardedXml::parseFile (file, 100, 10), nullptr);
    EXPECT_EQ (GuardedXml::readText (file, 99, text), GuardedXml::ReadResult::tooLarge);
    EXPECT_EQ (GuardedXml::parseFile (file, 99, 10), nullptr);
}

TEST (GuardedXml, FileThatCannotBeOpenedIsLeftToTheCaller)
{
    TemporaryHome home;
    const auto missing = home.path().getChildFile ("missing.xml");
    juce::String text;
    // A missing file reports unreadable rather than tooLarge or ok, and parseFile returns null.
    EXPECT_EQ (GuardedXml::readText (missing, 100, text), GuardedXml::ReadResult::unreadable);
    EXPECT_EQ (GuardedXml::parseFile (missing, 100, 10), nullptr);
}

// Bytes that are not UTF-8 never become a string that the reader would walk past its end.
TEST (GuardedXml, FileThatIsNotUtf8IsUnreadable)
{
    TemporaryHome home;
    const auto file = home.path().getChildFile ("damaged.xml");
    // Each tail is a byte sequence the test treats as invalid UTF-8. It is placed inside an
    // attribute value, and the whole file must be refused.
    for (const char* tail : { "\xc3", "\x80", "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80" })
    {
        const std::string bytes = std::string ("<a x=\"") + tail + "\"/>";
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        juce::String text;
        EXPECT_EQ (GuardedXml::readText (file, 100, text), GuardedXml::ReadResult::unreadable) << bytes;
        EXPECT_EQ (GuardedXml::parseFile (file, 100, 10), nullptr);
    }

    // With a leading UTF-8 byte-order mark and a valid multi-byte value, the file parses, and the
    // attribute keeps exactly the bytes written after the mark.
    const std::string withMark = "\xef\xbb\xbf<a x=\"\xc3\xa9\"/>";
    ASSERT_TRUE (file.replaceWithData (withMark.data(), withMark.size()));
    const auto xml = GuardedXml::parseFile (file, 100, 10);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("x"), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")));
}

// A string holding a multi-byte sequence cut short before its terminator: walking it by
// characters would step over the terminator into whatever follows.
TEST (GuardedXml, GuardNeverStepsOverTheEndOfADamagedString)
{
    for (const char* cut : { "\xc3", "\xe2\x82", "\xf0\x9f\x98", "\xf8", "\xff" })
    {
        const std::string bytes = std::string ("<a/><") + cut;
        // Built from explicit start and end pointers, so the cut bytes stay in the string.
        const juce::String damaged (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
        // The text holds two openings: a bound of 2 allows them and 1 refuses them. The count must
        // therefore reach the second '<' and stop at the string's end.
        EXPECT_FALSE (GuardedXml::mayExhaustTheReader (damaged, 2));
        EXPECT_TRUE (GuardedXml::mayExhaustTheReader (damaged, 1)) << "both openings count";
    }
}

// Reading a FIFO would block until someone writes to it: it is no file to read.
TEST (GuardedXml, FifoIsUnreadableAndRefusedWithoutBlocking)
{
    TemporaryHome home;
    const auto fifo = home.path().getChildFile ("settings.xml");
    // POSIX only. With no writer attached, a plain open or read of the FIFO could wait
    // indefinitely.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // The two calls sit between begin and end of a 5000 ms deadline, which bounds how long they
    // may take.
    velmo::test::InputDeadline deadline (std::chrono::milliseconds (5000));
    deadline.begin ("a FIFO");
    juce::String text;
    EXPECT_EQ (GuardedXml::readText (fifo, 100, text), GuardedXml::ReadResult::unreadable);
    EXPECT_EQ (GuardedXml::parseFile (fifo, 100, 10), nullptr);
    deadline.end();
}

TEST (GuardedXml, TreeTakesTheFirstOfRepeatedAttributesAsText)
{
    // Repeated x, y and base64:b attributes appear on both the root and a child. The text node
    // does not appear in the expected tree.
    const auto xml = GuardedXml::parse ("<a x=\"1\" x=\"2\" base64:b=\"0.\" base64:b=\"4.AAAAAA\">text<c y=\"3\" y=\"4\"/></a>", 10);
    ASSERT_NE (xml, nullptr);
    const auto tree = GuardedXml::toValueTree (*xml, 10);

    EXPECT_EQ (tree.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<a x=\"1\" base64:b=\"0.\"><c y=\"3\"/></a>");
    // An attribute named with the base64: prefix stays a string in the tree instead of becoming
    // another value type.
    EXPECT_TRUE (tree[juce::Identifier ("base64:b")].isString());
}

TEST (GuardedXml, TreeOfAnElementWithTooManyAttributesIsInvalid)
{
    juce::String many;
    // Eleven attributes, a0 to a10, are tried on the root and on a nested child. The attribute
    // bound is inclusive, so 10 invalidates the whole tree and 11 accepts it.
    for (int i = 0; i < 11; ++i)
        many << " a" << i << "=\"" << i << "\"";
    for (const auto& text : { "<a" + many + "/>", "<a><b/><c" + many + "/></a>" })
    {
        const auto xml = GuardedXml::parse (text, 10);
        ASSERT_NE (xml, nullptr);
        EXPECT_FALSE (GuardedXml::toValueTree (*xml, 10).isValid()) << text;
        EXPECT_TRUE (GuardedXml::toValueTree (*xml, 11).isValid()) << text;
    }
}
}
