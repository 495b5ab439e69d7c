#include "ai-config/storage.h"
#include "ai-config/translation.h"

#include "base/env.h"
#include "support/ai_provider.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace calvera::ai {
namespace {

using testing_support::AiProviderStandIn;
using testing_support::ScriptedReply;
using testing_support::TempFolder;

// Returns a fresh profile on each call, so a test may change its copy. The id must equal the one
// in the RouteChoice values used below, and credentialEnv holds the name of the variable with the
// key, not the key itself.
AiProfile cloud_profile()
{
    AiProfile p;
    p.id = "ai-3";
    p.revision = 4;
    p.name = "Translator";
    p.provider = "openAiCompatible";
    p.protocol = Protocol::openAiCompatible;
    p.model = "gpt-6-luna";
    p.baseUrl = "https://api.openai.com/v1";
    p.credentialEnv = "CALVERA_TRANSLATE_TEST_KEY";
    p.destination = Destination::cloud;
    p.allowCloud = true;
    return p;
}

// Saved settings with a cloud translation route, under a scratch XDG_CONFIG_HOME.
class AiTranslationRun : public ::testing::Test {
protected:
    // The order counts: resolve_saved_route takes no path and finds the settings through
    // XDG_CONFIG_HOME, so the variable has to be set and the settings saved before the route is
    // resolved.
    void SetUp() override
    {
        // Read before it is overwritten. An empty optional records that the variable was not set
        // at all, which TearDown treats differently from a set one.
        m_saved_home = base::env::get("XDG_CONFIG_HOME");
        ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", m_tmp.path()));
        ASSERT_TRUE(base::env::set("CALVERA_TRANSLATE_TEST_KEY", "sk-translate-probe"));
        save([](AiConfig&) {});
        auto route = resolve_saved_route("writer", "translate", RouteChoice{"ai-3", base::OptStr()});
        ASSERT_TRUE(route.has_value());
        m_route = *route;
    }
    // GoogleTest calls this even when SetUp stopped at a failed assertion, so the variables do not
    // leak into later tests in the same process.
    void TearDown() override
    {
        (void)base::env::unset("CALVERA_TRANSLATE_TEST_KEY");
        if (m_saved_home)
            (void)base::env::set("XDG_CONFIG_HOME", *m_saved_home);
        else
            (void)base::env::unset("XDG_CONFIG_HOME");
    }

    // Each call puts the profile list and the "writer" entry back to the baseline and then applies
    // the change, so an edit made by an earlier save in the same test does not carry over. The
    // parameter is a plain function pointer, so only lambdas without captures fit.
    void save(void (*change)(AiConfig&))
    {
        ASSERT_TRUE(edit_ai_config(m_tmp / "Norvel/AI", [&](AiConfig& c) {
            c.profiles = {cloud_profile()};
            c.nextId = 4;
            TaskRoute route;
            route.localOnly = false;
            route.choices = {RouteChoice{"ai-3", base::OptStr()}};
            AppRoutes app;
            app.tasks.insert_or_assign("translate", route);
            c.apps.insert_or_assign("writer", app);
            // Runs last, so it sees the finished baseline and its values win, such as revision 5
            // over the baseline's 4.
            change(c);
            return ConfigResult<void>();
        }));
    }

    // Pairs the route to be used, m_route, with the route the user allowed; nullopt means nothing
    // was allowed. The result is dereferenced unchecked, so the languages and text must stay
    // valid.
    TranslationRequest request(std::optional<ResolvedAiRoute> allowed)
    {
        return *build_translation_request(m_route, std::move(allowed), "en", "ar", "Good morning.");
    }

