/*
 * Feeds display trees holding wrong, extreme or mutated values to a DisplayStateCodec wired to
 * real editor parts built without a window, then captures the state back and checks each shown
 * value lies in its legal range. apply() stores the view the codec reports, and
 * showsOnlyValidValues() captures with that view. One test tries each default property alone with
 * each hostile value; the other mutates a captured tree's XML and reads it through GuardedXml
 * first.
 */
#include "ui/editor/DisplayStateCodec.h"

#include "core/GuardedXml.h"
#include "core/PresetManager.h"
#include "core/VelmoAudioProcessor.h"
#include "ui/editor/FooterBar.h"
#include "ui/editor/HintBar.h"
#include "ui/editor/ReferencePanel.h"
#include "ui/look/CaptionTables.h"
#include "ui/views/OscilloscopeView.h"
#include "ui/views/SpectrumAnalyzer.h"
#include "ui/views/WaterfallView.h"

#include "tests/support/Mutator.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Display trees from host chunks and presets, mutated, applied to the editor's parts built
// without a window: whatever a tree holds, the parts end up showing values they can show.
namespace
{
using Keys = PresetManager::DisplayKeys;

class DisplayStateCodecHostile : public testing::Test
{
protected:
    DisplayStateCodecHostile()
    {
        // The codec reads and writes the reference source only through these hooks; a member
        // stands in for the editor so capture reports what apply set.
        codec.getRefSource = [this] { return refSource; };
        codec.setRefSource = [this] (ReferenceSource s) { refSource = s; };
    }

    void apply (const juce::ValueTree& state)
    {
        codec.apply (state, [this] (ViewMode mode) { shownView = mode; });
    }

    // Every property the parts show lies within what they can show.
    testing::AssertionResult showsOnlyValidValues() const
    {
        // Capturing with the view apply reported checks what the parts now hold, not what the tree
        // said.
        const auto shown = codec.capture (shownView);
        const auto outside = [&shown] (const juce::Identifier& key, double low, double high)
        {
            const auto value = static_cast<double> (shown[key]);
            // NaN and infinities count as outside any range, whatever the bounds.
            return ! (std::isfinite (value) && value >= low && value <= high);
        };
        // Highest valid index of a pill table: a table of 5 entries gives 4.
        const auto lastIndex = [] (const auto& table) { return static_cast<double> (table.size() - 1); };
        const auto overlap = static_cast<int> (shown[Keys::overlapFactor]);

        juce::String wrong;
        // Inclusive ranges per key; refLoopStart has no real upper bound, so it only has to be
        // finite and not negative.
        for (const auto& [key, low, high] : { std::tuple { Keys::channelMode, 0.0, 3.0 },
                                              std::tuple { Keys::viewMode, 0.0, 2.0 },
                                              std::tuple { Keys::vScale, 0.0, lastIndex (PillValues::kVScaleValues) },
                                              std::tuple { Keys::timeDivision, 0.0, 7.0 },
                                              std::tuple { Keys::timeOffset, 0.0, 32.0 },
                                              std::tuple { Keys::wtfFftIndex, 0.0, lastIndex (PillValues::kWtfFftOrders) },
                                              std::tuple { Keys::wtfScrollSpeed, 0.0, lastIndex (PillValues::kWtfScrollRates) },
                                              std::tuple { Keys::wtfColorScheme, 0.0, 3.0 },
                                              std::tuple { Keys::fftOrder, 8.0, 16.0 },
                                              std::tuple { Keys::curveDecay, 0.0, 1.0 },
                                              std::tuple { Keys::slope, -9.0, 9.0 },
                                              std::tuple { Keys::smoothing, 0.0, 3.0 },
                                              std::tuple { Keys::refLoopStart, 0.0, std::numeric_limits<double>::max() },
                                              std::tuple { Keys::refTrimDb, -12.0, 12.0 },
                                              std::tuple { Keys::refSource, 0.0, 1.0 } })
            if (outside (key, low, high))
                wrong << key.toString() << "=" << shown[key].toString() << " ";

        const auto start = static_cast<double> (shown[Keys::refLoopStart]);
        const auto end = static_cast<double> (shown[Keys::refLoopEnd]);
        // The end must be finite and 1 to 60 seconds after the start: a start of 10 allows ends
        // from 11 to 70.
        if (! (std::isfinite (end) && end >= start + 1.0 && end <= start + 60.0))
            wrong << "refLoopEnd=" << shown[Keys::refLoopEnd].toString() << " ";
        // The overlap is checked against its set of allowed factors, not a range.
        if (overlap != 2 && overlap != 4 && overlap != 8 && overlap != 16 && overlap != 32 && overlap != 64)
            wrong << "overlapFactor=" << overlap << " ";

        if (wrong.isEmpty())
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << wrong << "in " << shown.toXmlString();
    }

