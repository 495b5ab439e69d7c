// Cutting text into sentences and grammar tokens, and the part-of-speech labels.
#include "engines/engine-orq/grammar/sentences.h"

#include "grammar_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::orq::grammar {
namespace {

// Checks how text is cut into sentences, then into grammar tokens, and how tokens with dictionary
// readings become cells that receive roles. Spans are half-open byte ranges into the original
// text, and the helpers here turn them back into strings for comparison. The last test covers the
// part-of-speech names and their labels.
std::vector<std::string> sentence_texts(std::string_view text, const std::vector<SentenceSpan>& spans)
{
    std::vector<std::string> out;
    for (const auto& s : spans)
        out.emplace_back(text.substr(s.start, s.end - s.start));
    return out;
}

// Returns the token texts and, on the way, checks that each token's offsets cut exactly its own
// text out of the input.
std::vector<std::string> token_texts(std::string_view text)
{
    std::vector<std::string> out;
    for (const auto& t : grammar_tokens(text)) {
        EXPECT_EQ(text.substr(t.start, t.end - t.start), t.text);
        out.push_back(t.text);
    }
    return out;
}

TEST(GrammarSentences, SplitAtTheirDelimitersAndKeepOnlySpansWithALetterOrDigit)
{
    struct Case {
        std::string text;
        std::vector<std::string> sentences;
    };
    // A delimiter stays at the end of the sentence it closes, and white space stays at the start
    // of the next one. A span without a letter or digit is dropped: in the case of !x the mark
    // closes a span of its own, which disappears, and only x is left.
    const Case cases[] = {
        // The second span starts with the space after the full stop and ends with the question mark.
        {"ذَهَبَ الْوَلَدُ. هَلْ جَاءَ؟", {"ذَهَبَ الْوَلَدُ.", " هَلْ جَاءَ؟"}},
        {"كَتَبَ الطَّالِبُ", {"كَتَبَ الطَّالِبُ"}},
        {"?!?", {}},
        {"", {}},
        {"  \n", {}},
        {"سطر أول\nسطر ثان؛ وبعده", {"سطر أول\n", "سطر ثان؛", " وبعده"}},
        {"3.5", {"3.", "5"}},  // a decimal point ends a sentence as well
        {"!x", {"x"}},
        {"١٢٣", {"١٢٣"}},  // Arabic-Indic digits count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sentence_texts(c.text, split_sentences(c.text)), c.sentences);
    }
}

TEST(GrammarTokens, SentenceMarksAreTokensAndWrappersAreDropped)
{
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    };
    // Brackets and guillemets around a word vanish, while sentence marks, the colon and the Arabic
    // comma become tokens of their own, one for each character.
    const Case cases[] = {
        {"(«كِتَابٌ»)؟!", {"كِتَابٌ", "؟", "!"}},
        {"كِتَابٌ,", {"كِتَابٌ,"}},  // the ASCII comma stays with its word
        {"كِتَابٌ.", {"كِتَابٌ", "."}},
        {"...", {".", ".", "."}},
        {"   ", {}},
        {"قَالَ: «نَعَمْ»، ثُمَّ ذَهَبَ", {"قَالَ", ":", "نَعَمْ", "،", "ثُمَّ", "ذَهَبَ"}},
        {"?كتاب", {"?", "كتاب"}},
        {"a\u00a0b\u3000c", {"a", "b", "c"}},  // no-break and ideographic spaces divide words
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(token_texts(c.text), c.tokens);
    }
}

TEST(GrammarTokens, InvalidWordSpansAddNothing)
{
    const std::string text = "كتاب";
    std::vector<GrammarToken> out;
    // The start lies after the end.
    split_word_punctuation(text, 4, 2, out);
    // The end lies one byte past the text.
    split_word_punctuation(text, 0, text.size() + 1, out);
    split_word_punctuation(text, 1, text.size(), out);  // inside the first letter
    EXPECT_TRUE(out.empty());
    // Each of these letters takes two bytes, so offset 2 is the start of the second letter and the
    // span is valid.
    split_word_punctuation(text, 2, text.size(), out);
    ASSERT_EQ(out.size(), 1u);
    // The four letters make 8 bytes, and the token keeps its offsets in the whole text, not in the
    // span.
    EXPECT_EQ(out[0], (GrammarToken{2, 8, "تاب"}));
}

TEST(GrammarLattice, SpacesGiveNoTokenAndUnknownWordsNoCell)
{
    const auto& engine = testing_support::grammar_engine();
    const TokenLattice empty = build_token_lattice(engine, "   ");
    EXPECT_TRUE(empty.tokens.empty());
    EXPECT_TRUE(empty.cells.empty());

    const TokenLattice lattice = build_token_lattice(engine, "كَتَبَ qqq الطَّالِبُ.");
    ASSERT_EQ(lattice.tokens.size(), 4u);
    // Maps each cell to its token. The tokens are the verb, qqq, the noun and the full stop; only
    // the first and third have cells, so cell 1 belongs to token 2. Indexes of cells and tokens
    // must not be mixed.
    EXPECT_EQ(lattice.cell_token, (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(lattice.cells[1].form, "الطَّالِبُ");

    const auto roles = analyze_sentence_roles(engine, "كَتَبَ الطَّالِبُ الدَّرْسَ");
    ASSERT_EQ(roles.size(), 3u);
    // The bare form loses its marks but keeps the article.
    EXPECT_EQ(roles[1].bare, "الطالب");
    // Makes sure that there is a verdict before the next line dereferences it.
    ASSERT_TRUE(roles[1].verdict.has_value());
    EXPECT_EQ(roles::unique_role(*roles[1].verdict), roles::Role::Fail);
}

TEST(PosClassLabels, NamesAndLabels)
{
    EXPECT_EQ(pos_class_label("Noun"), "اسم (noun)");
    EXPECT_EQ(pos_class_label("Proper"), "اسم علم (proper noun)");
    // Names are compared with their case, and an unknown one comes back unchanged.
    EXPECT_EQ(pos_class_label("noun"), "noun");  // not one of the eight names
    EXPECT_EQ(pos_class_debug(PosClassValue::Particle), "Particle");
    struct Case {
        const char* pos;
        std::optional<PosClassValue> klass;
    };
    // Here the lower-case codes are the known ones and the capitalised name is not, the reverse of
    // the labels above. Several codes share a class: relative becomes Pronoun and adverb becomes
    // Particle.
    const Case cases[] = {
        {"relative", PosClassValue::Pronoun},   {"adverb", PosClassValue::Particle}, {"proper-noun", PosClassValue::Proper},
        {"numeral", PosClassValue::Numeral},    {"verb", PosClassValue::Verb},       {"Noun", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(pos_class_of(std::string_view(c.pos)), c.klass);
    }
}

}
}
