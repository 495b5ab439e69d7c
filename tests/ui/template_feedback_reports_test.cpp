// The interface thread's feedback store: counts under a lexicon's entry numbers, reports,
// diacritization decisions and the export.

#include "template_feedback_fixtures.h"

#include "ui/filetab/feedback_counts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace calvera::ui::filetab {
namespace {

// A fake lexicon: one pack that knows one word with two readings.
class FeedbackLexicon : public FeedbackCounts {
protected:
    // The fake look-up holds this fixture's address and is called from the test's threads. It
    // reads pack at each call, so a test can change the identifier between runs, and it notes
    // every wait flag, even for a word it does not know.
    void SetUp() override
    {
        FeedbackCounts::SetUp();
        set_feedback_lexicon([this](std::string_view word, bool wait) -> std::optional<LexiconWord> {
            waited.push_back(wait);
            if (word != kWord)
                return std::nullopt;
            return LexiconWord{pack, 17, {{"\u0643\u064E\u062A\u064E\u0628\u064E", 301}, {"\u0643\u064F\u062A\u0650\u0628\u064E", 302}}};
        });
    }
    void TearDown() override
    {
        // Taken out while the fixture still exists, since a later look-up would otherwise call
        // through a dangling pointer.
        set_feedback_lexicon({});
        FeedbackCounts::TearDown();
    }
    // The bare letters without vowel marks. Both readings are the same letters with marks added,
    // so they differ from this word byte for byte.
    static constexpr std::string_view kWord = "\u0643\u062A\u0628";
    std::string pack = "lexpack";
    std::vector<bool> waited;
};

TEST_F(FeedbackLexicon, FormsAndReadingsCountUnderThePacksEntryNumbers)
{
    on_a_new_thread([&] {
        switch_local_feedback(true);
        feedback_count_form(kWord, true);
        feedback_count_form("\u0642\u0644\u0645", true);  // a word the pack does not know
        // The id joins the pack's identifier and the number of the matching reading, here 302 for
        // the second one.
        EXPECT_EQ(reading_feedback_id(kWord, "\u0643\u064F\u062A\u0650\u0628\u064E"), "lexpack:302");
        // Only the same bytes name a reading: the bare word is none of them.
        EXPECT_EQ(reading_feedback_id(kWord, kWord), std::nullopt);
        feedback_count_reading(kWord, "\u0643\u064E\u062A\u064E\u0628\u064E", false);
        feedback_count_reading(kWord, kWord, true);
        EXPECT_EQ(take_feedback_message(), std::nullopt);
    });
    // Four counting calls leave two counters. The known form counts as {1, 0} under entry 17 and
    // the refused reading as {0, 1} under 301, while the unknown word and the bare word given as a
    // reading leave nothing behind.
    const std::map<std::string, Counts> want = {{"form\tlexpack:17", {1, 0}}, {"reading\tlexpack:301", {0, 1}}};
    EXPECT_EQ(counters(), want);
    // The form's look-up may wait for a pack still loading; a reading's does not.
    ASSERT_GE(waited.size(), 3U);
    // The indexes follow the calls above, with one look-up for each: 0 is the known form, 1 the
    // unknown word and 2 the first request for a reading's id. A call added before them shifts
    // these numbers.
    EXPECT_TRUE(waited[0]);
    EXPECT_FALSE(waited[2]);

    // A pack without an identifier gives nothing to count under.
    pack.clear();
    // The switch was stored as on by the first thread, so the unchanged counters come from the
    // empty identifier and not from feedback being off.
    on_a_new_thread([&] {
        feedback_count_form(kWord, true);
        EXPECT_EQ(reading_feedback_id(kWord, "\u0643\u064F\u062A\u0650\u0628\u064E"), std::nullopt);
    });
    EXPECT_EQ(counters(), want);
}

TEST_F(FeedbackCounts, AReportWaitsInItsSlotOnlyWhileFeedbackIsOn)
{
    // Shows which slots are filled, in the order report, preview, message. The interface state
    // belongs to the running thread, so this must be called inside the thread under test.
    const auto slots = [] {
        std::tuple<bool, bool, bool> out;
        with_feedback_ui_state([&](FeedbackUiState& ui) {
            out = {ui.pending_report.has_value(), ui.preview.has_value(), ui.message.has_value()};
        });
        return out;
    };
    on_a_new_thread([&] {
        // A message is planted so that the next check can tell an untouched state from a cleared
        // one.
        with_feedback_ui_state([](FeedbackUiState& ui) { ui.message = "earlier"; });
        begin_feedback_report(ReportKind::GrammarWrong, "rule", "ar.hamza", std::nullopt, "ar");
        EXPECT_EQ(slots(), std::make_tuple(false, false, true)) << "nothing changes while feedback is off";

        switch_local_feedback(true);
        build_feedback_preview();
        // With an empty store the preview fails and leaves its reason as the message. Taking the
        // message also clears it for the steps that follow.
        EXPECT_EQ(take_feedback_message(), "invalid feedback: no feedback to export");
        // One count gives the next preview something to show. Without it the preview slot would be
        // empty anyway, and the check that a new report closes it would prove nothing.
        feedback_count("rule", "ar.hamza", true);
        build_feedback_preview();
        with_feedback_ui_state([](FeedbackUiState& ui) { ui.message = "earlier"; });
        begin_feedback_report(ReportKind::SpellFalseFlag, std::nullopt, std::nullopt, "\u0643\u062A\u0628", "ar");
        EXPECT_EQ(slots(), std::make_tuple(true, false, false)) << "the report window alone is open";
        with_feedback_ui_state([](FeedbackUiState& ui) {
            ASSERT_TRUE(ui.pending_report);
            EXPECT_EQ(ui.pending_report->kind, ReportKind::SpellFalseFlag);
            EXPECT_EQ(ui.pending_report->text_key, "\u0643\u062A\u0628");
            EXPECT_EQ(ui.pending_report->lang, "ar");
            EXPECT_EQ(ui.pending_report->note, "");
        });

        ASSERT_TRUE(save_feedback_report(ReportInput{ReportKind::SpellFalseFlag, {}, {}, "\u0643\u062A\u0628", {}, "ar", "calvera-0.8"}));
        EXPECT_EQ(slots(), std::make_tuple(false, false, false));
        // All the target fields are empty here, unlike the report just saved, which names its
        // word. The single report found in the store at the end shows that this one was not filed.
        const auto refused = save_feedback_report(ReportInput{ReportKind::SpellFalseFlag, {}, {}, {}, {}, "ar", "calvera-0.8"});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "invalid feedback: report needs target");
    });
    auto store = load_feedback_state(store_file());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->reports.size(), 1U);
}