    // Declared first so HOME points at the temporary folder before the processor and parts are
    // built, and is restored only after they are destroyed.
    velmo::test::TemporaryHome home;
    VelmoAudioProcessor processor;
    SpectrumAnalyzer spectrum;
    OscilloscopeView scope;
    WaterfallView waterfall;
    // Members are built in declaration order, so the footer, panel and codec come after the parts
    // they take by reference.
    FooterBar footer { processor, processor.getParameters(), spectrum, scope };
    HintBar hintBar;
    ReferencePanel referencePanel { processor.getReferencePlayer(), processor };
    DisplayStateCodec codec { footer, spectrum, scope, waterfall, hintBar, referencePanel };

    ReferenceSource refSource = ReferenceSource::Sidechain;
    ViewMode shownView = ViewMode::Spectrum;
};

// Values of every type a tree can hold, most of them wrong for every property.
std::vector<juce::var> hostileValues()
{
    // Void, empty and numeric-looking strings, integer limits, out-of-range doubles, NaN,
    // infinities, a 100000-character number and path, a bool, binary data and an array.
    return { juce::var(), juce::String(), "abc", "-2147483648", "2147483648", "-9223372036854775808",
             "99999999999999999999", "1e308", "-1e308", "nan", "-inf", " 7 ", "true", "0x10", "/", "relative/path.wav",
             juce::String::repeatedString ("9", 100000), "/" + juce::String::repeatedString ("x", 100000),
             1e308, -1e308, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
             std::numeric_limits<int>::min(), std::numeric_limits<juce::int64>::min(), true,
             juce::var (juce::MemoryBlock()), juce::var (juce::Array<juce::var> { 1, "x" }) };
}

TEST_F (DisplayStateCodecHostile, EveryPropertyTakesValuesOfAnyTypeSafely)
{
    // Only keys of the init state are tried, each alone in an otherwise empty tree, on top of
    // whatever the previous apply left.
    const auto defaults = PresetManager::makeInitDisplayState();
    for (int i = 0; i < defaults.getNumProperties(); ++i)
    {
        const auto key = defaults.getPropertyName (i);
        for (const auto& value : hostileValues())
        {
            juce::ValueTree state (Keys::root);
            state.setProperty (key, value, nullptr);
            apply (state);
            // The value is cut to 40 characters so the long strings do not flood the failure
            // message.
            ASSERT_TRUE (showsOnlyValidValues()) << key.toString() << " = " << value.toString().substring (0, 40);
        }
    }
}

TEST_F (DisplayStateCodecHostile, MutatedStoredTreesShowOnlyValidValues)
{
    auto stored = codec.capture (ViewMode::Oscilloscope);
    // A non-ASCII path with XML special characters makes the mutants exercise escaping.
    stored.setProperty (Keys::refFilePath, juce::String::fromUTF8 ("/m/\xc3\xa4 & <b>.wav"), nullptr);
    stored.setProperty (Keys::refLoopEnd, 12.5, nullptr);
    const auto text = stored.toXmlString();
    const juce::MemoryBlock seed (text.toRawUTF8(), text.getNumBytesAsUTF8());

    // Through the same door as a host chunk's or a preset's display part.
    velmo::test::runMutations ({ seed }, 2000, 20240613, [this] (const juce::MemoryBlock& bytes)
    {
        // Mutants that are not valid UTF-8 are dropped before parsing.
        if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize())))
            return;
        // Parsing and conversion both take the limit 256; a null result means the mutant was
        // rejected, and it is skipped.
        const auto xml = GuardedXml::parse (bytes.toString(), 256);
        if (xml == nullptr)
            return;
        apply (GuardedXml::toValueTree (*xml, 256));
        ASSERT_TRUE (showsOnlyValidValues());
    });
}
}