    TempFolder m_tmp;
    std::optional<std::string> m_saved_home;
    ResolvedAiRoute m_route;
};

// The steps share one settings folder and build on each other, with save() restoring the baseline
// between edits. From the unset key onwards the faults pile up on purpose, and the error returned
// shows which check comes first.
TEST_F(AiTranslationRun, PreparationChecksPermissionAgainstTheSavedSettings)
{
    const std::atomic<bool> go{false};
    const auto prepared = prepare_translation_request(request(m_route), go);
    ASSERT_TRUE(prepared.has_value());
    // The URL is the profile's base URL with /chat/completions appended, and the key is the value
    // of the variable that the profile names.
    EXPECT_EQ(prepared->endpoint.url, "https://api.openai.com/v1/chat/completions");
    EXPECT_EQ(prepared->key, "sk-translate-probe");
    EXPECT_EQ(prepared->body.get("model")->as_string(), std::optional<std::string_view>("gpt-6-luna"));

    // A changed display name is the same route; anything else is not.
    ResolvedAiRoute renamed = m_route;
    renamed.profile.name = "Renamed";
    EXPECT_TRUE(prepare_translation_request(request(renamed), go).has_value());
    // The request still asks for gpt-6-luna while the permission names gpt-6-sol, so the two
    // routes differ in more than the display name.
    ResolvedAiRoute other_model = m_route;
    other_model.profile.model = "gpt-6-sol";
    EXPECT_EQ(prepare_translation_request(request(other_model), go).error(), AiRequestError::NotAllowed);
    EXPECT_EQ(prepare_translation_request(request(std::nullopt), go).error(), AiRequestError::NotAllowed);

    // Edited in the settings after the user allowed it: refused, whatever the request says.
    save([](AiConfig& c) { c.profiles[0].revision = 5; });
    // Both routes in the request still carry revision 4 and agree with each other; the refusal
    // comes from the 5 in the file.
    EXPECT_EQ(prepare_translation_request(request(m_route), go).error(), AiRequestError::NotAllowed);
    // This save also puts the revision back to 4, leaving the name as the only difference.
    save([](AiConfig& c) { c.profiles[0].name = "Renamed in the file"; });
    EXPECT_TRUE(prepare_translation_request(request(m_route), go).has_value());
    save([](AiConfig& c) { c.apps.erase("writer"); });
    EXPECT_EQ(prepare_translation_request(request(m_route), go).error(), AiRequestError::NoRoute);
    // Brings the route back, so the next error can only come from the missing key.
    save([](AiConfig&) {});

    ASSERT_TRUE(base::env::unset("CALVERA_TRANSLATE_TEST_KEY"));
    EXPECT_EQ(prepare_translation_request(request(m_route), go).error(), AiRequestError::NoApiKey);

    // Unreadable settings give no route.
    {
        std::ofstream(m_tmp / "Norvel/AI/config.json") << "{ not json";
    }
    // The backup goes too, so neither file holds readable settings.
    std::filesystem::remove(m_tmp / "Norvel/AI/config.backup.json");
    // The key is still unset here, so getting NoRoute and not NoApiKey shows that the route is
    // looked up before the key.
    EXPECT_EQ(prepare_translation_request(request(m_route), go).error(), AiRequestError::NoRoute);

    // A set flag is seen before the settings, the store or the network.
    const std::atomic<bool> cancelled{true};
    // Permission, readable settings and key are all missing by now, and each has its own error;
    // the cancel flag still wins.
    EXPECT_EQ(prepare_translation_request(request(std::nullopt), cancelled).error(), AiRequestError::Cancelled);
}

// One prepared request is sent three times to the same path: for a normal reply, for a slow one
// cancelled on the way, and for one whose text is the key itself.
TEST_F(AiTranslationRun, TheReplyIsReadUnlessTheRequestWasCancelledInTransit)
{
    AiProviderStandIn server;
    const std::atomic<bool> go{false};
    auto prepared = prepare_translation_request(request(m_route), go);
    ASSERT_TRUE(prepared.has_value());
    // Only the endpoint is swapped for the local server. Key and body stay as prepared, so the
    // header and body checks below still test the preparation.
    prepared->endpoint = ProviderEndpoint{server.base_url() + "/v1/chat/completions", true, AuthStyle::Bearer};

    server.answer("/v1/chat/completions",
                  ScriptedReply{200, R"({"choices":[{"message":{"content":"صباح الخير."},"finish_reason":"stop"}]})"});
    EXPECT_EQ(*send_prepared_translation(*prepared, go), "صباح الخير.");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer sk-translate-probe");
    EXPECT_EQ(server.requests()[0].body, prepared->body.to_compact());

    ScriptedReply slow{200, R"({"choices":[{"message":{"content":"late"}}]})"};
    // The reply takes 300 ms and the flag is set after about 80 ms, when the request should have
    // left but the reply is not yet there. Setting it too early would stop the request from being
    // sent and break the count of 2 below.
    slow.delay = std::chrono::milliseconds(300);
    server.answer("/v1/chat/completions", slow);
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        cancel = true;
    });
    EXPECT_EQ(send_prepared_translation(*prepared, cancel).error(), AiRequestError::Cancelled);
    // The thread writes to a local flag by reference, so it must end before the flag goes out of
    // scope.
    canceller.join();
    EXPECT_EQ(server.requests().size(), 2u);  // sent, not interrupted, and not read

    server.answer("/v1/chat/completions", ScriptedReply{200, R"({"choices":[{"message":{"content":"sk-translate-probe"}}]})"});
    // The reply's text equals the key that was sent with the request, and it is refused instead of
    // being returned as a translation.
    EXPECT_EQ(send_prepared_translation(*prepared, go).error(), AiRequestError::InvalidResponse);
}

