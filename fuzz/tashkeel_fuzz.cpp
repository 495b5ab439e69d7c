#include "base/sha256.h"
#include "base/utf8.h"
#include "proof/arabic/context_requirements.h"
#include "proof/arabic/tashkeel_learning.h"
#include "proof/arabic/tashkeel_rows.h"
#include "proof/arabic/tashkeel_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

using namespace calvera;

namespace {

// Ranges in order and inside the text; on character boundaries when the text is UTF-8 (paragraph
// texts always are; in other bytes a boundary next to an invalid sequence is not a real one).
void check_ranges(std::string_view text, const std::vector<proof::TextRange>& ranges)
{
    const bool valid = base::utf8::is_valid(text);
    std::size_t last = 0;
    for (const proof::TextRange& range : ranges) {
        if (range.start < last || range.end < range.start || range.end > text.size())
            std::abort();
        if (valid && (!base::utf8::is_char_boundary(text, range.start) || !base::utf8::is_char_boundary(text, range.end)))
            std::abort();
        last = range.end;
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Any bytes as paragraph text.
    (void)proof::letter_skeleton(input);
    const auto words = proof::split_tashkeel_words(input);
    check_ranges(input, words);
    check_ranges(input, proof::tashkeel_word_spans(input));
    for (const bool keep : {false, true}) {
        const auto marks = proof::tashkeel_mark_removal_ranges(input, keep);
        check_ranges(input, marks);
        for (const proof::TextRange& mark : marks) {
            if ((mark.end - mark.start) % 2 != 0)
                std::abort();
        }
    }
    (void)proof::parse_tashkeel_options(input);

    // The first line as a word, the rest as a proposed form: a carried form keeps the word's letters.
    const std::size_t cut = input.find('\n');
    if (cut != std::string_view::npos) {
        const std::string_view word = input.substr(0, cut);
        const std::string_view proposed = input.substr(cut + 1);
        (void)proof::compare_letter_skeletons(word, proposed);
        if (const auto carried = proof::apply_form_marks(word, proposed)) {
            if (proof::letter_skeleton(*carried) != proof::letter_skeleton(word))
                std::abort();
        }
        (void)proof::final_marks_differ(word, proposed);
    }

    // Any bytes as a learning file: what loads writes out and reads back the same.
    if (auto entries = proof::load_tashkeel_learning(input)) {
        const std::string written = proof::tashkeel_learning_to_json(*entries);
        const auto again = proof::load_tashkeel_learning(written);
        if (!again || *again != *entries)
            std::abort();
        std::vector<proof::TashkeelWordEntry> entry_words;
        for (const proof::TextRange& range : words)
            entry_words.push_back({range.start, range.end, {std::string(input.substr(range.start, range.end - range.start))}});
        (void)proof::build_tashkeel_rows(input, entry_words, nullptr, true, *entries);
    }
    // Any bytes as a context table, pinned to their own digest so that the rows are read.
    (void)proof::parse_context_requirements_pinned(input, base::sha256_hex(std::span(data, size)));
    return 0;
}
