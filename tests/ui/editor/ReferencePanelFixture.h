/*
 * A gtest fixture that builds a ReferencePanel over a real ReferencePlayer and a FakeLoudness,
 * inside a temporary home, and records each callback the panel fires. makePanel points the
 * callbacks at counters and vectors, so tests act on the panel and then read fileLoadedReports,
 * stateChanges, sources and decodeRequests. No message loop runs. tickUntil calls timerCallback
 * directly between short sleeps, and those ticks are what move background loader results into the
 * panel and the player. render pulls audio out of the player in 256-frame blocks. Static helpers
 * build test signals and read or write stored settings.
 */
#pragma once

#include "ui/editor/ReferencePanel.h"

#include "core/AnalyzerSettings.h"
#include "core/ILufsSource.h"
#include "core/ReferencePlayer.h"

#include "tests/support/TemporaryHome.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace velmo::test
{
// An output loudness the test sets.
class FakeLoudness : public ILufsSource
{
public:
    // This is the only reading a test changes; every other getter returns a fixed quiet or zero
    // value. The starting -100 is the value the match tests treat as unmeasured output.
    float integrated = -100.0f;

    float getMomentaryLufs() const override { return -100.0f; }
    float getShortTermLufs() const override { return -100.0f; }
    float getIntegratedLufs() const override { return integrated; }
    float getLoudnessPeakDb() const override { return -100.0f; }
    float getPlrDb() const override { return 0.0f; }
    float getCrestFactorDb() const override { return 0.0f; }
    float getHeadroomDb() const override { return 0.0f; }
    float getLoudnessRangeLu() const override { return 0.0f; }
    float getMomentaryMaxLufs() const override { return -100.0f; }
    float getShortTermMaxLufs() const override { return -100.0f; }
    float getPeakMaxDb() const override { return -100.0f; }
    float getAveragePlrDb() const override { return 0.0f; }
    float getDcOffsetDb() const override { return -100.0f; }
    int snapshotShortTermHistory (float*, int) const override { return 0; }
    void resetIntegratedLoudness() override {}
};

// A panel of the editor's size on a temporary home, with its callbacks recorded. The tests
// drive its timer by hand (nothing runs the message loop unless a test does).
class ReferencePanelTest : public testing::Test
{
protected:
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 56;

    void SetUp() override { makePanel(); }

    // Destroys the panel while the player and loudness it was built on still exist; the panel's
    // destruction also stops and clears the player.
    void TearDown() override { panel.reset(); }

    void makePanel()
    {
        panel = std::make_unique<ReferencePanel> (player, loudness);
        panel->setSize (kWidth, kHeight);
        panel->onFileLoaded = [this] (bool ok) { fileLoadedReports.push_back (ok); };
        panel->onStateChanged = [this] { ++stateChanges; };
        panel->onSourceChanged = [this] (ReferenceSource s) { sources.push_back (s); };
        // Counts each time the panel asks for the host rate, which happens when it decodes a
        // region. The panel gets 0.0 unless a test sets hostRate.
        panel->getHostSampleRate = [this]
        {
            ++decodeRequests;
            return hostRate;
        };
    }

    // Runs the panel's timer until `done` holds or `timeoutMs` passed; true when it held.
    bool tickUntil (const std::function<bool()>& done, int timeoutMs = 10000)
    {
        // The deadline uses the millisecond counter, so a 10000 ms timeout taken at counter 1000
        // ends at 11000.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            // At least one tick runs before done is checked, so a condition the first tick makes
            // true succeeds at once.
            panel->timerCallback();
            if (done())
                return true;
            juce::Thread::sleep (2);
        }
        return false;
    }

    // Loads the file and waits until its first clip reached the player.
    bool loadAndWait (const juce::File& file)
    {
        panel->loadingFromState = false;
        panel->beginLoad (file);
        // Waits for both the panel's file and the player's clip, because callers go on to render
        // or read clipLufs straight away.
        return tickUntil ([this] { return panel->hasLoadedFile() && player.hasClip.load() == 1; });
    }

    // Renders `numSamples` of the reference in blocks of at most 256; returns the last block.
    juce::AudioBuffer<float> render (int numSamples)
    {
        juce::AudioBuffer<float> block (2, 256);
        auto count = 0;
        // count keeps the size of the last block. For 24000 samples, 93 full blocks cover 23808
        // and the last has 192, so the trimmed buffer ends on the final rendered frame. With zero
        // samples nothing renders and a one-frame block is returned.
        for (int done = 0; done < numSamples; done += count)
        {
            count = std::min (256, numSamples - done);
            // Cleared before each render so nothing from the previous block remains in it.
            block.clear();
            player.render (block, count);
        }
        block.setSize (2, std::max (count, 1), true);
        return block;
    }

    static float lastSample (const juce::AudioBuffer<float>& block, int channel = 0)
    {
        return block.getSample (channel, block.getNumSamples() - 1);
    }

    // The panel's child button with this caption.
    juce::Button& button (const juce::String& caption)
    {
        // Searches only the panel's direct children and matches on the exact caption.
        for (auto* child : panel->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == caption)
                return *b;
        // A missing button is a non-fatal failure. The shared dummy returned instead lets the test
        // keep running.
        ADD_FAILURE() << "no button " << caption;
        static juce::TextButton none;
        return none;
    }

    static juce::AudioBuffer<float> stereoSine (double seconds, double rate, double peakDbfs)
    {
        // The frame count truncates: 3 s at 44100 Hz gives 132300 frames.
        return TestAudioFiles::sine (2, (int) (seconds * rate), rate, 997.0, peakDbfs);
    }

    // Each second of the file holds one constant value: 0.1 for the first, 0.2 for the second...
    static juce::AudioBuffer<float> staircase (int seconds, int rate)
    {
        return TestAudioFiles::generate (2, seconds * rate, [rate] (int, int frame)
        {
            // At 8000 Hz, frame 7999 gives 0.1 and frame 8000 gives 0.2, so a sample's value tells
            // which second of the file is playing.
            return 0.1f * (float) (1 + frame / rate);
        });
    }

    juce::File writeSine (const juce::String& name, double seconds, double rate = 8000.0,
                          TestAudioFiles::Format format = TestAudioFiles::Format::Wav)
    {
        // Always a stereo sine peaking at -12 dBFS.
        return files.write (name, format, stereoSine (seconds, rate, -12.0), rate);
    }

    static juce::String settingsValue (const juce::String& key)
    {
        AnalyzerSettings::ScopedProperties props;
        // Gives an empty string when the settings cannot be opened.
        return props ? props->getValue (key, {}) : juce::String();
    }

    static void setSettingsValue (const juce::String& key, const juce::String& value)
    {
        AnalyzerSettings::ScopedProperties props;
        if (props)
        {
            props->setValue (key, value);
            // Saved at once so a panel built afterwards reads the new value.
            props->saveIfNeeded();
        }
    }

    // Declared first, so it is built before the files written under it and destroyed after them.
    TemporaryHome home;
    TestAudioFiles files;
    // The player and loudness are passed to the panel's constructor and declared before it, so
    // they outlive it.
    ReferencePlayer player;
    FakeLoudness loudness;
    double hostRate = 0.0;
    int decodeRequests = 0;
    int stateChanges = 0;
    std::vector<bool> fileLoadedReports;
    std::vector<ReferenceSource> sources;
    std::unique_ptr<ReferencePanel> panel;
};
}