// The export writes exactly the previewed batch and empties the store; a store changed since the
// preview is not exported.
TEST_F(FeedbackCounts, TheExportWritesThePreviewedBatch)
{
    const std::string out = folder / "out.json";
    on_a_new_thread([&] {
        // The outer optional says whether there was a preview to write, the inner result whether
        // writing it worked. The two must be checked in that order.
        EXPECT_EQ(write_previewed_feedback(out), std::nullopt) << "no preview on show";
        switch_local_feedback(true);
        feedback_count("rule", "ar.hamza", true);
        build_feedback_preview();
        // The preview was built with the count at 1 and the store now holds 2, so the batch on
        // show no longer matches it.
        feedback_count("rule", "ar.hamza", true);
        const auto stale = write_previewed_feedback(out);
        ASSERT_TRUE(stale);
        ASSERT_FALSE(*stale);
        EXPECT_EQ(stale->error(), "invalid feedback: feedback changed since preview");
        EXPECT_FALSE(std::filesystem::exists(out));

        build_feedback_preview();
        // The bytes are copied before the export, because a successful write closes the preview.
        std::string shown;
        with_feedback_ui_state([&](FeedbackUiState& ui) { shown = ui.preview ? ui.preview->bytes : ""; });
        const auto written = write_previewed_feedback(out);
        ASSERT_TRUE(written);
        EXPECT_TRUE(*written);
        EXPECT_EQ(read(out), shown);
        EXPECT_FALSE(any_feedback_window_open());
    });
    EXPECT_TRUE(counters().empty());
}

