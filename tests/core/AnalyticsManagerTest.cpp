/*
 * Tests the analytics events and the manager that posts them, each against a loopback HTTP server
 * that records every request it gets. The event tests build events directly and read back their
 * name, their ordered parameters and the JSON body that toJson makes. The manager tests start an
 * AnalyticsManager on its own thread, log events, then wait on the server and compare each
 * recorded request with the event that was logged. Consent and the client id are set and read
 * through the settings helpers, so each manager test writes consent before it logs anything.
 */
#include "core/AnalyticsManager.h"
#include "core/VelmoAudioProcessor.h"
#include "tests/core/OnlineServicesTestUtils.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace
{
using velmo::test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using namespace std::chrono_literals;

constexpr const char* kMeasurementId = "G-TEST0000AB";
// The '+' and '/' in this secret make the test in EachEventIsOnePostWithTheExactRequest check that
// the query value is escaped on the way out and arrives unchanged.
constexpr const char* kApiSecret = "test_secret-Only_0123+/";

// The member names of a JSON object in the order they appear.
std::vector<std::string> memberNames (const juce::var& object)
{
    // Anything that is not an object, such as a missing member, gives an empty list, so a missing
    // params member counts as zero members.
    std::vector<std::string> names;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            names.push_back (p.name.toString().toStdString());
    return names;
}

bool isVersion4ClientId (const juce::String& id)
{
    // 12 hex digits, a '4', 3 more, one of 8, 9, a or b, then 15 more: 32 lowercase hex digits in
    // all, the layout of a version 4 random UUID written without hyphens.
    return std::regex_match (id.toStdString(), std::regex ("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}"));
}

class AnalyticsManagerTest : public ::testing::Test
{
protected:
    velmo::test::TemporaryHome home;
    LoopbackHttpServer server;

    ServiceEndpoints endpoints() const
    {
        ServiceEndpoints e;
        // The tests expect requests on the path /mp/collect, so the manager adds that path to this
        // base.
        e.analyticsUrl = server.baseUrl() + "/";
        e.analyticsMeasurementId = kMeasurementId;
        e.analyticsApiSecret = kApiSecret;
        return e;
    }

    std::unique_ptr<AnalyticsManager> startManager()
    {
        auto manager = std::make_unique<AnalyticsManager> (endpoints());
        // The caller owns the manager, and resetting it stops the thread;
        // TheQueueIsBoundedAndStopCutsOffAHangingRequest times that stop.
        manager->startThread (juce::Thread::Priority::low);
        return manager;
    }

    // Waits long enough for a request that should not come.
    void expectNoMoreRequestsThan (size_t count)
    {
        // A false result only means no further request arrived within 400 ms; a request sent later
        // than that would go unseen.
        EXPECT_FALSE (server.waitForRequests (count + 1, 400ms));
    }
};

TEST (AnalyticsEventJson, BodyHoldsClientIdThenOneEventWithOrderedStringParams)
{
    // "alpha" and "Alpha" are both kept as separate keys, and the expected order below is the
    // order of the with calls, not sorted.
    const auto event = AnalyticsEvent ("custom").with ("zeta", "1").with ("alpha", "two words").with ("Alpha", "x");
    const auto parsed = juce::JSON::parse (event.toJson ("0123456789abcdef0123456789abcdef"));

    EXPECT_EQ (memberNames (parsed), (std::vector<std::string> { "client_id", "events" }));
    EXPECT_EQ (parsed["client_id"].toString(), "0123456789abcdef0123456789abcdef");
    ASSERT_TRUE (parsed["events"].isArray());
    ASSERT_EQ (parsed["events"].size(), 1);
    const auto& e = parsed["events"][0];
    EXPECT_EQ (memberNames (e), (std::vector<std::string> { "name", "params" }));
    EXPECT_EQ (e["name"].toString(), "custom");
    EXPECT_EQ (memberNames (e["params"]), (std::vector<std::string> { "zeta", "alpha", "Alpha" }));
    // A value given as "1" must stay a JSON string and not become the number 1.
    EXPECT_TRUE (e["params"]["zeta"].isString()) << "numbers are sent as text";
    EXPECT_EQ (e["params"]["alpha"].toString(), "two words");
}

TEST (AnalyticsEventJson, EventsOfThePlugin)
{
    using Params = std::vector<std::pair<std::string, std::string>>;
    struct Case { AnalyticsEvent event; const char* name; Params params; };
    // The table also fixes the edge cases: channel mode 9 falls back to "Mid/Side" like 0,
    // preset_saved trims the spaces around the name, and "os" is expected to be "Linux".
    const Case cases[] = {
        { AnalyticsEvent::pluginLoaded ("1.3.3", "VST3"), "plugin_loaded", { { "version", "1.3.3" }, { "os", "Linux" }, { "format", "VST3" } } },
        { AnalyticsEvent::editorOpened(), "editor_opened", {} },
        { AnalyticsEvent::viewModeChanged (0), "view_mode_changed", { { "mode", "Spectrum" } } },
        { AnalyticsEvent::viewModeChanged (1), "view_mode_changed", { { "mode", "Oscilloscope" } } },
        { AnalyticsEvent::viewModeChanged (2), "view_mode_changed", { { "mode", "Waterfall" } } },
        { AnalyticsEvent::channelModeChanged (0), "channel_mode_changed", { { "mode", "Mid/Side" } } },
        { AnalyticsEvent::channelModeChanged (1), "channel_mode_changed", { { "mode", "Left/Right" } } },
        { AnalyticsEvent::channelModeChanged (2), "channel_mode_changed", { { "mode", "Tonal/Transient" } } },
        { AnalyticsEvent::channelModeChanged (3), "channel_mode_changed", { { "mode", "Mono (L+R)" } } },
        { AnalyticsEvent::channelModeChanged (9), "channel_mode_changed", { { "mode", "Mid/Side" } } },
        { AnalyticsEvent::presetLoaded ("Init"), "preset_loaded", { { "name", "Init" } } },
        { AnalyticsEvent::presetSaved ("  My Master  "), "preset_saved", { { "name", "My Master" } } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.event.name, c.name);
        Params actual;
        // Keys and values are paired by index, so a change in parameter order fails the
        // comparison.
        for (int i = 0; i < c.event.params.size(); ++i)
            actual.emplace_back (c.event.params.getAllKeys()[i].toStdString(), c.event.params.getAllValues()[i].toStdString());
        EXPECT_EQ (actual, c.params) << c.name;
    }
}

TEST_F (AnalyticsManagerTest, EachEventIsOnePostWithTheExactRequest)
{
    velmo::test::writeSetting ("analyticsConsent", true);
    auto manager = startManager();

    const AnalyticsEvent events[] = {
        AnalyticsEvent::pluginLoaded ("1.3.3", "VST3"),
        AnalyticsEvent::editorOpened(),
        AnalyticsEvent::viewModeChanged (2),
        AnalyticsEvent::channelModeChanged (3),
        AnalyticsEvent::presetLoaded ("Drums & Bass"),
        AnalyticsEvent::presetSaved ("Master"),
    };
    for (const auto& e : events)
        manager->logEvent (e);

    // The requests are compared with events[i] by index, which holds only while the manager sends
    // one POST per event in the order they were logged.
    ASSERT_TRUE (server.waitForRequests (std::size (events), 10s));
    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), std::size (events));

    // The id is read back after the sends, so this also checks that sending stored one in the
    // settings.
    const auto clientId = velmo::test::readSetting ("analyticsClientId");
    EXPECT_TRUE (isVersion4ClientId (clientId)) << clientId;

    for (size_t i = 0; i < requests.size(); ++i)
    {
        const auto& r = requests[i];
        const auto& e = events[i];
        SCOPED_TRACE (e.name);
        EXPECT_EQ (r.method, "POST");
        EXPECT_EQ (r.path(), "/mp/collect");
        EXPECT_EQ (r.queryKeys(), (std::vector<std::string> { "measurement_id", "api_secret" }));
        EXPECT_EQ (r.queryValue ("measurement_id"), kMeasurementId);
        EXPECT_EQ (r.queryValue ("api_secret"), kApiSecret) << "the secret's '+' and '/' are escaped";
        EXPECT_EQ (r.header ("Content-Type"), "application/json");
        // Exactly one Content-Type header is allowed, with names compared without regard to case.
        EXPECT_EQ (std::count_if (r.headers.begin(), r.headers.end(),
                                  [] (const auto& h) { return juce::String (h.first).equalsIgnoreCase ("Content-Type"); }),
                   1);
        ASSERT_FALSE (r.body.empty());
        // Ending in '}' shows the body is the JSON text alone, with no trailing zero byte.
        EXPECT_EQ (r.body.back(), '}') << "the JSON document alone, no terminating byte";

        const auto body = juce::JSON::parse (juce::String::fromUTF8 (r.body.data(), (int) r.body.size()));
        EXPECT_EQ (memberNames (body), (std::vector<std::string> { "client_id", "events" }));
        EXPECT_EQ (body["client_id"].toString(), clientId) << "one id for every event";
        ASSERT_EQ (body["events"].size(), 1);
        const auto& sent = body["events"][0];
        EXPECT_EQ (sent["name"].toString(), e.name);
        ASSERT_TRUE (sent["params"].isObject());
        // Both the number and the order of the params members must match the event's own
        // parameters.
        ASSERT_EQ ((int) memberNames (sent["params"]).size(), e.params.size());
        for (int k = 0; k < e.params.size(); ++k)
        {
            EXPECT_EQ (memberNames (sent["params"])[(size_t) k], e.params.getAllKeys()[k].toStdString());
            EXPECT_EQ (sent["params"][juce::Identifier (e.params.getAllKeys()[k])].toString(), e.params.getAllValues()[k]);
        }
    }
}

