/*
 * Follows a translation from language codes to the panel: codes are normalised, a route of one or
 * two packs is chosen, the pack files are checked and opened, text is translated, and a worker
 * reports through events on a channel. The Translation fixture installs all standard packs and
 * lends its catalogue and engine to the worker by pointer. Only one worker can run at a time, and
 * it may still be busy shortly after its last event, so tests poll translate_worker_busy() before
 * they rely on a new start. Loops that wait have an upper bound, so that a stuck worker fails the
 * test instead of hanging it.
 */
#include "translate/translate_worker.h"
#include "translate/translator.h"

#include "pack_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace calvera::translate {
namespace {

using namespace std::chrono_literals;
using namespace testing_packs;

// Joins the ids of a route with spaces, in the order of translation, as in "ar-en en-ru". A
// missing route reads "none", which keeps it apart from an empty route.
std::string route_ids(const std::optional<TranslationRoute>& route)
{
    if (!route)
        return "none";
    std::string ids;
    for (const ModelPack* p : *route)
        ids += (ids.empty() ? "" : " ") + p->id;
    return ids;
}

class Translation : public testing::Test {
protected:
    void SetUp() override
    {
        m_catalog = read_translation_catalog(catalog_document(standard_packs()));
        ASSERT_TRUE(m_catalog.has_value());
        for (const PackSpec& spec : standard_packs())
            install_pack(m_root.path(), spec);
    }
    // The pointers refer to members of the fixture, so they are valid only while the test object
    // exists.
    TranslateServices services() { return {&m_catalog, &m_engine, {}}; }
    // Collects events up to and including the DoneEvent, so callers count it in the size they
    // expect. It also stops when five seconds pass without an event or the channel closes; the
    // caller notices that only by the events that are absent.
    std::vector<TranslateEvent> drain(base::chan::Receiver<TranslateEvent>& events)
    {
        std::vector<TranslateEvent> got;
        while (true) {
            auto e = events.recv_for(5s);
            if (e.status != base::chan::RecvStatus::Ok)
                return got;
            got.push_back(std::move(*e.value));
            if (std::holds_alternative<DoneEvent>(got.back()))
                return got;
        }
    }