TEST(TashkeelSourceVersion, ASafeIdentifierIsKeptAnythingElseIsDigested)
{
    EXPECT_EQ(tashkeel_source_version("review"), "review");
    // 120 characters is the longest identifier kept as it is; one more and it is digested.
    EXPECT_EQ(tashkeel_source_version(std::string(120, 'a')), std::string(120, 'a'));
    for (const std::string& source : {std::string(121, 'a'), std::string("my pack"), std::string()}) {
        const std::string version = tashkeel_source_version(source);
        // Five characters of "pack-" and 64 hex digits, which is a digest of 32 bytes.
        ASSERT_EQ(version.size(), 5U + 64U) << source;
        EXPECT_TRUE(version.starts_with("pack-"));
        // The search starts at index 5 because the prefix itself has characters that are not hex
        // digits.
        EXPECT_EQ(version.find_first_not_of("0123456789abcdef", 5), std::string::npos) << version;
    }
    EXPECT_EQ(tashkeel_source_version(""), "pack-e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(FeedbackCounts, DiacritizationDecisionsAreFiledAsReports)
{
    using proof::TashkeelAction;
    // Builds one decision about the same bare word. If that fails, the expectation records it and
    // an empty sample is returned, so the result is not read without a value.
    const auto sample = [](std::string_view form, TashkeelAction action, std::optional<std::string_view> note,
                           std::string_view source = "review") {
        auto made = proof::tashkeel_feedback_sample("\u0643\u062A\u0627\u0628", form, action, source, note);
        EXPECT_TRUE(made);
        return made.value_or(proof::TashkeelFeedbackSample{});
    };
    const std::string form = "\u0643\u0650\u062A\u064E\u0627\u0628\u064C";
    on_a_new_thread([&] {
        EXPECT_EQ(add_tashkeel_choices_to_feedback({sample(form, TashkeelAction::Accepted, std::nullopt)}), 0U)
            << "nothing is filed while feedback is off";
        switch_local_feedback(true);
        const auto added = add_tashkeel_choices_to_feedback(
            {sample(form, TashkeelAction::Accepted, std::nullopt),
             sample(form, TashkeelAction::Corrected, "\u0641\u064A \u0623\u0648\u0644 \u0627\u0644\u062C\u0645\u0644\u0629", std::string(121, 'p'))});
        // Two decisions make three reports: one for the accepted form, one for the corrected form
        // and one for the note that came with the correction.
        EXPECT_EQ(added, 3U);
    });
    auto store = load_feedback_state(store_file());
    ASSERT_TRUE(store);
    ASSERT_EQ(store->reports.size(), 3U);
    const Report& accepted = store->reports[0];
    EXPECT_EQ(accepted.kind, ReportKind::ReadingChosenCounter);
    EXPECT_EQ(accepted.target_table, "tashkeel");
    EXPECT_EQ(accepted.target_id, "accepted");
    EXPECT_EQ(accepted.text_key, "\u0643\u062A\u0627\u0628");
    EXPECT_EQ(accepted.proposed_value, form);
    EXPECT_EQ(accepted.lang, "ar");
    EXPECT_EQ(accepted.source_version, "review");
    EXPECT_EQ(store->reports[1].kind, ReportKind::ReadingMissing);
    EXPECT_EQ(store->reports[1].target_id, "corrected");
    EXPECT_EQ(store->reports[2].kind, ReportKind::ReadingMissing);
    EXPECT_EQ(store->reports[2].target_id, "note");
    EXPECT_EQ(store->reports[2].proposed_value, "\u0641\u064A \u0623\u0648\u0644 \u0627\u0644\u062C\u0645\u0644\u0629");
    // The source of 121 characters is too long to keep, so the report carries its digest, whereas
    // "review" above was stored unchanged.
    EXPECT_EQ(store->reports[2].source_version, tashkeel_source_version(std::string(121, 'p')));
}

// The first refusal ends the run with its reason; what was filed before it stays.
TEST_F(FeedbackCounts, ADecisionTheStoreRefusesEndsTheRun)
{
    FeedbackState nearly_full;
    nearly_full.path = store_file();
    nearly_full.enabled = true;
    // Fills all places but one: with a cap of 10, i would run from 0 to 8 and make nine counters.
    // Counters and reports share the cap, so one report still fits.
    for (std::size_t i = 0; i + 1 < kFeedbackEntryCap; ++i)
        nearly_full.counters.emplace("rule\tar.r" + std::to_string(i), Counts{1, 0});
    ASSERT_TRUE(save_feedback_state(nearly_full));
    const auto record = proof::tashkeel_feedback_sample("\u0643\u062A\u0627\u0628", "\u0643\u0650\u062A\u064E\u0627\u0628\u064C",
                                                        proof::TashkeelAction::Rejected, "review", std::nullopt);
    ASSERT_TRUE(record);
    on_a_new_thread([&] {
        // The first copy takes the last place and the second is refused, even though it is equal
        // to the first. The caller gets the reason alone, not how many were filed before it.
        const auto added = add_tashkeel_choices_to_feedback({*record, *record});
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error(), "invalid feedback: event cap reached");
    });
    auto store = load_feedback_state(store_file());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->reports.size(), 1U);
}

}
}
