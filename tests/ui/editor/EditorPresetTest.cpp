/*
 * Drives the editor's preset workflow from the header's preset menu: saving through the Save
 * Preset dialog, loading, Init and deleting. It also covers the dirty mark on the preset pill,
 * preset files with absurd content, and saves refused by the file system or the name check. The
 * EditorPresets fixture points usage events at a loopback HTTP server, so tests read back which
 * preset events were sent and in what order. The menu is driven by calling the callback the header
 * builds for a preset list. Dialogs are found among desktop windows by title and clicked through
 * their buttons. A second fixture checks the update notice.
 */
#include "core/ParameterLayout.h"
#include "core/PresetManager.h"
#include "ui/editor/FooterBar.h"
#include "ui/editor/PresetSaveDialog.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include <unistd.h>

namespace
{
using namespace std::chrono_literals;
using Keys = PresetManager::DisplayKeys;
using velmo::test::LoopbackHttpServer;
using velmo::test::pumpMessages;
using velmo::test::storeSetting;
using velmo::test::TemporaryHome;

// A window over a processor whose usage events, with the user's consent, reach a local server,
// so what the editor logs can be read back.
class EditorPresets : public testing::Test
{
protected:
    // Consent is stored before the processor is built, and the processor gets endpoints that send
    // analytics to the local server.
    EditorPresets()
    {
        storeSetting ("analyticsConsent", true);
        processor = std::make_unique<VelmoAudioProcessor> (endpoints());
        // createEditorIfNeeded returns the base editor type. The cast recovers the Velmo editor,
        // and the unique_ptr takes ownership of it.
        editor.reset (dynamic_cast<VelmoAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    }

    // Teardown order matters here. A Save dialog left open is dismissed, and queued messages are
    // pumped so its callbacks run. The editor is then destroyed before the processor, as JUCE
    // expects of an AudioProcessorEditor.
    ~EditorPresets() override
    {
        if (auto* window = openWindow ("Save Preset"))
            window->exitModalState (0);
        pumpMessages (20);
        editor.reset();
        processor.reset();
    }

    // Only the URL matters to these tests, because it sends every event to this fixture's server;
    // the measurement id and secret are plain test strings.
    ServiceEndpoints endpoints() const
    {
        ServiceEndpoints e;
        e.analyticsUrl = server.baseUrl();
        e.analyticsMeasurementId = "G-TEST";
        e.analyticsApiSecret = "secret";
        return e;
    }

    // Without a primary display the alert windows cannot appear, so the tests that use them skip.
    bool hasDisplay() const { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

    static juce::AlertWindow* openWindow (const juce::String& title)
    {
        // Searches desktop windows from the highest index down and returns the first AlertWindow
        // whose name equals the title, or null if there is none.
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* window = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                if (window->getName() == title)
                    return window;
        return nullptr;
    }

    static void press (juce::AlertWindow& window, const juce::String& caption)
    {
        // The first text button whose caption matches is clicked. If none matches, a non-fatal
        // failure is recorded and the test goes on.
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == caption)
                return button->triggerClick();
        ADD_FAILURE() << "no button " << caption;
    }

    // The header's save choice, a typed name and a button of the dialog.
    void saveAs (const juce::String& typed, const juce::String& button = "Save")
    {
        // The callback is built for the current preset list and called with the save item, as a
        // menu choice would. Pumping then lets the dialog appear before it is looked up.
        header().makePresetMenuCallback (presets().getPresets()) (HeaderBar::kSaveItem);
        pumpMessages (20);
        auto* window = openWindow ("Save Preset");
        ASSERT_NE (window, nullptr);
        window->getTextEditor ("name")->setText (typed);
        press (*window, button);
        // The longer pump lets the dialog close and the save and its event go through before the
        // caller checks the result.
        pumpMessages (50);
    }

    void choose (int menuItem) { header().makePresetMenuCallback (presets().getPresets()) (menuItem); }

    // The preset events that reached the server, in order, as "name:preset", once `expected`
    // of them came (or the time is up), and a little later, so that one too many shows.
    juce::String presetEvents (int expected)
    {
        // Parses each request body as JSON and takes its first event. It keeps those whose name
        // starts with preset_, written as event name, a colon, then the preset name.
        const auto collect = [this]
        {
            juce::StringArray names;
            for (const auto& request : server.requests())
            {
                const auto event = juce::JSON::parse (juce::String (request.body))["events"][0];
                if (event["name"].toString().startsWith ("preset_"))
                    names.add (event["name"].toString() + ":" + event["params"]["name"].toString());
            }
            return names;
        };

        // Polls every 10 ms for up to 3 seconds until enough events have come, then waits 300 ms
        // more. With expected 0 the loop ends at once, but the extra wait still catches a stray
        // event.
        const auto end = juce::Time::getMillisecondCounter() + 3000;
        while (collect().size() < expected && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (10);
        juce::Thread::sleep (300);
        return collect().joinIntoString (", ");
    }

    juce::String pill()
    {
        // The timer callback is called directly, so the pill text is refreshed without waiting for
        // the timer to fire.
        editor->timerCallback();
        return header().presetPill.getButtonText();
    }

    // Gain is read and set as a normalised value from 0 to 1, and setValueNotifyingHost also
    // informs the host and the parameter's listeners.
    float gain() const { return processor->getParameters().getParameter (ParameterIDs::gain)->getValue(); }
    void setGain (float normalised) { processor->getParameters().getParameter (ParameterIDs::gain)->setValueNotifyingHost (normalised); }

    HeaderBar& header() { return *editor->getHeaderBar(); }
    PresetManager& presets() { return editor->getPresetManager(); }
    juce::File presetFile (const juce::String& name) { return presets().getPresetsFolder().getChildFile (name + ".xml"); }

    // Members are constructed in declaration order, so the temporary home and the server exist
    // before the constructor body builds the processor and the editor.
    TemporaryHome home;
    LoopbackHttpServer server;
    std::unique_ptr<VelmoAudioProcessor> processor;
    std::unique_ptr<VelmoAudioProcessorEditor> editor;
};

TEST_F (EditorPresets, SaveListLoadInitAndDelete)
{
    if (! hasDisplay())
        GTEST_SKIP() << "the dialogs need a display";

    setGain (0.3f);
    editor->setViewMode (ViewMode::Waterfall);
    editor->getFooterBar().setViewMode (ViewMode::Waterfall);

    // The dialog starts empty for "Init" and saves the trimmed name.
    header().makePresetMenuCallback ({}) (HeaderBar::kSaveItem);
    // Called with an empty list while Init is current, the dialog opens with an empty name field,
    // and Cancel saves nothing.
    pumpMessages (20);
    ASSERT_NE (openWindow ("Save Preset"), nullptr);
    EXPECT_EQ (openWindow ("Save Preset")->getTextEditor ("name")->getText(), "");
    press (*openWindow ("Save Preset"), "Cancel");
    pumpMessages (50);
    EXPECT_TRUE (presets().getPresets().isEmpty());

    // Surrounding spaces are trimmed, so both the file and the pill are named Drums.
    saveAs ("  Drums  ");
    ASSERT_TRUE (presetFile ("Drums").existsAsFile());
    EXPECT_EQ (pill(), "Drums");
    ASSERT_EQ (presets().getPresets().size(), 1);
    EXPECT_EQ (presets().getPresets()[0].name, "Drums");
    const auto saved = juce::parseXML (presetFile ("Drums"));
    ASSERT_NE (saved, nullptr);
    ASSERT_NE (saved->getChildByName ("Display"), nullptr);
    // The saved file carries a Display element with the view mode, with Waterfall stored as 2, but
    // no preset name attribute.
    EXPECT_EQ (saved->getChildByName ("Display")->getIntAttribute ("viewMode"), 2);
    EXPECT_FALSE (saved->getChildByName ("Display")->hasAttribute ("presetName"));

    setGain (0.8f);
    editor->setViewMode (ViewMode::Spectrum);
    // Changing gain and the view after the save marks the pill with a trailing asterisk.
    EXPECT_EQ (pill(), "Drums*");

    // Loading Drums restores both the parameter and the display state, in the editor and in the
    // footer, and clears the mark.
    choose (HeaderBar::kFirstPresetItem);
    EXPECT_NEAR (gain(), 0.3f, 1e-4f);
    EXPECT_EQ (editor->getViewMode(), ViewMode::Waterfall);
    EXPECT_EQ (editor->getFooterBar().viewMode, ViewMode::Waterfall);
    EXPECT_EQ (pill(), "Drums");

    // Init resets gain to its default and the view to Spectrum.
    choose (HeaderBar::kInitItem);
    EXPECT_NEAR (gain(), processor->getParameters().getParameter (ParameterIDs::gain)->getDefaultValue(), 1e-4f);
    EXPECT_EQ (editor->getViewMode(), ViewMode::Spectrum);
    EXPECT_EQ (pill(), "Init");

    // Drums is loaded first so that the delete item acts on it. Confirming in the Delete Preset
    // box removes the file, and the pill falls back to Init.
    choose (HeaderBar::kFirstPresetItem);
    choose (HeaderBar::kDeleteItem);
    pumpMessages (50);
    auto* box = openWindow ("Delete Preset");
    ASSERT_NE (box, nullptr);
    press (*box, "Delete");
    pumpMessages (50);
    EXPECT_FALSE (presetFile ("Drums").existsAsFile());
    EXPECT_EQ (pill(), "Init");

    // Only the save and the three loads are logged. The cancelled dialog and the deletion send no
    // preset event.
    EXPECT_EQ (presetEvents (4), "preset_saved:Drums, preset_loaded:Drums, preset_loaded:Init, preset_loaded:Drums");
}

TEST_F (EditorPresets, DirtyMarkFollowsParametersAndTheDisplay)
{
    EXPECT_EQ (pill(), "Init");

    editor->setViewMode (ViewMode::Oscilloscope);
    EXPECT_EQ (pill(), "Init*");
    editor->setViewMode (ViewMode::Spectrum);
    EXPECT_EQ (pill(), "Init") << "a display back where it was is clean again";

    // Display settings other than the view mode, such as infinite peak, also set the mark, and
    // choosing Init clears it.
    editor->getSpectrumAnalyzer().setInfinitePeak (true);
    EXPECT_EQ (pill(), "Init*");
    choose (HeaderBar::kInitItem);
    EXPECT_EQ (pill(), "Init");

    setGain (0.1f);
    EXPECT_EQ (pill(), "Init*");
    // Setting gain back to its default does not clear the mark, unlike returning the view mode.
    setGain (processor->getParameters().getParameter (ParameterIDs::gain)->getDefaultValue());
    EXPECT_EQ (pill(), "Init*") << "a parameter change stays a change until a preset is taken";
}

TEST_F (EditorPresets, HostilePresetLoadsSafelyOrNotAtAll)
{
    // Far deeper than any preset: refused whole, nothing changes, its name is still reported.
    juce::String deep;
    // Five thousand nested elements make the file far deeper than a preset needs. The load is
    // refused, so gain stays 0.3 and the current name stays Init.
    for (int i = 0; i < 5000; ++i)
        deep << "<a>";
    ASSERT_TRUE (presetFile ("Deep").replaceWithText ("<Preset><Parameters><PARAM id=\"gain\" value=\"0.9\"/></Parameters>" + deep));

    // Numbers that are no numbers, values far outside their ranges, a path that is not one.
    ASSERT_TRUE (presetFile ("Odd").replaceWithText (
        "<Preset><Parameters><PARAM id=\"gain\" value=\"nan\"/><PARAM id=\"dryWet\" value=\"inf\"/></Parameters>"
        "<Display viewMode=\"-7\" channelMode=\"99\" fftOrder=\"1e400\" overlapFactor=\"nan\" vScale=\"12\""
        " timeDivision=\"-4\" refFilePath=\"../../etc/passwd\" refLoopStart=\"0\" refLoopEnd=\"inf\""
        " refTrimDb=\"-1e9\" wtfColorScheme=\"42\"/></Preset>"));

    setGain (0.3f);
    // The FFT order is set to 12 beforehand, so the check after loading shows that the file's
    // order was ignored.
    editor->getSpectrumAnalyzer().setFftOrder (12);
    const auto presetList = presets().getPresets();
    // Both files are listed as presets, with Deep first and Odd second in the menu.
    ASSERT_EQ (presetList.size(), 2);

    header().makePresetMenuCallback (presetList) (HeaderBar::kFirstPresetItem); // Deep
    EXPECT_NEAR (gain(), 0.3f, 1e-4f);
    EXPECT_EQ (presets().getCurrentName(), "Init");

    header().makePresetMenuCallback (presetList) (HeaderBar::kFirstPresetItem + 1); // Odd
    EXPECT_EQ (presets().getCurrentName(), "Odd");
    // Even with non-number and infinite values in the file, every parameter stays finite.
    for (auto* parameter : processor->getParameters().processor.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (32);
    // The out-of-range display values leave each setting at the value checked here: the view stays
    // Spectrum, the selections land on fixed indices, and the path is not taken as a reference
    // file.
    EXPECT_EQ (editor->getViewMode(), ViewMode::Spectrum);
    EXPECT_EQ (editor->getFooterBar().channelModePill.getSelectedIndex(), 3);
    EXPECT_EQ (editor->getSpectrumAnalyzer().getFftOrder(), 12) << "a non-finite order is absent, so the current one stays";
    EXPECT_EQ (editor->getSpectrumAnalyzer().getOverlapFactor(), 4);
    EXPECT_EQ (editor->getFooterBar().verticalScalePill.getSelectedIndex(), 4);
    EXPECT_EQ (editor->getOscilloscope().getTimeDivision(), 0);
    EXPECT_EQ (editor->getWaterfall().getColourScheme(), 3);
    EXPECT_TRUE (editor->getReferencePanel().getFilePath().isEmpty());
    EXPECT_EQ (editor->getReferencePanel().getTrimDb(), -12.0f);
    EXPECT_EQ (editor->getReferencePanel().getLoopEnd(), 20.0) << "a region with an infinite end is no region";

    // A refused load still logs its event, so both loads are reported.
    EXPECT_EQ (presetEvents (2), "preset_loaded:Deep, preset_loaded:Odd");
}

TEST_F (EditorPresets, FailedWriteShowsAHintAndLogsNothing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "the dialog needs a display";

    // A read-only folder stops anyone but root; a file in the folder's place stops everyone.
    const auto folder = presets().getPresetsFolder();
    // Root ignores a read-only folder, so under root the folder is replaced by a plain file, which
    // stops the write for any user.
    if (::geteuid() != 0)
    {
        ASSERT_TRUE (folder.setReadOnly (true));
    }
    else
    {
        ASSERT_TRUE (folder.deleteRecursively());
        ASSERT_TRUE (folder.replaceWithText ("in the way"));
    }
    saveAs ("Lead");
    // The folder is made writable again before the asserts, so a failing assert cannot leave it
    // locked.
    folder.setReadOnly (false);
    ASSERT_FALSE (presetFile ("Lead").existsAsFile());

    // The hint shows the failure title and names the preset. The hint bar shows the same title,
    // and the pill stays Init.
    const auto shown = editor->getHintManager().getCurrentContent();
    EXPECT_EQ (shown.title, "PRESET NOT SAVED");
    EXPECT_TRUE (shown.text.contains ("Lead")) << shown.text;
    EXPECT_EQ (editor->getHintBar().title, shown.title);
    EXPECT_EQ (pill(), "Init");

    // A later save that works takes the hint away and is logged as usual.
    folder.deleteRecursively();
    // Whatever blocked the write is removed and a fresh folder is created, so the second save
    // succeeds.
    folder.createDirectory();
    saveAs ("Lead");
    EXPECT_TRUE (presetFile ("Lead").existsAsFile());
    EXPECT_NE (editor->getHintManager().getCurrentContent().title, "PRESET NOT SAVED");
    // Only the successful save is logged; the failed attempt sends no event.
    EXPECT_EQ (presetEvents (1), "preset_saved:Lead");
}

TEST_F (EditorPresets, RefusedNameSaysWhy)
{
    if (! hasDisplay())
        GTEST_SKIP() << "the dialog needs a display";

    // A name that climbs out of the folder is refused, so no file appears next to the folder. The
    // hint text is exactly what checkName returns for that name.
    saveAs ("../outside");
    EXPECT_FALSE (presets().getPresetsFolder().getSiblingFile ("outside.xml").existsAsFile());
    const auto shown = editor->getHintManager().getCurrentContent();
    EXPECT_EQ (shown.title, "PRESET NOT SAVED");
    EXPECT_EQ (shown.text, PresetManager::checkName ("../outside"));
    // With expected 0 the helper waits only its extra 300 ms and finds no preset event.
    EXPECT_EQ (presetEvents (0), "");
}
}

namespace
{
// The update notice: what a check finds reaches the header of an open window, a stored result
// shows when a window opens, and a result after the window closed goes nowhere.
class EditorUpdateNotice : public testing::Test
{
protected:
    // Each processor gets only an update server URL, pointing at this fixture's server.
    std::unique_ptr<VelmoAudioProcessor> makeProcessor()
    {
        ServiceEndpoints endpoints;
        endpoints.updateServerUrl = server.baseUrl();
        return std::make_unique<VelmoAudioProcessor> (endpoints);
    }

    static std::unique_ptr<VelmoAudioProcessorEditor> openEditor (VelmoAudioProcessor& processor)
    {
        // The cast recovers the Velmo editor, and ownership passes to the caller.
        return std::unique_ptr<VelmoAudioProcessorEditor> (dynamic_cast<VelmoAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    }

    static bool pumpUntil (const std::function<bool()>& done)
    {
        // Pumps messages until done() holds or 5 seconds pass, then calls done() once more so that
        // a result arriving at the deadline still counts.
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (! done() && juce::Time::getMillisecondCounter() < end)
            pumpMessages (10);
        return done();
    }

    TemporaryHome home;
    LoopbackHttpServer server;
};

TEST_F (EditorUpdateNotice, CheckResultReachesTheOpenWindow)
{
    // The server answers the check with version 9.0.0, and the open editor's header has to pick it
    // up.
    server.replyWith (LoopbackHttpServer::Reply::json (R"({"version": "9.0.0"})"));
    auto processor = makeProcessor();
    auto editor = openEditor (*processor);

    ASSERT_TRUE (pumpUntil ([&] { return editor->getHeaderBar()->isUpdateAvailable(); }));
    EXPECT_EQ (editor->getHeaderBar()->getLatestVersion(), "9.0.0");
}

TEST_F (EditorUpdateNotice, StoredResultShowsAtOnceAndNothingWithout)
{
    storeSetting ("lastUpdateCheckDate", UpdateChecker::today()); // no check runs today
    {
        // The inner scope destroys this editor and processor before the second pair is built. With
        // no stored version, the header shows no notice.
        auto processor = makeProcessor();
        auto editor = openEditor (*processor);
        EXPECT_FALSE (editor->getHeaderBar()->isUpdateAvailable());
    }

    // A stored known version shows at once. Since no request reached the server, the notice came
    // from the settings.
    storeSetting ("latestKnownVersion", "9.1.0");
    auto processor = makeProcessor();
    auto editor = openEditor (*processor);
    EXPECT_TRUE (editor->getHeaderBar()->isUpdateAvailable());
    EXPECT_EQ (editor->getHeaderBar()->getLatestVersion(), "9.1.0");
    EXPECT_EQ (server.requestCount(), 0u);
}

TEST_F (EditorUpdateNotice, ResultAfterTheWindowClosedGoesNowhere)
{
    auto reply = LoopbackHttpServer::Reply::json (R"({"version": "9.0.0"})");
    // The 300 ms delay makes the reply arrive after the editor has been destroyed.
    reply.delay = std::chrono::milliseconds (300);
    server.replyWith (reply);
    auto processor = makeProcessor();
    openEditor (*processor).reset();

    // Waiting on the processor's checker proves the result arrived. The extra pumps give any
    // delivery aimed at the closed window time to run.
    ASSERT_TRUE (pumpUntil ([&] { return processor->getUpdateChecker().getLatestVersion() == "9.0.0"; }));
    pumpMessages (100);

    // A window opened later shows the stored result.
    auto editor = openEditor (*processor);
    EXPECT_TRUE (editor->getHeaderBar()->isUpdateAvailable());
}
}
