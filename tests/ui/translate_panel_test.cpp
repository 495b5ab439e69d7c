// The Translate panel's AI route apart from the window: which of the settings' translation
// choices it offers, that no text leaves before the user allows the chosen profile, the answer of
// a stand-in provider on a loopback port, the texts of its refusals, and Cancel while the provider
// is still thinking.

#include "ui/panes/translate_panel.h"

#include "ai-config/errors.h"
#include "ai-config/storage.h"
#include "base/env.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "ui/frame/app_state.h"

#include "support/ai_provider.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using testing_support::AiProviderStandIn;
using testing_support::ScriptedReply;

constexpr std::string_view kReplyPath = "/v1/chat/completions";
const std::string kArabicAnswer = "\u0635\u0628\u0627\u062D \u0627\u0644\u062E\u064A\u0631.";

// Pastes the text into the JSON without escaping it, so callers must pass text free of quotes,
// backslashes and line feeds. The finish value lands in finish_reason: "stop" marks a complete
// answer, and the refusal table passes "length" to get one that was cut short.
std::string answer_body(std::string_view text, std::string_view finish = "stop")
{
    return R"({"choices":[{"message":{"content":")" + std::string(text) + R"("},"finish_reason":")" +
           std::string(finish) + R"("}]})";
}

// The address is only part of the record: open_on_ai overwrites the prepared request's url before
// sending, so nothing has to listen on this port.
ai::AiProfile local_profile(std::string id, std::string model)
{
    ai::AiProfile p;
    p.id = std::move(id);
    p.revision = 1;
    p.name = "Desk translator";
    p.provider = "ollama";
    p.protocol = ai::Protocol::ollama;
    p.model = std::move(model);
    p.baseUrl = "http://127.0.0.1:11434/v1";
    p.destination = ai::Destination::local;
    return p;
}

// The allow_cloud flag is the profile's own consent, separate from the route's localOnly. A cloud
// profile is offered when both permit it: ai-3 drops out under a local-only route, and ai-4 drops
// out even without one.
ai::AiProfile cloud_profile(std::string id, bool allow_cloud)
{
    ai::AiProfile p;
    p.id = std::move(id);
    p.revision = 1;
    p.name = "Cloud translator";
    p.provider = "openAiCompatible";
    p.protocol = ai::Protocol::openAiCompatible;
    p.model = "gpt-6-luna";
    p.baseUrl = "https://api.openai.com/v1";
    // This is the name of an environment variable, not a key. The tests do not set it and still
    // expect ai-3 among the offered profiles, so offering one must not depend on its key being
    // present.
    p.credentialEnv = "CALVERA_TRANSLATE_PANEL_KEY";
    p.destination = ai::Destination::cloud;
    p.allowCloud = allow_cloud;
    return p;
}

