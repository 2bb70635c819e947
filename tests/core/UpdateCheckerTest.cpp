/*
 * Tests the update checker against a loopback HTTP server, with settings kept in a temporary home
 * directory. Table tests cover the static version helpers. The fixture's runCheck builds a
 * checker, starts its background check, waits for the thread and then pumps the message loop so
 * that a posted listener call can arrive. The remaining tests fix the settings contract: a
 * successful check writes "latestKnownVersion" and "lastUpdateCheckDate", a failed one writes
 * neither, and a stored date of today stops further checks. Destroying the checker or processor
 * during a hanging request has to return within two seconds.
 */
#include "core/UpdateChecker.h"
#include "core/VelmoAudioProcessor.h"
#include "tests/core/OnlineServicesTestUtils.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using velmo::test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using namespace std::chrono_literals;

// Holds the two arguments of one listener callback, so a test can check the reported version and
// the availability flag after the message loop has delivered it.
struct ListenerCall
{
    juce::String version;
    bool available = false;
};

class UpdateCheckerTest : public ::testing::Test
{
protected:
    // A fixture member, so each test gets its own home and starts with no stored date or version;
    // several tests rely on hasSetting being false at the start.
    velmo::test::TemporaryHome home;
    // The server records every request it receives, so requestCount shows whether a check really
    // went out or was refused before reaching the network.
    LoopbackHttpServer server;

    // Runs one check against the server and waits for its thread and any message it posted.
    std::optional<ListenerCall> runCheck (const juce::String& runningVersion = "1.3.3")
    {
        // Stays empty unless the listener runs; an empty result is how callers detect a failed or
        // refused check.
        std::optional<ListenerCall> call;
        UpdateChecker checker (runningVersion, server.baseUrl());
        checker.setListener ([&call] (juce::String v, bool a) { call = ListenerCall { v, a }; });
        // EXPECT rather than ASSERT, so a refused start still returns an empty result to the
        // calling test.
        EXPECT_TRUE (checker.startCheck());
        EXPECT_TRUE (checker.waitForThreadToExit (8000));
        // The listener result arrives as a posted message, so the loop is pumped until the call
        // shows up or 300 ms pass; a failed check just waits out the 300 ms.
        velmo::test::pumpMessagesUntil ([&] { return call.has_value(); }, 300ms);
        return call;
    }
};