// Consent and profile start out as the same route, so a job is allowed unless a test changes one
// of them.
AiTranslationJob job_for(const ResolvedAiRoute& route)
{
    AiTranslationJob job;
    job.profile = route;
    job.consent = route;
    job.source = "en";
    job.target = "ar";
    return job;
}

// The sender ignores the request and the flag and returns a copy of the answer, so it can be
// called repeatedly. It counts through a raw pointer, so the counter must outlive it.
TranslationSender answering(std::string answer, int* calls)
{
    return [answer = std::move(answer), calls](TranslationRequest, const std::atomic<bool>&)
               -> tl::expected<std::string, AiRequestError> {
        ++*calls;
        return answer;
    };
}

TEST(AiTranslationSentence, ChecksComeBeforeAnythingIsSent)
{
    ResolvedAiRoute route;
    route.profile = cloud_profile();
    route.app = "writer";
    route.task = "translate";
    route.choice = RouteChoice{"ai-3", base::OptStr()};
    const std::atomic<bool> go{false};

    struct Case {
        std::string what;
        std::string sentence;
        std::string target;
        bool consent;
        std::optional<std::string> error;
    };
    // The size limit is inclusive: 32768 bytes pass and 32769 do not. Tab and line feed are
    // accepted inside a text, yet a text of nothing but white space counts as empty. Language and
    // text faults share one message, so the message alone does not tell which check refused.
    const Case cases[] = {
        {"at the size limit", std::string(32768, 'a'), "ar", true, std::nullopt},
        {"over the size limit", std::string(32769, 'a'), "ar", true,
         "The translation exceeds the supported size. Translate a shorter selection."},
        {"a region with digits", "Hello", "es-419", true, "Choose valid source and target languages and non-empty text."},
        {"a script subtag", "Hello", "zh-Hans", true, std::nullopt},
        {"tab and line break", "Hello\tthere\nfriend", "ar", true, std::nullopt},
        {"form feed", "Hello\fthere", "ar", true, "Choose valid source and target languages and non-empty text."},
        {"blank", " \n ", "ar", true, "Choose valid source and target languages and non-empty text."},
        {"no consent", "Hello", "ar", false,
         "Allow the selected text to be sent to this provider and model for this session."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new job for each case, because the call writes last_error into it and the case may
        // remove its consent.
        AiTranslationJob job = job_for(route);
        job.target = c.target;
        if (!c.consent)
            job.consent.reset();
        int calls = 0;
        const auto got = translate_sentence_ai(job, c.sentence, go, answering("مرحبا", &calls));
        EXPECT_EQ(calls, c.error ? 0 : 1);
        // On success the expected value is nullopt, so this also checks that no error text is set.
        EXPECT_EQ(job.last_error, c.error);
        if (c.error)
            EXPECT_EQ(got.error(), SentenceFailure::Failed);
        else
            EXPECT_EQ(*got, "مرحبا");
    }

    // Consent for another model does not cover this one.
    AiTranslationJob job = job_for(route);
    job.consent->profile.model = "gpt-6-sol";
    int calls = 0;
    EXPECT_FALSE(translate_sentence_ai(job, "Hello", go, answering("x", &calls)).has_value());
    EXPECT_EQ(calls, 0);
}

// One counter serves several senders; its final value of 1 shows that only the job with the future
// start time was sent.
TEST(AiTranslationSentence, TheTimeBudgetAndCancellationDecideTheKind)
{
    ResolvedAiRoute route;
    route.profile = cloud_profile();
    int calls = 0;
    const std::atomic<bool> cancelled{true};
    const std::atomic<bool> go{false};

    AiTranslationJob late = job_for(route);
    // The cancel flag is set as well, yet the result is Failed: the time budget is checked before
    // cancellation.
    late.started = std::chrono::steady_clock::now() - std::chrono::seconds(121);
    EXPECT_EQ(translate_sentence_ai(late, "Hi", cancelled, answering("x", &calls)).error(), SentenceFailure::Failed);
    EXPECT_EQ(late.last_error, "Translation took too long. Select a shorter passage.");

    AiTranslationJob future = job_for(route);
    // A start in the future gives a negative elapsed time, which must count as within the budget.
    future.started = std::chrono::steady_clock::now() + std::chrono::hours(1);
    EXPECT_TRUE(translate_sentence_ai(future, "Hi", go, answering("x", &calls)).has_value());

    AiTranslationJob job = job_for(route);
    EXPECT_EQ(translate_sentence_ai(job, "Hi", cancelled, answering("x", &calls)).error(), SentenceFailure::Cancelled);
    EXPECT_EQ(job.last_error, "Translation was cancelled. No further sentence will be sent.");
    EXPECT_EQ(calls, 1);

    // A failure of the request after the user cancelled counts as a cancellation.
    std::atomic<bool> cancel{false};
    // Sets the flag from inside the sender, as if the user cancelled while the request was
    // waiting, and then reports a timeout.
    const TranslationSender timing_out = [&](TranslationRequest, const std::atomic<bool>&)
        -> tl::expected<std::string, AiRequestError> {
        cancel = true;
        return tl::unexpected(AiRequestError::TimedOut);
    };
    // The kind follows the flag, while last_error keeps the text of the request's own failure.
    EXPECT_EQ(translate_sentence_ai(job, "Hi", cancel, timing_out).error(), SentenceFailure::Cancelled);
    EXPECT_EQ(job.last_error, "Translation timed out after 20 seconds. No fallback request was sent.");
}

// The first sender announces itself through "sending" and then blocks until "release". The second
// call starts only after that announcement, so the two are sure to overlap without any sleeping.
TEST(AiTranslationSentence, OnlyOneRequestIsInFlightInTheProcess)
{
    ResolvedAiRoute route;
    route.profile = cloud_profile();
    const std::atomic<bool> go{false};
    std::mutex mutex;
    std::condition_variable changed;
    bool sending = false;
    bool release = false;
    const TranslationSender held = [&](TranslationRequest, const std::atomic<bool>&)
        -> tl::expected<std::string, AiRequestError> {
        std::unique_lock lock(mutex);
        sending = true;
        changed.notify_all();
        // Waiting gives up the mutex, which lets the main thread take it. The predicate covers
        // spurious wake-ups and a release that was set before the wait began.
        changed.wait(lock, [&] { return release; });
        return std::string("first");
    };
    AiTranslationJob first = job_for(route);
    // Written by the worker and read only after join, so it needs no lock.
    std::optional<tl::expected<std::string, SentenceFailure>> first_result;
    std::thread worker([&] { first_result = translate_sentence_ai(first, "One", go, held); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return sending; });
    }
    AiTranslationJob second = job_for(route);
    int calls = 0;
    // The second call has to be refused at once. If it waited for its turn, the test would hang,
    // as the release comes only further down.
    EXPECT_EQ(translate_sentence_ai(second, "Two", go, answering("x", &calls)).error(), SentenceFailure::Failed);
    EXPECT_EQ(second.last_error, "An AI translation is already running.");
    EXPECT_EQ(calls, 0);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    worker.join();
    EXPECT_EQ(**first_result, "first");
    // The slot is free again once the first request has returned.
    EXPECT_TRUE(translate_sentence_ai(second, "Two", go, answering("second", &calls)).has_value());
}

}
}