// Gives each test its own settings folder, provider and application state. Members are destroyed
// in reverse order of declaration, so the state goes first and the settings folder last.
class TranslatePanelAi : public ::testing::Test {
public:  // the cases' table changes the settings through it
    void SetUp() override
    {
        // Kept as an optional so that TearDown can tell a variable that was unset from one that
        // held a value, and restore either.
        saved_home = base::env::get("XDG_CONFIG_HOME");
        // The panel finds its settings through this variable, while save_route writes them by
        // path. It has to be set before a test opens the panel, or the user's own settings would
        // be read.
        ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", settings.path()));
        save_route({"ai-1", "ai-2"}, false);
    }
    void TearDown() override
    {
        // A cancelled worker may still be reading the settings folder.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // This wait comes before the variable is restored, because a late read by the worker would
        // otherwise resolve to the user's real settings. The limit of 30 seconds keeps a stuck
        // worker from hanging the run.
        while (translate_ai_worker_busy() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (saved_home)
            (void)base::env::set("XDG_CONFIG_HOME", *saved_home);
        else
            (void)base::env::unset("XDG_CONFIG_HOME");
    }

    // Must spell the same place that the program derives from XDG_CONFIG_HOME; if the two drift
    // apart, the tests find no profiles at all.
    fs::path config_folder() const { return fs::path(settings.path()) / "Norvel" / "AI"; }

    // Profiles ai-1 and ai-2 (local), ai-3 (cloud, allowed) and ai-4 (cloud, not allowed); the
    // translation task of this program routes to `choices` in that order.
    void save_route(std::vector<std::string> choices, bool local_only, int revision_of_first = 1)
    {
        // The callback edits the configuration in place and returns an empty result for success. A
        // failing ASSERT here leaves only this helper, so the calling test goes on.
        ASSERT_TRUE(ai::edit_ai_config(config_folder().string(), [&](ai::AiConfig& c) {
            // The list is assigned whole, so a second call in one test also puts back the
            // revisions and models that an earlier call had changed.
            c.profiles = {local_profile("ai-1", "stand-in-model"), local_profile("ai-2", "other-model"),
                          cloud_profile("ai-3", true), cloud_profile("ai-4", false)};
            // Only ai-1 can get another revision. Saving it as 2 after the panel has loaded it as
            // 1 is how a test plays an edit made behind the panel's back.
            c.profiles[0].revision = static_cast<std::uint64_t>(revision_of_first);
            // The ids 1 to 4 are taken by the profiles above, so the next free one is 5.
            c.nextId = 5;
            ai::TaskRoute route;
            route.localOnly = local_only;
            for (const std::string& id : choices)
                route.choices.push_back(ai::RouteChoice{id, base::OptStr()});
            ai::AppRoutes app;
            app.tasks.insert_or_assign(std::string(kTranslateTask), route);
            c.apps.insert_or_assign("calvera", app);
            return ai::ConfigResult<void>();
        }));
    }

    // A panel opened on the whole of "Good morning.", on the AI engine, its requests going to the
    // stand-in through the real client and its checks (only the address is the stand-in's).
    TranslatePanel& open_on_ai()
    {
        // Offset 13 is the length of "Good morning.", so the whole paragraph is selected. The
        // selection is made before the panel opens on it.
        state.session.selection = engine::Selection{doc::body_pos(0, 0), doc::body_pos(0, 13)};
        // The address is captured by value because the sender runs on the worker thread and should
        // not reach back into the fixture.
        translate_panel(state).ai_send = [url = server.base_url() + std::string(kReplyPath)](
                                             ai::TranslationRequest request, const std::atomic<bool>& cancel) {
            // Preparation comes first, and its error is handed on unchanged. A request refused
            // here never gets as far as the server, which the tests confirm by counting the
            // server's requests.
            auto prepared = ai::prepare_translation_request(std::move(request), cancel);
            if (!prepared)
                return tl::expected<std::string, ai::AiRequestError>(tl::make_unexpected(prepared.error()));
            prepared->endpoint.url = url;
            return ai::send_prepared_translation(std::move(*prepared), cancel);
        };
        // An ASSERT cannot be used in a function that returns a value, so this failure is recorded
        // and the helper carries on.
        EXPECT_TRUE(open_translate_panel(state));
        TranslatePanel& panel = translate_panel(state);
        translate::stop_translate_job(panel.jobs);  // the pack check is the window's business
        panel.use_ai = true;
        return panel;
    }
    // Takes the place of the window's frame loop: the worker's outcome reaches the panel through
    // drain_translate_events, so sleeping alone would not end the job. With no job running it
    // returns at once.
    void wait_for_job(TranslatePanel& panel)
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (panel.jobs.job && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            translate::drain_translate_events(panel.jobs);
        }
        ASSERT_FALSE(panel.jobs.job);
    }
    // Relies on the first block of the body being a paragraph, which holds for documents made from
    // plain text as here.
    std::string first_paragraph() const { return state.session.document.body.front()->paragraph()->text(); }

    testing_support::TempFolder settings;
    std::optional<std::string> saved_home;
    AiProviderStandIn server;
    AppState state{engine::session_new(doc::document_from_plain_text("Good morning."))};
};

