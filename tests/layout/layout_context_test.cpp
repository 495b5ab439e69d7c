/*
 * Checks what makes cached layout out of date. The formatting fingerprint covers the document
 * records and view options that shape paragraphs, and a memo spares hashing styles and numbering
 * again while their records are the same. Proofing choices are left out of that fingerprint and
 * enter the layout cache key instead. Invalidating keeps the cached entries but marks their
 * proofing stale, while resetting drops them. The last test covers how the numeral mode is parsed
 * and resolved from a locale.
 */
#include "layout/layout_context.h"

#include "doc/construct.h"
#include "layout/layout_fingerprint.h"
#include "layout/layout_options.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace calvera::layout {
namespace {

TEST(FormattingFingerprint, ChangesWithWhatShapesParagraphs)
{
    const doc::Document base = doc::new_document();
    const LayoutOptions base_options;
    // This memo is filled from the base document here and then passed through all the cases below
    // without being reset, so each case also tests it against records it was not filled from.
    std::optional<FormattingMemo> memo;
    const std::uint64_t reference = formatting_fingerprint(base, base_options, memo);

    struct Case {
        const char* name;
        std::function<void(doc::Document&, LayoutOptions&)> change;
        bool changes;
    };
    // The cases with false matter as much as the others: a fingerprint that moved for them would
    // throw away paragraph layouts that are still right. The case with equal styles in a new
    // record shows that content decides, not the identity of the record.
    const Case cases[] = {
        {"a style", [](doc::Document& d, LayoutOptions&) { d.styles.make_mut().defaultChr.bold = true; }, true},
        {"numbering",
         [](doc::Document& d, LayoutOptions&) { d.numbering.make_mut().abstracts.push_back(doc::AbstractNum{}); },
         true},
        {"default tab", [](doc::Document& d, LayoutOptions&) { d.settings.make_mut().defaultTab = 40; }, true},
        {"footnote format",
         [](doc::Document& d, LayoutOptions&) { d.settings.make_mut().footnoteFormat = doc::NumFormat::UpperRoman; },
         true},
        {"hyphenation", [](doc::Document& d, LayoutOptions&) { d.settings.make_mut().autoHyphenation = true; }, true},
        {"hyphen limit",
         [](doc::Document& d, LayoutOptions&) { d.settings.make_mut().consecutiveHyphenLimit = 2; }, true},
        {"marks", [](doc::Document&, LayoutOptions& o) { o.show_marks = 1; }, true},
        {"final view", [](doc::Document&, LayoutOptions& o) { o.final_view = 0; }, true},
        {"final body", [](doc::Document&, LayoutOptions& o) { o.final_body = 1; }, true},
        {"numerals", [](doc::Document&, LayoutOptions& o) { o.numeral_mode = NumeralMode::Hindi; }, true},
        {"field codes", [](doc::Document&, LayoutOptions& o) { o.field_codes = 1; }, true},
        {"plain view", [](doc::Document&, LayoutOptions& o) { o.view_mode = ViewMode::PlainView; }, true},
        {"outline", [](doc::Document&, LayoutOptions& o) { o.view_mode = ViewMode::Outline; }, true},
        {"proofing shown", [](doc::Document&, LayoutOptions& o) { o.show_proofing = 1; }, false},
        {"proof kinds", [](doc::Document&, LayoutOptions& o) { o.proof_kinds[2] = 0; }, false},
        {"plain margin outside plain view", [](doc::Document&, LayoutOptions& o) { o.plain_margin = 30; }, false},
        {"an untouched copy", [](doc::Document&, LayoutOptions&) {}, false},
        {"equal styles in a new record",
         [](doc::Document& d, LayoutOptions&) { d.styles = base::Cow<doc::StyleSheet>(doc::StyleSheet(*d.styles)); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy shares its records with the base until make_mut separates the one being
        // changed, so the base and its reference fingerprint hold for the next case.
        doc::Document document = base;
        LayoutOptions options = base_options;
        c.change(document, options);
        // An empty memo forces the hash to be worked out from scratch, which gives the answer that
        // the shared memo has to match.
        std::optional<FormattingMemo> own;
        EXPECT_EQ(formatting_fingerprint(document, options, own) != reference, c.changes);
        // With the memo of the base document: the same answer.
        EXPECT_EQ(formatting_fingerprint(document, options, memo) != reference, c.changes);
    }
}

TEST(FormattingFingerprint, MemoFollowsTheIdentityOfTheRecords)
{
    doc::Document document = doc::new_document();
    std::optional<FormattingMemo> memo;
    // The first call fills the empty memo with the hash and a share of the records it was made
    // from. Without that share, make_mut could change the style sheet in place, its identity would
    // stay the same and the old hash would be returned.
    const std::uint64_t first = style_numbering_hash(document, memo);
    ASSERT_TRUE(memo);
    EXPECT_TRUE(memo->styles.shares_with(document.styles));
    // The memo holds the style sheet, so a change copies it and the identity moves on.
    document.styles.make_mut().defaultPara.spaceAfter = 6;
    EXPECT_FALSE(memo->styles.shares_with(document.styles));
    // The memo no longer shares the document's style sheet, so this call hashes again and puts the
    // new record in the memo.
    EXPECT_NE(style_numbering_hash(document, memo), first);
    EXPECT_TRUE(memo->styles.shares_with(document.styles));
}

TEST(LayoutCacheKey, CoversProofingOptionsAndGeneration)
{
    const std::array<std::uint8_t, 4> kinds = {1, 1, 1, 1};
    const auto key = layout_cache_key_hash(1, kinds, 7);
    EXPECT_EQ(layout_cache_key_hash(1, kinds, 7), key);
    EXPECT_NE(layout_cache_key_hash(0, kinds, 7), key);
    // Only the third proof kind differs. The same change leaves the formatting fingerprint alone,
    // so this key has to catch it.
    EXPECT_NE(layout_cache_key_hash(1, {1, 1, 0, 1}, 7), key);
    EXPECT_NE(layout_cache_key_hash(1, kinds, 8), key);
}

TEST(InvalidateLayoutCaches, MarksEveryStateStaleAndQueuesIt)
{
    LayoutContext context;
    // Distinct change stamps give three separate keys, and each gets both a proof state and a
    // paragraph layout.
    for (std::uint64_t stamp = 1; stamp <= 3; ++stamp) {
        ParagraphLayoutKey key;
        key.change_stamp = stamp;
        ProofState state{doc::share_block(doc::Block(doc::new_paragraph())), std::nullopt, 4, true, false};
        context.proof_caches.proof_states.emplace(key, std::move(state));
        context.paragraph_cache.emplace(key, std::make_shared<ParaLayout>());
    }
    // One entry is queued beforehand to show that invalidating does not add to what is there: the
    // queue ends with 3 entries, one for each state, and not 4.
    context.proof_caches.refresh_queue.push_back(ParagraphLayoutKey{});
    invalidate_layout_caches(context);
    EXPECT_EQ(context.proof_caches.queued, 3u);
    EXPECT_EQ(context.proof_caches.refresh_queue.size(), 3u);
    for (const auto& [key, state] : context.proof_caches.proof_states) {
        EXPECT_TRUE(state.stale);
        EXPECT_FALSE(state.marks_final);
    }
    // Invalidating leaves the paragraph layouts in place; only the proof states are marked.
    EXPECT_EQ(context.paragraph_cache.size(), 3u);

    // The hit count and the used keys are set so that the reset can be seen to leave them alone,
    // although it empties both caches.
    context.cache_hits = 5;
    context.used_keys.insert(ParagraphLayoutKey{});
    reset_layout_caches(context);
    EXPECT_TRUE(context.paragraph_cache.empty());
    EXPECT_TRUE(context.proof_caches.proof_states.empty());
    EXPECT_EQ(context.cache_hits, 5u);
    EXPECT_EQ(context.used_keys.size(), 1u);
}

TEST(NumeralMode, ParsesAndResolves)
{
    // Names match whatever their case, but they are not trimmed: a leading space makes the name
    // unknown, and unknown or empty names give no mode.
    EXPECT_EQ(parse_numeral_mode("Hindi"), NumeralMode::Hindi);
    EXPECT_EQ(parse_numeral_mode("HINDI"), NumeralMode::Hindi);
    EXPECT_EQ(parse_numeral_mode("stored"), NumeralMode::Stored);
    EXPECT_EQ(parse_numeral_mode(" hindi"), std::nullopt);
    EXPECT_EQ(parse_numeral_mode(""), std::nullopt);

    struct Case {
        std::optional<std::string_view> locale;
        NumeralMode mode;
    };
    // The language is the part before the first '_' or '-', compared whole and without regard to
    // case. So "ckb_IQ" gives Hindi and "kur" does not, while "_EG" has no language and falls back
    // to Arabic, as a missing locale does.
    const Case cases[] = {
        {"ar_EG.UTF-8", NumeralMode::Hindi}, {"fa-IR", NumeralMode::Hindi},     {"ckb_IQ", NumeralMode::Hindi},
        {"AR", NumeralMode::Hindi},          {"kur", NumeralMode::Arabic},      {"en_US.UTF-8", NumeralMode::Arabic},
        {std::nullopt, NumeralMode::Arabic}, {"_EG", NumeralMode::Arabic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.value_or("(none)"));
        EXPECT_EQ(resolve_numeral_mode(NumeralMode::System, c.locale), c.mode);
    }
    // The locale settles only the System mode. Context and Stored come back unchanged, even for a
    // locale that would turn System into Hindi.
    EXPECT_EQ(resolve_numeral_mode(NumeralMode::Context, "ar"), NumeralMode::Context);
    EXPECT_EQ(resolve_numeral_mode(NumeralMode::Stored, "ar"), NumeralMode::Stored);
}

}
}
