/*
 * Pins the exact results of the functions that read plural rules, filter noun entries and search
 * rows. Most tests build their rows in memory through `row`; `fill_typed_data` adds a tiny data
 * set with types and a pattern, and one test reads the shared seed data. The searches that resume
 * take a cursor owned by the caller, so the same cursor has to be passed again until the result is
 * empty. Much of the checking concerns absent, empty or wrongly typed members, which often read as
 * empty text.
 */
#include "engines/dalilex-core/noun_methods/entry_filters.h"
#include "engines/dalilex-core/noun_methods/row_queries.h"
#include "engines/dalilex-core/nouns/declension.h"
#include "engines/dalilex-core/nouns/plural_rules.h"

#include "seed_data.h"

#include <gtest/gtest.h>

namespace {

using namespace calvera;
using namespace calvera::dalilex;
using namespace calvera::dalilex::nouns;

// Keys come in as views and are copied into owned strings before they are stored. An empty list
// gives a row without members, which the tests use for the absent-member cases.
Row row(std::initializer_list<std::pair<std::string_view, json::Value>> members)
{
    Row r;
    for (const auto& [key, value] : members)
        r.set(std::string(key), value);
    return r;
}

TEST(PluralRules, AppliesToAndFixedSingular)
{
    // Comparing the two lists with each other shows that comma and pipe are interchangeable
    // separators.
    EXPECT_EQ(applies_to_list(row({{"applies_to", json::Value("FAL,FIAL")}})),
              applies_to_list(row({{"applies_to", json::Value("FAL|FIAL")}})));
    // An empty item between separators is kept, so "a,,b" has three items and later items do not
    // shift.
    EXPECT_EQ(applies_to_list(row({{"applies_to", json::Value("a,,b")}})), (std::vector<std::string>{"a", "", "b"}));
    // A missing member still yields one item, the empty text. Callers cannot detect "no
    // applies_to" by testing the list for emptiness.
    EXPECT_EQ(applies_to_list(row({})), std::vector<std::string>{""});

    struct Case {
        const char* applies_to;
        const char* singular;
        const char* fixed;
    };
    // A fixed singular needs an item equal to "lexical" anywhere in the list and a template that
    // turns into Arabic letters only. The result drops the vowel marks but keeps the hamza seat,
    // as in إنسان.
    const Case cases[] = {
        {"lexical", "مَرْأَة", "مرأة"},
        {"FAL|lexical", "إِنْسَان", "إنسان"},
        {"lexical", "1Q2X3", ""},     // root slots: not one fixed word
        {"FAL", "مَرْأَة", ""},       // not a rule of lexical entries
        {" lexical", "مَرْأَة", ""},  // the item is taken as written
        {"lexical", "مَرْأَةZ", ""},  // a code letter the notation does not map is no Arabic letter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.singular);
        // Rejection is reported as empty text, so the refused cases compare with "".
        EXPECT_EQ(lexical_fixed_singular(row({{"applies_to", json::Value(c.applies_to)},
                                              {"singular_template", json::Value(c.singular)}})),
                  c.fixed);
    }
}

TEST(PluralRules, BracketConditions)
{
    // A "!" directly after the opening bracket sets the negation flag and is not part of the key;
    // the operator is stored as the character that was written.
    EXPECT_EQ(parse_bracket_conditions("[a=1][!b~2]"),
              (std::vector<BracketCondition>{{"a", '=', "1", false}, {"b", '~', "2", true}}));
    // Text outside brackets and stray closing brackets are skipped. An empty value is still a
    // condition, so "[a=]" yields one with value "".
    EXPECT_EQ(parse_bracket_conditions("lead [a=] trail ]x[ending_class=منقوص]]"),
              (std::vector<BracketCondition>{{"a", '=', "", false}, {"ending_class", '=', "منقوص", false}}));
    EXPECT_EQ(parse_bracket_conditions("[جذر=فعل]"), (std::vector<BracketCondition>{{"جذر", '=', "فعل", false}}));
    // Each of these lacks something a condition needs: an empty key, a space or "!" inside the
    // key, no operator, no closing bracket, or no bracket at all. The result is an empty list, not
    // a half-filled condition.
    for (std::string_view none : {"[=x]", "[a b=c]", "[abc]", "[a=1", "[a!b=1]", "", "no brackets"}) {
        SCOPED_TRACE(none);
        EXPECT_TRUE(parse_bracket_conditions(none).empty());
    }
}

TEST(PluralRules, LexiconCandidateRecord)
{
    // Comparing the whole compact text pins each member's name, value and JSON type, so adding a
    // member to the record breaks this check too.
    EXPECT_EQ(json::Value(lexicon_plural_candidate("كُتُب")).to_compact(),
              "{\"candidate\":true,\"condition\":\"\",\"evidence\":\"lexicon-draft\",\"form\":\"كُتُب\","
              "\"productivity\":\"lexicon-draft\",\"rule_id\":\"lexicon-draft\",\"source\":\"rule-draft\"}");
}

// A small data set: one type row with a label, a pattern typed as nisba.
void fill_typed_data(NounDataSet& data)
{
    // The second row's type_id is the number 7, while the index below files it under "N7". Lookup
    // goes by the index key, and the id read from the row is a separate matter.
    data.types = {row({{"type_id", json::Value("NIS")}, {"value_ar", json::Value("منسوب")},
                       {"decidable_from", json::Value("pattern")}, {"source", json::Value("core")}}),
                  row({{"type_id", json::Value(7)}, {"value_ar", json::Value("اسم")}})};
    // Index values are positions in the vector filled just before, so reordering the rows means
    // renumbering here.
    data.type_index = {{"NIS", 0}, {"N7", 1}};
    data.patterns = {row({{"pattern_id", json::Value("NIS_A")}, {"type_ids", json::Value("NIS")}})};
    data.pattern_index = {{"NIS_A", 0}};
}

TEST(EntryFilters, ArticleBaseNounAndNisba)
{
    struct Case {
        const char* bare;
        const char* vocalized;
        const char* root;
        bool article;
    };
    const Case cases[] = {
        {"الكتب", "", "كتب", true},
        {"الب", "", "", false},        // alef + lam + one letter: too short
        {"الحم", "", "لحم", false},     // the lam is the root's
        {"", "الْبَيْت", "بيت", true},  // the bare lemma comes from the vocalised one
        {"كتاب", "", "كتب", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bare);
        // Unused members are set to "" instead of being left out, so the fourth case shows that an
        // empty lemma_bare falls through to lemma_vocalized.
        const Row entry = row({{"lemma_bare", json::Value(c.bare)}, {"lemma_vocalized", json::Value(c.vocalized)},
                               {"root", json::Value(c.root)}});
        EXPECT_EQ(lemma_has_article(entry), c.article);
    }

    NounDataSet data;
    fill_typed_data(data);
    const Row plain = row({{"lemma_bare", json::Value("بيت")}, {"root", json::Value("بيت")}});
    // This entry has no type_ids of its own; the nisba type is reached through pattern_index and
    // the pattern row's type_ids.
    const Row by_pattern = row({{"lemma_bare", json::Value("مصري")}, {"pattern_id", json::Value("NIS_A")}});
    // The type is given as an Arabic label, not an id, and no type row in this data set carries
    // that label.
    const Row participle = row({{"lemma_bare", json::Value("كاتب")}, {"type_ids", json::Value("اسم فاعل")}});
    EXPECT_TRUE(is_base_noun_entry(data, plain));
    EXPECT_FALSE(is_base_noun_entry(data, by_pattern));  // its pattern's type is the nisba
    EXPECT_FALSE(is_base_noun_entry(data, participle));
    // This filter is the looser of the two: the participle was refused as a base noun but passes
    // here, since only nisba types count against it.
    EXPECT_TRUE(is_non_nisba_entry({}, data, participle));
    EXPECT_FALSE(is_non_nisba_entry({}, data, by_pattern));
    // `plain` has no type and no pattern, so only its presence in the first argument can make this
    // false.
    EXPECT_FALSE(is_non_nisba_entry({plain}, data, plain));  // excluded outright
}

TEST(EntryFilters, TypeSummaryAndLetterPositions)
{
    NounDataSet data;
    fill_typed_data(data);
    ASSERT_TRUE(noun_type_summary(data, "NIS"));
    // The summary carries three members; the Arabic label value_ar is left out.
    EXPECT_EQ(json::Value(*noun_type_summary(data, "NIS")).to_compact(),
              "{\"decidable_from\":\"pattern\",\"source\":\"core\",\"type_id\":\"NIS\"}");
    // The numeric id 7 and the two absent members all come out as "", so the summary keeps its
    // shape. An unknown key is different: it gives no summary at all.
    EXPECT_EQ(json::Value(*noun_type_summary(data, "N7")).to_compact(), "{\"decidable_from\":\"\",\"source\":\"\",\"type_id\":\"\"}");
    EXPECT_FALSE(noun_type_summary(data, "missing"));

    EXPECT_FALSE(letters_at_positions_match(4, {}, "كتاب"));  // as long as the minimum: too short
    EXPECT_TRUE(letters_at_positions_match(3, {}, "كتاب"));
    // Positions count from zero over the folded letters: أمير becomes ء م ي ر, so 0 is ء and 2 is
    // ي.
    EXPECT_TRUE(letters_at_positions_match(2, {{0, U'ء'}, {2, U'ي'}}, "أمير"));  // hamza seats fold to ء
    EXPECT_FALSE(letters_at_positions_match(2, {{2, U'م'}}, "أمير"));
    // A position past the last letter is a mismatch, not an out-of-range read.
    EXPECT_FALSE(letters_at_positions_match(2, {{9, U'ر'}}, "أمير"));
}

TEST(EntryFilters, SeedEntriesAgreeWithTypedMarks)
{
    const auto& data = testing_support::seed();
    const Row* book = testing_support::seed_entry("كِتَاب");
    ASSERT_NE(book, nullptr);
    // Marks the user left out are accepted and marks that were typed must agree: the kasra fits
    // كِتَاب, the damma contradicts it.
    EXPECT_TRUE(entry_form_agrees("كتاب", data, *book));
    EXPECT_TRUE(entry_form_agrees("كِتاب", data, *book));
    EXPECT_FALSE(entry_form_agrees("كُتاب", data, *book));
    EXPECT_TRUE(is_base_noun_entry(data, *book));
}

TEST(RowQueries, Collectors)
{
    // The first two rows differ only in present_id, text "2" against number 2, and give one key,
    // {1, 2, 3, 0}; the last part is 0 because its member is absent. The other two fail on source,
    // which is compared exactly, including case and trailing space.
    const std::vector<Row> derived = {
        row({{"source", json::Value("rule-draft")}, {"type_id", json::Value(1)}, {"present_id", json::Value("2")},
             {"tense_id", json::Value(3)}}),
        row({{"source", json::Value("rule-draft")}, {"type_id", json::Value(1)}, {"present_id", json::Value(2)},
             {"tense_id", json::Value(3)}}),
        row({{"source", json::Value("Rule-draft")}, {"type_id", json::Value(9)}}),
        row({{"source", json::Value("rule-draft ")}, {"type_id", json::Value(9)}}),
    };
    EXPECT_EQ(rule_draft_derived_keys(derived), (std::set<std::array<std::int64_t, 4>>{{1, 2, 3, 0}}));
    // Digits 1, 2 and 3 become slots 0, 1 and 2; whatever stands between them is ignored.
    EXPECT_EQ(template_root_slots("1Q2Xت3ة"), (std::set<unsigned>{0, 1, 2}));
    EXPECT_TRUE(template_root_slots("0679").empty());

    const std::vector<Row> lexicon = {row({{"root", json::Value("كتب")}, {"pattern_id", json::Value("FIAL")}}),
                                      row({{"root", json::Value("")}}), row({{"root", json::Value(5)}}), row({})};
    EXPECT_EQ(root_texts(lexicon), std::set<std::string>{"كتب"});
    // Unlike root_texts, this does not skip rows without a usable root. The empty, numeric and
    // absent roots all become {"", ""}, which the set holds once.
    EXPECT_EQ(root_pattern_pairs(lexicon),
              (std::set<std::pair<std::string, std::string>>{{"", ""}, {"كتب", "FIAL"}}));
    // A row without a form still contributes "", so results stay aligned with the input rows.
    EXPECT_EQ(forms_of_rows({row({{"form", json::Value("كُتُب")}}), row({})}), (std::vector<std::string>{"كُتُب", ""}));
    EXPECT_EQ(folded_letter_lists({"أمر", "سؤال"}), (std::vector<std::u32string>{U"ءمر", U"سءال"}));
    // Booleans are written out as text, but the number 3 gives "" just like the absent "d". The
    // output has one item per requested key, in the order asked.
    EXPECT_EQ(member_texts(row({{"a", json::Value(false)}, {"b", json::Value(3)}, {"c", json::Value(true)}}),
                           {"a", "b", "c", "d"}),
              (std::vector<std::string>{"false", "", "true", ""}));
}

TEST(RowQueries, CursorsResumeAfterTheirMatch)
{
    const std::vector<Row> rows = {row({{"lemma_vocalized", json::Value("a")}}), row({{"lemma_vocalized", json::Value("b")}}),
                                   row({{"lemma_vocalized", json::Value("a")}})};
    // Rows are visited in the order of this list, not in row order, hence row 2 before row 0.
    const std::vector<std::size_t> positions = {2, 1, 0, 2};
    const RowTest is_a = [](const Row& r) { return json_field_str(r, "lemma_vocalized") == "a"; };
    RowCursor cursor;
    std::vector<const Row*> found;
    while (const Row* r = find_indexed_row(cursor, &positions, rows, is_a))
        found.push_back(r);
    EXPECT_EQ(found, (std::vector<const Row*>{&rows[2], &rows[0], &rows[2]}));  // a position listed twice, twice
    EXPECT_EQ(find_indexed_row(cursor, &positions, rows, is_a), nullptr);      // stays exhausted
    RowCursor none;
    // A null position list means there is nothing to visit and gives no match.
    EXPECT_EQ(find_indexed_row(none, nullptr, rows, is_a), nullptr);

    // Template fill: an entry with analyses of its own tries only arabize patterns.
    const std::vector<Row> patterns = {
        row({{"template", json::Value("1A2Q3")}, {"source", json::Value("core")}}),
        row({{"template", json::Value(4)}, {"source", json::Value("core")}}),
        row({{"template", json::Value("1A2X3")}, {"source", json::Value("core")}}),
        row({{"template", json::Value("1E2X3")}, {"source", json::Value("arabize")}}),
        row({{"template", json::Value("1A2X3")}, {"source", json::Value("arabize")}}),
    };
    // Each call starts a fresh cursor and drains it, so the lists compared below are complete.
    const auto fills = [&](const Row& entry) {
        std::vector<std::string> forms;
        RowCursor at;
        while (auto form = first_template_match(at, patterns, entry, "علم", "عِلم"))
            forms.push_back(*form);
        return forms;
    };
    // Rows 0, 2 and 4 fill to forms that keep the typed kasra. Row 1 has a numeric template and
    // row 3 fills to a form that does not agree, so both are passed over.
    EXPECT_EQ(fills(row({})), (std::vector<std::string>{"عِلَم", "عِلْم", "عِلْم"}));
    EXPECT_EQ(fills(row({{"analyses", json::Value("")}})), fills(row({})));
    // Only rows 3 and 4 are arabize, and of these only row 4 agrees, which leaves a single form.
    // The empty text above counts as having no analyses.
    EXPECT_EQ(fills(row({{"analyses", json::Value("[[\"علم\",\"FIL\"]]")}})), std::vector<std::string>{"عِلْم"});

    // Clusters: same letters, shadda alike, vowels equal where both have them.
    const auto clusters = [](std::string_view t) { return text::letter_clusters(t); };
    EXPECT_TRUE(cluster_sequences_compatible(clusters("عِلْم"), clusters("علم")));
    EXPECT_TRUE(cluster_sequences_compatible(clusters("عِلْم"), clusters("عِلم")));
    EXPECT_FALSE(cluster_sequences_compatible(clusters("عِلْم"), clusters("عَلْم")));
    // The vowels do not clash here; the shadda present on one side only is enough to refuse.
    EXPECT_FALSE(cluster_sequences_compatible(clusters("عَلَّم"), clusters("عَلَم")));
    EXPECT_TRUE(cluster_sequences_compatible(clusters("عَلَّمَ"), clusters("علّم")));
    EXPECT_TRUE(cluster_sequences_compatible({}, {}));
    const std::vector<Row> words = {row({{"w", json::Value("عَلَم")}}), row({{"w", json::Value("عِلْم")}})};
    RowCursor match;
    const auto hit = first_cluster_match(match, {0, 1}, words, [](const Row& r) { return std::string(json_field_str(r, "w")); },
                                         clusters("عِلم"));
    ASSERT_TRUE(hit);
    // The hit points into `words`, so that vector must outlive it. Row 0 is refused because its
    // fatha clashes with the typed kasra.
    EXPECT_EQ(hit->row, &words[1]);
    // The clusters returned are those of the stored word, sukun included, not those of the query.
    EXPECT_EQ(hit->clusters, clusters("عِلْم"));
}

}