TEST_F(TranslatePanelAi, OffersTheRoutedProfilesTheDataPolicyAllows)
{
    struct Case {
        std::vector<std::string> choices;
        bool local_only;
        // The expected ids in order; the comparison fails on a wrong order as well as on a wrong
        // set.
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {{"ai-2", "ai-1"}, false, {"ai-2", "ai-1"}},          // in the route's order
        {{"ai-3", "ai-1"}, false, {"ai-3", "ai-1"}},          // cloud, allowed for this route
        {{"ai-3", "ai-1"}, true, {"ai-1"}},                   // local only
        {{"ai-4", "ai-1"}, false, {"ai-1"}},                  // cloud, not allowed for the profile
        {{}, false, {}},
    };
    for (const Case& c : cases) {
        // Each row rewrites the settings and then loads them again, so the list has to reflect the
        // file as it is now and not an earlier load.
        save_route(c.choices, c.local_only);
        std::vector<std::string> ids;
        for (const ai::ResolvedAiRoute& route : load_translate_profiles())
            ids.push_back(route.profile.id);
        EXPECT_EQ(ids, c.offered) << ::testing::PrintToString(c.choices) << " local only " << c.local_only;
    }

    // Settings that cannot be read, or none at all, offer nothing.
    std::ofstream(config_folder() / "config.json") << "{ not json";
    // A broken file gives an empty list, not an error the caller has to handle. The folder is
    // removed only afterwards, because writing the broken file needs it to exist.
    EXPECT_TRUE(load_translate_profiles().empty());
    fs::remove_all(config_folder());
    EXPECT_TRUE(load_translate_profiles().empty());
}

// The pair starts from the language the caret types in; untagged text falls back on its script.
TEST_F(TranslatePanelAi, TheSourceLanguageIsTheCaretsTypingLanguage)
{
    // A null language leaves that property unset, while the row with two spaces sets a blank tag;
    // both are expected to fall back on the script of the text.
    struct Case {
        const char* lang;
        const char* lang_bidi;
        bool rtl;
        std::string text;
        std::string source;
        std::string target;
    };
    const std::string arabic = "\u0635\u0628\u0627\u062D \u0627\u0644\u062E\u064A\u0631";
    // The target follows from the source: Arabic goes to English and everything else here goes to
    // Arabic. Region tags are reduced, so "fr-FR" gives "fr", but "zh-TW" becomes "zh-Hant"
    // because there the region decides the script.
    const Case cases[] = {
        {"fr-FR", nullptr, false, "Good morning.", "fr", "ar"},
        {"ar-EG", nullptr, false, "Good morning.", "ar", "en"},  // the tag wins over the script
        {"en-US", "ar-SA", true, "Good morning.", "ar", "en"},   // a right-to-left run types in its own
        {"en-US", "ar-SA", false, arabic, "en", "ar"},
        {"zh-TW", nullptr, false, "Good morning.", "zh-Hant", "ar"},
        {nullptr, nullptr, false, arabic, "ar", "en"},
        {"  ", nullptr, false, arabic, "ar", "en"},
        {nullptr, nullptr, false, "Good morning.", "en", "ar"},
    };
    for (const Case& c : cases) {
        state.session.document = doc::document_from_plain_text(c.text);
        // The end offset counts UTF-8 bytes, not characters: the Arabic text has 10 characters but
        // ends at offset 19.
        state.session.selection = engine::Selection{doc::body_pos(0, 0), doc::body_pos(0, c.text.size())};
        doc::CharProps props;
        if (c.lang)
            props.lang = c.lang;
        if (c.lang_bidi)
            props.langBidi = c.lang_bidi;
        if (c.rtl)
            props.rtl = true;
        // The language is set on the typing properties alone. The plain-text document carries no
        // tags, so a tagged row can pass only if the panel reads these properties.
        state.session.typing_props = props;
        ASSERT_TRUE(open_translate_panel(state));
        TranslatePanel& panel = translate_panel(state);
        // Opening starts a job of its own, which is stopped before the next row replaces the
        // document.
        translate::stop_translate_job(panel.jobs);
        EXPECT_EQ(panel.source_lang, c.source) << (c.lang ? c.lang : "(none)") << " rtl " << c.rtl;
        EXPECT_EQ(panel.target_lang, c.target) << (c.lang ? c.lang : "(none)") << " rtl " << c.rtl;
    }
}