// Components are compared as numbers: "1.3.10" beats "1.3.9" because 10 > 9. Missing parts count
// as zero ("1.3" equals "1.3.0", "" equals "0"). Trailing letters are dropped ("1.4beta" equals
// "1.4"), a non-numeric part reads as 0, and an overlong number still compares above 1.
TEST (UpdateCheckerVersions, CompareVersions)
{
    struct Case { const char* a; const char* b; int expected; };
    const Case cases[] = {
        { "1.3.3", "1.3.3", 0 },
        { "1.3.10", "1.3.9", 1 },
        { "1.3.9", "1.3.10", -1 },
        { "1.4", "1.3.9", 1 },
        { "1.3", "1.3.0", 0 },
        { "2", "1.9.9", 1 },
        { "", "0", 0 },
        { "1.4beta", "1.4", 0 },
        { "1.x.2", "1.0.2", 0 },
        { "99999999999999999999999", "1", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (UpdateChecker::compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

// Only a JSON object whose "version" is a number, or a string of dot-separated digit groups after
// trimming, gives a result. Empty groups, letters, blank text, null, arrays, a missing member, a
// non-object body, HTML and an empty body all give "". The 27-component string is rejected too, so
// the number of components is capped.
TEST (UpdateCheckerVersions, OnlyDotSeparatedNumbersCountAsAManifestVersion)
{
    struct Case { const char* body; const char* version; };
    const Case cases[] = {
        { R"({"version": " 1.4.0 "})", "1.4.0" },
        { R"({"version": "2", "notes": "x"})", "2" },
        { R"({"version": 2})", "2" },
        { R"({"version": "1.4beta"})", "" },
        { R"({"version": "1..4"})", "" },
        { R"({"version": ".4"})", "" },
        { R"({"version": "1.4."})", "" },
        { R"({"version": "   "})", "" },
        { R"({"version": null})", "" },
        { R"({"version": ["1.4"]})", "" },
        { R"({"version": "1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20.21.22.23.24.25.26.27"})", "" },
        { R"({"latest": "1.4.0"})", "" },
        { R"(["1.4.0"])", "" },
        { "<html><body>502 Bad Gateway</body></html>", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (UpdateChecker::parseManifestVersion (c.body), juce::String (c.version)) << c.body;
}

// One bodiless GET for the fixed manifest path under the base URL, and no other request.
TEST_F (UpdateCheckerTest, RequestsTheManifestPathWithGet)
{
    server.replyWith (Reply::json (R"({"version": "1.3.3"})"));
    runCheck();
    ASSERT_EQ (server.requestCount(), 1u);
    const auto request = server.requests().front();
    EXPECT_EQ (request.method, "GET");
    EXPECT_EQ (request.target, "/plugins/velmo/version.json");
    EXPECT_TRUE (request.body.empty());
}

// "available" is true only when the manifest is newer than the running 1.3.3. An equal or older
// version is still stored together with today's date, and extra members such as "url" are ignored.
TEST_F (UpdateCheckerTest, AValidManifestIsStoredAndReported)
{
    struct Case { const char* body; const char* version; bool newer; };
    const Case cases[] = {
        { R"({"version": " 1.4.0 "})", "1.4.0", true },
        { R"({"version": "1.3.3"})", "1.3.3", false },
        { R"({"version": "1.2.9", "url": "ignored"})", "1.2.9", false },
    };
    for (const auto& c : cases)
    {
        // Without this old date the second case would find today's date from the first case, and
        // startCheck would refuse.
        velmo::test::writeSetting ("lastUpdateCheckDate", "2000-01-01");
        server.replyWith (Reply::json (c.body));

        const auto call = runCheck();
        ASSERT_TRUE (call.has_value()) << c.body;
        EXPECT_EQ (call->version, juce::String (c.version));
        EXPECT_EQ (call->available, c.newer) << c.body;
        EXPECT_EQ (velmo::test::readSetting ("latestKnownVersion"), juce::String (c.version));
        EXPECT_EQ (velmo::test::readSetting ("lastUpdateCheckDate"), UpdateChecker::today());
    }
}

TEST_F (UpdateCheckerTest, AFailedCheckStoresNothingAndCallsNoListener)
{
    // 70 KiB of padding pushes the body past the 64 KiB limit even though it starts with a valid
    // version.
    const std::string oversized = R"({"version": "1.4.0", "padding": ")" + std::string (70 * 1024, 'x') + "\"}";
    struct Case { const char* what; Reply reply; };
    const Case cases[] = {
        { "no version member", Reply::json (R"({"latest": "1.4.0"})") },
        { "HTML error page", Reply::json ("<html>Service Unavailable</html>", 200) },
        { "empty body", Reply::json ("") },
        { "not a version", Reply::json (R"({"version": "latest"})") },
        { "404 with a manifest body", Reply::json (R"({"version": "1.4.0"})", 404) },
        { "500 with a manifest body", Reply::json (R"({"version": "1.4.0"})", 500) },
        { "body over 64 KiB", Reply::json (oversized) },
        { "body that is not UTF-8", Reply::json ("{\"version\": \"1.4.0\", \"note\": \"\xff\xc3\"}") },
    };
    // Each kind of bad response has to leave both settings exactly as written just before and call
    // no listener: a wrong member, non-JSON, an empty body, a non-version value, an error status
    // with a valid body, an oversized body or invalid UTF-8.
    for (const auto& c : cases)
    {
        velmo::test::writeSetting ("lastUpdateCheckDate", "2000-01-01");
        velmo::test::writeSetting ("latestKnownVersion", "1.3.0");
        server.replyWith (c.reply);

        EXPECT_FALSE (runCheck().has_value()) << c.what;
        EXPECT_EQ (velmo::test::readSetting ("lastUpdateCheckDate"), juce::String ("2000-01-01")) << c.what;
        EXPECT_EQ (velmo::test::readSetting ("latestKnownVersion"), juce::String ("1.3.0")) << c.what;
    }
    // One request per case shows that each failure came from judging the response, not from
    // skipping the request.
    EXPECT_EQ (server.requestCount(), std::size (cases));
}

TEST_F (UpdateCheckerTest, NoServerListeningStoresNothing)
{
    // The address is copied before stopping, so the checker targets a port with nothing listening;
    // a connection failure must store nothing, like a bad reply.
    const auto address = juce::String (server.baseUrl());
    server.stop();

    std::optional<ListenerCall> call;
    UpdateChecker checker ("1.3.3", address);
    checker.setListener ([&call] (juce::String v, bool a) { call = ListenerCall { v, a }; });
    ASSERT_TRUE (checker.startCheck());
    ASSERT_TRUE (checker.waitForThreadToExit (8000));
    // The predicate is never true, so this pumps messages for the full 100 ms and gives any stray
    // posted call a chance to arrive before the checks.
    velmo::test::pumpMessagesUntil ([] { return false; }, 100ms);
    EXPECT_FALSE (call.has_value());
    EXPECT_FALSE (velmo::test::hasSetting ("lastUpdateCheckDate"));
}

// There are three phases. Today's date refuses a check before any thread starts. With an old date
// the first startCheck runs and a second on the same checker is refused. After that success, a new
// checker is refused. Only one request reaches the server.
TEST_F (UpdateCheckerTest, ChecksAtMostOnceADayAndOncePerChecker)
{
    velmo::test::writeSetting ("lastUpdateCheckDate", UpdateChecker::today());
    {
        UpdateChecker checker ("1.3.3", server.baseUrl());
        EXPECT_FALSE (checker.startCheck()) << "already checked today";
        EXPECT_FALSE (checker.isThreadRunning());
    }

    velmo::test::writeSetting ("lastUpdateCheckDate", "2000-01-01");
    server.replyWith (Reply::json (R"({"version": "1.3.3"})"));
    {
        UpdateChecker checker ("1.3.3", server.baseUrl());
        EXPECT_TRUE (checker.startCheck());
        EXPECT_FALSE (checker.startCheck()) << "one check per checker";
        ASSERT_TRUE (checker.waitForThreadToExit (8000));
    }
    EXPECT_EQ (velmo::test::readSetting ("lastUpdateCheckDate"), UpdateChecker::today());

    {
        UpdateChecker checker ("1.3.3", server.baseUrl());
        EXPECT_FALSE (checker.startCheck()) << "the successful check counts for the day";
    }
    EXPECT_EQ (server.requestCount(), 1u);
}

// A failed check stores no date, so a second checker on the same day tries again and gets the new
// manifest; two requests in total.
TEST_F (UpdateCheckerTest, AFailedCheckIsRetriedByTheNextInstanceTheSameDay)
{
    server.replyWith (Reply::json ("oops", 503));
    EXPECT_FALSE (runCheck().has_value());
    server.replyWith (Reply::json (R"({"version": "1.5"})"));
    const auto call = runCheck();
    ASSERT_TRUE (call.has_value());
    EXPECT_EQ (call->version, "1.5");
    EXPECT_EQ (server.requestCount(), 2u);
}

// An empty base URL turns checking off entirely: no thread and no date setting.
TEST_F (UpdateCheckerTest, AnEmptyServerAddressSwitchesTheCheckOff)
{
    UpdateChecker checker ("1.3.3", "");
    EXPECT_FALSE (checker.startCheck());
    EXPECT_FALSE (checker.isThreadRunning());
    EXPECT_FALSE (velmo::test::hasSetting ("lastUpdateCheckDate"));
}

// isUpdateAvailable only compares the stored "latestKnownVersion" with the running 1.3.3 and never
// makes a request; an empty stored value counts as no update.
TEST_F (UpdateCheckerTest, IsUpdateAvailableReadsTheStoredVersion)
{
    struct Case { const char* stored; bool available; };
    const Case cases[] = { { "", false }, { "1.3.3", false }, { "1.3.2", false }, { "1.3.4", true }, { "2", true } };
    UpdateChecker checker ("1.3.3", server.baseUrl());
    for (const auto& c : cases)
    {
        velmo::test::writeSetting ("latestKnownVersion", c.stored);
        EXPECT_EQ (checker.isUpdateAvailable(), c.available) << c.stored;
    }
    EXPECT_EQ (server.requestCount(), 0u);
}

// Setting an empty function clears the earlier listener, so no call arrives, yet the fetched
// version is still kept and getLatestVersion reports 9.0.
TEST_F (UpdateCheckerTest, AClearedListenerIsNotCalled)
{
    server.replyWith (Reply::json (R"({"version": "9.0"})"));
    int calls = 0;
    UpdateChecker checker ("1.3.3", server.baseUrl());
    checker.setListener ([&calls] (juce::String, bool) { ++calls; });
    checker.setListener ({});
    ASSERT_TRUE (checker.startCheck());
    ASSERT_TRUE (checker.waitForThreadToExit (8000));
    velmo::test::pumpMessagesUntil ([] { return false; }, 100ms);
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (checker.getLatestVersion(), "9.0");
}

// The server accepts the request but never answers. Destroying the checker has to break off within
// two seconds, post no listener call and store no date.
TEST_F (UpdateCheckerTest, DestroyingDuringAHangingRequestReturnsWithinTheWait)
{
    server.replyWith (Reply::hanging());
    int calls = 0;
    auto checker = std::make_unique<UpdateChecker> ("1.3.3", server.baseUrl());
    checker->setListener ([&calls] (juce::String, bool) { ++calls; });
    ASSERT_TRUE (checker->startCheck());
    // Waits until the request has really reached the server, so the destruction happens
    // mid-request and not before the connection.
    ASSERT_TRUE (server.waitForRequests (1, 5s));

    const auto start = std::chrono::steady_clock::now();
    checker.reset();
    EXPECT_LT (velmo::test::millisecondsSince (start), 2000);

    velmo::test::pumpMessagesUntil ([] { return false; }, 100ms);
    EXPECT_EQ (calls, 0);
    EXPECT_FALSE (velmo::test::hasSetting ("lastUpdateCheckDate"));
}

// Building the processor with an update URL starts a check by itself, and destroying it stops the
// hanging request quickly. A second processor, with today's date stored, starts no thread, so the
// server sees one request.
TEST_F (UpdateCheckerTest, TheProcessorStartsTheCheckAndStopsItWhenDestroyed)
{
    server.replyWith (Reply::hanging());
    ServiceEndpoints endpoints;
    endpoints.updateServerUrl = server.baseUrl();

    auto processor = std::make_unique<VelmoAudioProcessor> (endpoints);
    EXPECT_TRUE (server.waitForRequests (1, 5s));

    const auto start = std::chrono::steady_clock::now();
    processor.reset();
    EXPECT_LT (velmo::test::millisecondsSince (start), 2000);

    velmo::test::writeSetting ("lastUpdateCheckDate", UpdateChecker::today());
    VelmoAudioProcessor second (endpoints);
    EXPECT_FALSE (second.getUpdateChecker().isThreadRunning());
    EXPECT_EQ (server.requestCount(), 1u);
}

// With empty endpoints no check thread runs, analytics exist but are disabled, and not even the
// settings folder is created under the home.
TEST (UpdateCheckerProcessor, WithoutAddressesTheProcessorReachesNoNetwork)
{
    velmo::test::TemporaryHome home;
    VelmoAudioProcessor processor { ServiceEndpoints {} };
    EXPECT_FALSE (processor.getUpdateChecker().isThreadRunning());
    ASSERT_NE (processor.getAnalytics(), nullptr);
    EXPECT_FALSE (processor.getAnalytics()->isEnabled());
    EXPECT_FALSE (home.path().getChildFile ("QuarrowAudio").exists()) << "no settings touched";
}
} // namespace