TEST_F (AnalyticsManagerTest, TheClientIdIsMadeOnceAndKeptAcrossInstances)
{
    velmo::test::writeSetting ("analyticsConsent", true);
    EXPECT_FALSE (velmo::test::hasSetting ("analyticsClientId"));

    // Each manager is destroyed at the end of its pass, so the second instance has to find the id
    // the first one stored.
    for (int instance = 0; instance < 2; ++instance)
    {
        auto manager = startManager();
        manager->logEvent (AnalyticsEvent::editorOpened());
        ASSERT_TRUE (server.waitForRequests ((size_t) instance + 1, 10s));
    }

    const auto requests = server.requests();
    const auto id = velmo::test::readSetting ("analyticsClientId");
    ASSERT_TRUE (isVersion4ClientId (id)) << id;
    for (const auto& r : requests)
        EXPECT_EQ (juce::JSON::parse (juce::String (r.body))["client_id"].toString(), id);
}

TEST_F (AnalyticsManagerTest, NothingIsQueuedOrSentWithoutConsent)
{
    auto manager = startManager();
    // "absent" leaves the setting unwritten and "0" writes it as text; both must count as no
    // consent.
    for (const auto* consent : { "absent", "0" })
    {
        if (juce::String (consent) != "absent")
            velmo::test::writeSetting ("analyticsConsent", consent);
        manager->logEvent (AnalyticsEvent::editorOpened());
        EXPECT_EQ (manager->getNumQueuedEvents(), 0) << consent;
    }
    expectNoMoreRequestsThan (0);
    // Without consent no client id may be created either.
    EXPECT_FALSE (velmo::test::hasSetting ("analyticsClientId"));

    // Consent is read again for each event, so this one is sent without starting a new manager.
    velmo::test::writeSetting ("analyticsConsent", true);
    manager->logEvent (AnalyticsEvent::presetSaved ("A"));
    ASSERT_TRUE (server.waitForRequests (1, 10s));
    EXPECT_EQ (juce::JSON::parse (juce::String (server.requests()[0].body))["events"][0]["name"].toString(), "preset_saved");
}