TEST_F(TranslatePanelAi, NothingIsSentUntilTheChosenProfileIsAllowedAndTheAnswerIsInserted)
{
    server.answer(std::string(kReplyPath), ScriptedReply{200, answer_body(kArabicAnswer)});
    TranslatePanel& panel = open_on_ai();
    // The route names ai-1 and ai-2, so index 0 below is ai-1 and index 1 is ai-2.
    ASSERT_EQ(panel.ai_profiles.size(), 2U);

    // Nothing has been allowed yet, so the start is refused on the spot: no job exists afterwards
    // and there is nothing to wait for.
    start_translation(state);
    EXPECT_FALSE(panel.jobs.job);
    EXPECT_EQ(panel.jobs.status, ai::message(ai::AiRequestError::NotAllowed, ai::RequestContext::Translation));
    EXPECT_TRUE(server.requests().empty());

    // Allowing one profile and then choosing another allows neither.
    allow_translate_profile(panel, true);
    // Permission belongs to one profile, so changing the choice clears it. Carrying it over would
    // send text to a provider the user never agreed to.
    choose_translate_profile(panel, 1);
    EXPECT_FALSE(panel.allowed_profile);
    start_translation(state);
    EXPECT_TRUE(server.requests().empty());

    choose_translate_profile(panel, 0);
    // The change of profile above cleared the earlier permission, so coming back to ai-1 needs it
    // given again.
    allow_translate_profile(panel, true);
    start_translation(state);
    // Not a race with a fast answer: the finished job stays in place until this thread drains its
    // events in wait_for_job.
    EXPECT_TRUE(panel.jobs.job);
    wait_for_job(panel);
    EXPECT_EQ(panel.jobs.result_text, kArabicAnswer) << panel.jobs.status;
    EXPECT_EQ(panel.jobs.status, "Ready.");
    ASSERT_EQ(server.requests().size(), 1U);
    // Checked by fragments, so the wording of the prompt may change as long as the selected text,
    // the model and the language pair are in it.
    const std::string sent = server.requests()[0].body;
    EXPECT_NE(sent.find("Good morning."), std::string::npos);
    EXPECT_NE(sent.find("stand-in-model"), std::string::npos) << "the chosen profile's model";
    EXPECT_NE(sent.find("from en to ar"), std::string::npos);

    // Replacing the selection must add exactly one undo step, so that a single undo brings the old
    // text back.
    const std::size_t undo_before = state.session.undo_stack.size();
    ASSERT_TRUE(insert_translation(state, false));
    EXPECT_EQ(first_paragraph(), kArabicAnswer);
    EXPECT_EQ(state.session.undo_stack.size(), undo_before + 1);

    // No profile routed: the panel says where to set one up.
    save_route({}, false);
    state.session.selection = engine::Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)};
    ASSERT_TRUE(open_translate_panel(state));
    TranslatePanel& bare = translate_panel(state);
    translate::stop_translate_job(bare.jobs);
    bare.use_ai = true;
    start_translation(state);
    EXPECT_EQ(bare.jobs.status, kNoTranslateProfile);
    // Still the one request from the successful translation: a start without a profile sends
    // nothing.
    EXPECT_EQ(server.requests().size(), 1U);
}