    testing_support::TempFolder m_root;
    tl::expected<Catalog, CatalogInvalid> m_catalog = tl::make_unexpected(CatalogInvalid{});
    StandInEngine m_engine;
};

TEST(LanguageCodes, NormaliseToTheCatalogueForm)
{
    struct Case {
        std::string_view in, out;
    };
    // Chinese is the special case: a bare "zh" and "zh-CN" become "zh-Hans", and "zh-TW" becomes
    // "zh-Hant". "zh-Hans-CN" is none of the known forms and is cut at the first hyphen to "zh", a
    // different code from "zh-Hans". An underscore does not separate, so "zh_CN" is only
    // lower-cased, and "-x" has nothing before its hyphen.
    const Case cases[] = {{"AR", "ar"},          {"en-US", "en"},      {"zh", "zh-Hans"},   {"ZH-CN", "zh-Hans"},
                          {"zh-Hans", "zh-Hans"}, {"zh-TW", "zh-Hant"}, {"zh-Hant", "zh-Hant"}, {"pt-BR", "pt"},
                          {"sr-Latn", "sr"},      {"zh-Hans-CN", "zh"}, {"zh_CN", "zh_cn"},   {"-x", ""},
                          {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(normalize_language_code(c.in), c.out) << c.in;
}

TEST_F(Translation, EveryRouteCase)
{
    struct Case {
        std::string_view source, target, route;
    };
    // Routes are direct or pass through English, never longer. "zh" and "zh-CN" both normalise to
    // "zh-Hans" and so count as the same language, while "zh-Hans-CN" becomes "zh", for which no
    // pack exists.
    const Case cases[] = {
        {"en", "ar", "en-ar"},          // direct
        {"ar", "en", "ar-en"},          // direct
        {"AR", "ru", "ar-en en-ru"},    // through English
        {"sv-SE", "ar", "sv-en en-ar"}, // through English, region dropped
        {"pt-BR", "pt", "none"},        // equal once normalised
        {"zh", "zh-CN", "none"},
        {"zh-Hans-CN", "en", "none"},
        {"de", "ar", "none"},           // the de-en pack is disabled
        {"ar", "sv", "none"},           // the first leg exists, the second does not
        {"xx", "yy", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " to " + std::string(c.target));
        EXPECT_EQ(route_ids(translation_route(c.source, c.target, m_catalog)), c.route);
    }
    // The same pair has a direct route in the first case, so "none" is due to the invalid
    // catalogue.
    EXPECT_EQ(route_ids(translation_route("en", "ar", tl::make_unexpected(CatalogInvalid{}))), "none");
}

TEST_F(Translation, OpeningChecksThePackFiles)
{
    // The built-in engine loads the real vocabularies, then has no model runner to translate with.
    std::atomic<bool> cancel{false};
    auto builtin = open_translator(m_root.path(), "ar-en", builtin_translation_engine(), m_catalog);
    ASSERT_TRUE(builtin.has_value());
    // ar-en lists a single vocab role, while en-ja below lists srcvocab and trgvocab. Their two
    // files hold identical bytes, yet the vocabulary is not reported as shared: the roles decide,
    // not the content.
    EXPECT_TRUE(builtin->shared_vocabulary);
    EXPECT_EQ(translate_text(*builtin, "hello", cancel).error(), TranslateError::EngineFailed);
    auto split_vocab = open_translator(m_root.path(), "en-ja", builtin_translation_engine(), m_catalog);
    ASSERT_TRUE(split_vocab.has_value());
    EXPECT_FALSE(split_vocab->shared_vocabulary);

    struct Case {
        std::string name;
        std::string id;
        std::function<void(const std::string& dir)> change;
        // Empty when the pack is expected to open in spite of the change.
        std::optional<TranslateError> error;
    };
    // Opening is less strict than the installed check: a lexical table with other content does not
    // prevent it. The changed model again keeps its length of five bytes, so its digest has to
    // give it away.
    const Case cases[] = {
        {"lex changed still translates", "ar-en", [](const std::string& d) { write_file(d + "/lex.bin", "other"); }, std::nullopt},
        {"model changed", "ar-en", [](const std::string& d) { write_file(d + "/model.bin", "ar-eX"); }, TranslateError::ModelInvalid},
        {"vocabulary missing", "en-ja", [](const std::string& d) { std::filesystem::remove(d + "/target.spm"); }, TranslateError::ModelInvalid},
        {"disabled pack", "de-en", [](const std::string&) {}, TranslateError::NoRoute},
        {"unknown pack", "xx-en", [](const std::string&) {}, TranslateError::NoRoute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores ar-en only. The target vocabulary removed from en-ja stays missing, which is
        // harmless because no later step here opens that pack.
        install_pack(m_root.path(), standard_packs()[0]);
        c.change(translation_pack_dir(m_root.path(), c.id));
        auto got = open_translator(m_root.path(), c.id, m_engine, m_catalog);
        // Turns the result into an optional error, so success and failure can be compared with the
        // table in one line.
        EXPECT_EQ(got ? std::nullopt : std::optional(got.error()), c.error);
    }
    EXPECT_EQ(open_translator(m_root.path(), "ar-en", m_engine, tl::make_unexpected(CatalogInvalid{})).error(),
              TranslateError::CatalogInvalid);

    // Files whose digests match the catalogue but which the engine cannot read.
    PackSpec garbage{"en-ar", "en", "ar"};
    // Puts the digest of the unreadable text in place of the real vocabulary's. Replacing the
    // first match is enough, because this pack has one vocabulary file.
    const std::string bad_doc = [&] {
        std::string d = catalog_document({garbage});
        const std::string real = sha256_of(vocabulary_bytes());
        return d.replace(d.find(real), real.size(), sha256_of("not a vocabulary"));
    }();
    // The size has to agree too, or the file would be refused before the engine sees it: "not a
    // vocabulary" is 16 bytes long.
    std::string bad_size = bad_doc;
    const std::string size_text = "\"decompressed_bytes\": " + std::to_string(vocabulary_bytes().size());
    bad_size.replace(bad_size.find(size_text), size_text.size(), "\"decompressed_bytes\": 16");
    auto bad_catalog = read_translation_catalog(bad_size);
    ASSERT_TRUE(bad_catalog.has_value());
    // The model and lexical table from SetUp still match this catalogue. The pack therefore passes
    // its checks, and the error is EngineFailed rather than ModelInvalid.
    write_file(translation_pack_dir(m_root.path(), "en-ar") + "/vocab.spm", "not a vocabulary");
    EXPECT_EQ(open_translator(m_root.path(), "en-ar", m_engine, bad_catalog).error(), TranslateError::EngineFailed);
}

TEST_F(Translation, TextBoundsAndCancel)
{
    std::atomic<bool> cancel{false};
    auto translator = open_translator(m_root.path(), "en-ar", m_engine, m_catalog);
    ASSERT_TRUE(translator.has_value());
    // Surrounding spaces are kept: " hi " followed by " [en-ar]" leaves two spaces before the
    // bracket.
    EXPECT_EQ(*translate_text(*translator, " hi ", cancel), " hi  [en-ar]");
    // The bound is inclusive: 32,768 characters are translated and one more is refused.
    const std::string limit(32'768, 'a');
    EXPECT_TRUE(translate_text(*translator, limit, cancel).has_value());
    EXPECT_EQ(translate_text(*translator, limit + "a", cancel).error(), TranslateError::BadInput);
    // The no-break space counts as blank too, so this text is treated as empty.
    EXPECT_EQ(translate_text(*translator, " \n\t\u00A0", cancel).error(), TranslateError::BadInput);
    m_engine.use_override = true;
    // An answer of nothing but white space is an engine failure, as is the oversized one below;
    // neither is passed on as a translation.
    m_engine.answer_override = " \n ";
    EXPECT_EQ(translate_text(*translator, "hi", cancel).error(), TranslateError::EngineFailed);
    m_engine.answer_override = std::string(1'000'001, 'x');
    EXPECT_EQ(translate_text(*translator, "hi", cancel).error(), TranslateError::EngineFailed);
    // Back to ordinary answers, so that the errors below can only come from the cancel.
    m_engine.use_override = false;
    // Cancelled while the engine runs: its output is dropped.
    m_engine.during_translate = [&] { cancel = true; };
    // In this call the flag is clear on entry and set by the hook while the engine runs. In the
    // next one it is already set on entry.
    EXPECT_EQ(translate_text(*translator, "hi", cancel).error(), TranslateError::Cancelled);
    EXPECT_EQ(translate_text(*translator, "hi", cancel).error(), TranslateError::Cancelled);
    const std::pair<TranslateError, std::string_view> messages[] = {
        {TranslateError::Cancelled, "Translation cancelled."},
        {TranslateError::NoRoute, "Offline translation is not available for this language pair yet."},
        {TranslateError::CatalogInvalid, "The translation model catalog is invalid."},
        {TranslateError::BadInput, "The selected text is too long or empty."},
        {TranslateError::ModelInvalid, "The translation model is missing or failed verification. Download it again."},
        {TranslateError::EngineFailed, "The offline translation engine could not translate this text."},
    };
    for (const auto& [error, message] : messages)
        EXPECT_EQ(translate_error_message(error), message);
}

TEST_F(Translation, TheWorkerTranslatesAlongTheRoute)
{
    // The request runs on this thread and nobody reads until it returns, so the channel must not
    // be able to fill up.
    auto channel = base::chan::unbounded<TranslateEvent>();
    std::atomic<bool> cancel{false};
    auto error = run_translate_request(TranslateOffline{m_root.path(), "ar", "ru", "one\n\ntwo"}, cancel, channel.sender,
                                       services());
    EXPECT_EQ(error, std::nullopt);
    std::vector<float> progress;
    std::string output;
    while (true) {
        // All events are queued by now, so reading without waiting is enough, and the first result
        // that is not Ok ends the loop.
        auto e = channel.receiver.try_recv();
        if (e.status != base::chan::RecvStatus::Ok)
            break;
        if (auto* p = std::get_if<ProgressEvent>(&*e.value))
            progress.push_back(p->fraction);
        if (auto* o = std::get_if<OutputEvent>(&*e.value))
            output = o->text;
    }
    // Each step's output is the next step's input; blank lines pass through.
    EXPECT_EQ(output, "one [ar-en] [en-ru]\n\ntwo [ar-en] [en-ru]");
    // Two packs times two lines with text make four units of work, hence steps of a quarter. The
    // blank line is not counted. These fractions are exact in binary, so comparing floats for
    // equality works.
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));

    struct Case {
        std::string source, target;
        std::string message;
    };
    // The first pair would need the disabled de-en pack; in the second, "en-GB" normalises to
    // "en", the same as the source.
    const Case failures[] = {
        {"de", "ar", "Offline translation is not available for this language pair yet."},
        {"en", "en-GB", "Offline translation is not available for this language pair yet."},
    };
    for (const Case& c : failures)
        EXPECT_EQ(run_translate_request(TranslateOffline{m_root.path(), c.source, c.target, "x"}, cancel, channel.sender,
                                        services()),
                  c.message);
    // Only the second pack of the route is damaged, and the whole request still fails.
    std::filesystem::remove(translation_pack_dir(m_root.path(), "en-ru") + "/model.bin");
    EXPECT_EQ(run_translate_request(TranslateOffline{m_root.path(), "ar", "ru", "x"}, cancel, channel.sender, services()),
              "The translation model is missing or failed verification. Download it again.");
    EXPECT_EQ(run_translate_request(TranslateOffline{m_root.path(), "ar", "en", std::string(32'769, 'a')}, cancel,
                                    channel.sender, services()),
              "The selected text is too long or empty.");
    // Set last, because the flag is shared by the requests above and is not cleared again.
    cancel = true;
    EXPECT_EQ(run_translate_request(TranslateOffline{m_root.path(), "ar", "en", "x"}, cancel, channel.sender, services()),
              "Translation cancelled.");
}

TEST_F(Translation, PackChecksAndRemovalThroughTheWorker)
{
    // Damages one pack while its folder remains, to tell the two sets below apart: present needs
    // only the folder, installed needs an enabled pack with all its files.
    std::filesystem::remove(translation_pack_dir(m_root.path(), "en-ru") + "/lex.bin");
    std::atomic<bool> cancel{false};
    const PacksEvent packs = check_translation_packs(m_root.path(), cancel, m_catalog);
    EXPECT_EQ(packs.present, (std::set<std::string>{"ar-en", "de-en", "en-ar", "en-ja", "en-ru", "ru-en", "sv-en"}));
    // Disabled packs are never offered, damaged ones are not installed.
    EXPECT_EQ(packs.installed, (std::set<std::string>{"ar-en", "en-ar", "en-ja", "ru-en", "sv-en"}));

    // A removal reports the packs that are left and then Done, hence two events.
    auto job = start_translate_job(RemovePack{m_root.path(), "ar-en"}, services());
    ASSERT_TRUE(job.has_value());
    EXPECT_FALSE(job->is_translation);
    const auto events = drain(job->events);
    // ASSERT, because the lines below index into the events.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(std::get<PacksEvent>(events[0]).present.contains("ar-en"));
    EXPECT_TRUE(std::holds_alternative<DoneEvent>(events[1]));

    // Done can arrive before the worker counts as finished, and a start in that gap would be
    // refused. Waits at most 500 times 2 ms, about one second.
    for (int i = 0; i < 500 && translate_worker_busy(); ++i)
        std::this_thread::sleep_for(2ms);
    // An unknown id does not prevent the start; the failure arrives as the text of a StatusEvent.
    auto failing = start_translate_job(RemovePack{m_root.path(), "zz-yy"}, services());
    ASSERT_TRUE(failing.has_value());
    const auto failed = drain(failing->events);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(std::get<StatusEvent>(failed[0]).text, "This translation model is not available yet.");
}

TEST_F(Translation, OneWorkerAtATimeAndACancelledOneSaysNothing)
{
    // A worker from an earlier test may still be finishing, and the first start below must not be
    // refused because of it.
    for (int i = 0; i < 500 && translate_worker_busy(); ++i)
        std::this_thread::sleep_for(2ms);
    std::atomic<bool> release{false};
    // Holds the worker inside the engine until release is set, so it cannot have finished when the
    // second start is tried.
    m_engine.during_translate = [&] {
        while (!release)
            std::this_thread::sleep_for(1ms);
    };
    auto job = start_translate_job(TranslateOffline{m_root.path(), "en", "ar", "hello"}, services());
    ASSERT_TRUE(job.has_value());
    EXPECT_TRUE(job->is_translation);
    EXPECT_EQ(start_translate_job(CheckPacks{m_root.path()}, services()).error(),
              "Another translation task is still stopping. Try again shortly.");
    // The cancel has to come before the release; the other way round, the worker could finish and
    // send its output first.
    job->cancel->store(true);
    release = true;
    for (int i = 0; i < 1000 && translate_worker_busy(); ++i)
        std::this_thread::sleep_for(2ms);
    EXPECT_FALSE(translate_worker_busy());
    // Disconnected, as opposed to merely empty, shows that the sender is gone and left nothing in
    // the queue, not even a Done.
    auto left = job->events.try_recv();
    EXPECT_EQ(left.status, base::chan::RecvStatus::Disconnected) << "nothing was sent after the cancel";
}

}
}

namespace calvera::translate {
namespace {

TEST_F(Translation, ThePanelTakesTheWorkersEvents)
{
    for (int i = 0; i < 500 && translate_worker_busy(); ++i)
        std::this_thread::sleep_for(2ms);
    TranslatePanelJobs panel;
    start_panel_job(panel, TranslateOffline{m_root.path(), "ar", "ru", "one"}, "Translating\u2026", services());
    ASSERT_TRUE(panel.job.has_value());
    // The status is shown from the start, before any event has been drained.
    EXPECT_EQ(panel.status, "Translating\u2026");
    // A second request while the job is held is dropped.
    start_panel_job(panel, CheckPacks{m_root.path()}, "Checking model packs\u2026", services());
    // The refused request changes neither the job nor the status text.
    EXPECT_EQ(panel.status, "Translating\u2026");
    // Draining does not wait for events, so it is repeated until it clears the job, for about two
    // seconds at most.
    for (int i = 0; i < 1000 && panel.job; ++i) {
        drain_translate_events(panel);
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(panel.result_text, "one [ar-en] [en-ru]");
    EXPECT_EQ(panel.status, "Ready.");
    EXPECT_FLOAT_EQ(panel.progress, 1.0f);

    // A worker that went without its Done.
    auto channel = base::chan::bounded<TranslateEvent>(kTranslateEventCapacity);
    // A job assembled by hand with no thread behind it, so the test alone decides when the sending
    // side disappears.
    panel.job = TranslateJob{std::move(channel.receiver), std::make_shared<std::atomic<bool>>(false), true};
    { auto gone = std::move(channel.sender); }
    // The moved sender was destroyed at the end of its block, which closed the channel while it
    // was empty. Draining must then drop the job, or the panel would refuse new requests for good.
    drain_translate_events(panel);
    EXPECT_FALSE(panel.job.has_value());
    EXPECT_EQ(panel.status, "Translation could not finish. Try again.");
}

}
}