TEST_F (AnalyticsManagerTest, WithdrawnConsentDropsEventsAlreadyQueued)
{
    velmo::test::writeSetting ("analyticsConsent", true);
    // Every reply is held back for 600 ms, which keeps the first request open while the next two
    // events wait in the queue.
    server.setHandler ([] (const LoopbackHttpServer::Request&) {
        Reply r = Reply::json ("");
        r.status = 204;
        r.delay = 600ms;
        return r;
    });
    auto manager = startManager();

    manager->logEvent (AnalyticsEvent::presetLoaded ("first"));
    ASSERT_TRUE (server.waitForRequests (1, 10s));
    // The first request is still waiting for its reply: these wait in the queue.
    manager->logEvent (AnalyticsEvent::presetLoaded ("second"));
    manager->logEvent (AnalyticsEvent::presetLoaded ("third"));
    EXPECT_EQ (manager->getNumQueuedEvents(), 2);

    velmo::test::writeSetting ("analyticsConsent", false);
    // Withdrawn consent must empty the queue, so no second request arrives within 1.5 s.
    EXPECT_FALSE (server.waitForRequests (2, 1500ms));
    EXPECT_EQ (manager->getNumQueuedEvents(), 0);

    // Consent given again: only new events go out.
    velmo::test::writeSetting ("analyticsConsent", true);
    manager->logEvent (AnalyticsEvent::presetLoaded ("fourth"));
    ASSERT_TRUE (server.waitForRequests (2, 10s));
    EXPECT_EQ (juce::JSON::parse (juce::String (server.requests()[1].body))["events"][0]["params"]["name"].toString(), "fourth");
}