TEST_F(TranslatePanelAi, RefusalsShowTheirTextAndLeaveNoResult)
{
    // The callback runs between allowing and starting, and reaches_provider says whether the
    // request count should grow by one or stay as it was.
    struct Case {
        const char* what;
        ScriptedReply reply;
        std::function<void(TranslatePanelAi&)> after_allowing;
        ai::AiRequestError expected;
        bool reaches_provider;
    };
    const auto nothing = [](TranslatePanelAi&) {};
    // A status of 200 is not enough for success: an answer that ended with "length", or that holds
    // only spaces, counts as invalid. In the last two rows the settings change after the
    // permission, so the refusal has to come before anything is sent.
    const Case cases[] = {
        {"key refused", ScriptedReply{401, R"({"error":{"message":"bad key"}})"}, nothing,
         ai::AiRequestError::AccessRejected, true},
        {"rate limited", ScriptedReply{429, R"({"error":{"message":"slow down"}})"}, nothing,
         ai::AiRequestError::RateLimited, true},
        {"cut short by the token limit", ScriptedReply{200, answer_body("\u0635\u0628\u0627\u062D", "length")},
         nothing, ai::AiRequestError::InvalidResponse, true},
        {"empty answer", ScriptedReply{200, answer_body("  ")}, nothing, ai::AiRequestError::InvalidResponse, true},
        {"profile edited after it was allowed", ScriptedReply{200, answer_body("x")},
         [](TranslatePanelAi& t) { t.save_route({"ai-1", "ai-2"}, false, 2); }, ai::AiRequestError::NotAllowed,
         false},
        {"route removed after it was allowed", ScriptedReply{200, answer_body("x")},
         [](TranslatePanelAi& t) { t.save_route({}, false); }, ai::AiRequestError::NoRoute, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the callback of the previous row may have done to the settings.
        save_route({"ai-1", "ai-2"}, false);
        server.answer(std::string(kReplyPath), c.reply);
        // The server's list grows over the whole test, so each row compares with the count taken
        // just before it.
        const std::size_t sent_before = server.requests().size();
        TranslatePanel& panel = open_on_ai();
        allow_translate_profile(panel, true);
        // The order matters: the panel has already loaded and allowed revision 1, and the settings
        // now say something else. Starting must notice the difference and not trust the panel's
        // copy.
        c.after_allowing(*this);
        start_translation(state);
        wait_for_job(panel);
        EXPECT_EQ(panel.jobs.status, ai::message(c.expected, ai::RequestContext::Translation));
        EXPECT_EQ(panel.jobs.result_text, "");
        // With an empty result there is nothing to insert, so the call reports false and the
        // document stays as it was, which the check after the loop confirms for all the rows.
        EXPECT_FALSE(insert_translation(state, false));
        EXPECT_EQ(server.requests().size(), sent_before + (c.reaches_provider ? 1 : 0));
    }
    EXPECT_EQ(first_paragraph(), "Good morning.");
}

TEST_F(TranslatePanelAi, CancelGivesThePanelBackAtOnceAndTheLateAnswerIsDropped)
{
    // A provider that answers only when the test lets it, whatever the cancel flag says.
    std::atomic<bool> release{false};
    TranslatePanel& panel = open_on_ai();
    // The flag is a local of the test and is captured by reference, so the worker has to end
    // before the test returns. The cancel argument is ignored to imitate a provider that cannot be
    // interrupted.
    panel.ai_send = [&release](ai::TranslationRequest, const std::atomic<bool>&) {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return tl::expected<std::string, ai::AiRequestError>(std::string("late answer"));
    };
    allow_translate_profile(panel, true);
    start_translation(state);
    ASSERT_TRUE(panel.jobs.job);
    // The worker is still in its loop at this point, so the panel must let go of the job without
    // waiting for it.
    cancel_translation(state);
    EXPECT_FALSE(panel.jobs.job);
    EXPECT_EQ(panel.jobs.status, "Translation cancelled.");

    // The cancelled worker still waits for its provider: no request is sent beside it.
    start_translation(state);
    EXPECT_FALSE(panel.jobs.job);
    EXPECT_EQ(panel.jobs.status, translate::kAnotherTaskStopping);

    release = true;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (translate_ai_worker_busy() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Drained only after the worker has ended, so that a late answer left in the queue would
    // surface here and fail the checks below.
    translate::drain_translate_events(panel.jobs);
    EXPECT_EQ(panel.jobs.result_text, "") << "the late answer is not shown";
    // The status is still the one from the refused start: the late answer must change neither the
    // text nor the status.
    EXPECT_EQ(panel.jobs.status, translate::kAnotherTaskStopping);

    // Once it has ended, translating works again.
    start_translation(state);
    // The flag is still true, so this second call answers at once. The permission has also
    // outlived the cancellation, as it is not given again.
    wait_for_job(panel);
    EXPECT_EQ(panel.jobs.result_text, "late answer") << panel.jobs.status;
}

}
}