TEST_F (AnalyticsManagerTest, EventsGoOutInTheOrderLoggedAndAFailedOneDoesNotStopTheNext)
{
    velmo::test::writeSetting ("analyticsConsent", true);
    int served = 0;
    // Only the first request gets a 500; the rest get 204.
    server.setHandler ([&served] (const LoopbackHttpServer::Request&) {
        return Reply::json ("error", served++ == 0 ? 500 : 204);
    });
    auto manager = startManager();
    for (const auto* name : { "a", "b", "c" })
        manager->logEvent (AnalyticsEvent::presetSaved (name));

    ASSERT_TRUE (server.waitForRequests (3, 10s));
    std::vector<std::string> names;
    for (const auto& r : server.requests())
        names.push_back (juce::JSON::parse (juce::String (r.body))["events"][0]["params"]["name"].toString().toStdString());
    EXPECT_EQ (names, (std::vector<std::string> { "a", "b", "c" }));
    // The failed event is not sent again, so exactly three requests arrive.
    expectNoMoreRequestsThan (3);
}

TEST_F (AnalyticsManagerTest, TheQueueIsBoundedAndStopCutsOffAHangingRequest)
{
    velmo::test::writeSetting ("analyticsConsent", true);
    // The server never answers, so the first request blocks the sending thread while the loop
    // below fills the queue.
    server.replyWith (Reply::hanging());
    auto manager = startManager();

    manager->logEvent (AnalyticsEvent::editorOpened());
    ASSERT_TRUE (server.waitForRequests (1, 10s));
    for (int i = 0; i < 3 * AnalyticsManager::kMaxQueuedEvents; ++i)
        manager->logEvent (AnalyticsEvent::viewModeChanged (i % 3));
    // Three times the limit is logged, but the queue holds no more than kMaxQueuedEvents.
    EXPECT_EQ (manager->getNumQueuedEvents(), AnalyticsManager::kMaxQueuedEvents);

    const auto start = std::chrono::steady_clock::now();
    // Destroying the manager must cut off the hanging request and return within 2 s, with none of
    // the queued events sent afterwards.
    manager.reset();
    EXPECT_LT (velmo::test::millisecondsSince (start), 2000);
    expectNoMoreRequestsThan (1);
}

TEST_F (AnalyticsManagerTest, MissingAddressOrKeysSwitchSendingOff)
{
    velmo::test::writeSetting ("analyticsConsent", true);
    for (int missing = 0; missing < 3; ++missing)
    {
        auto e = endpoints();
        (missing == 0 ? e.analyticsUrl : missing == 1 ? e.analyticsMeasurementId : e.analyticsApiSecret) = {};
        AnalyticsManager manager (e);
        manager.startThread (juce::Thread::Priority::low);
        EXPECT_FALSE (manager.isEnabled());
        manager.logEvent (AnalyticsEvent::editorOpened());
        EXPECT_EQ (manager.getNumQueuedEvents(), 0);
    }
    expectNoMoreRequestsThan (0);
}

TEST_F (AnalyticsManagerTest, TheProcessorLogsPluginLoadedThenEditorOpened)
{
    velmo::test::writeSetting ("analyticsConsent", true);
    // Creating the processor logs plugin_loaded, and creating the editor logs editor_opened after
    // it.
    VelmoAudioProcessor processor (endpoints());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_TRUE (server.waitForRequests (2, 10s));

    const auto requests = server.requests();
    const auto first = juce::JSON::parse (juce::String (requests[0].body))["events"][0];
    EXPECT_EQ (first["name"].toString(), "plugin_loaded");
    EXPECT_EQ (first["params"]["version"].toString(), "1.3.3");
    EXPECT_EQ (first["params"]["os"].toString(), "Linux");
    // With no plug-in wrapper around the processor, the format is reported as "Unknown".
    EXPECT_EQ (first["params"]["format"].toString(), "Unknown") << "no plug-in wrapper in the test";
    const auto second = juce::JSON::parse (juce::String (requests[1].body))["events"][0];
    EXPECT_EQ (second["name"].toString(), "editor_opened");
    EXPECT_EQ (memberNames (second["params"]).size(), 0u);
    // Closing the editor must not send any further event.
    editor.reset();
    expectNoMoreRequestsThan (2);
}
} // namespace
