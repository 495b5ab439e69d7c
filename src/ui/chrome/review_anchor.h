#pragma once

// Where a review pane's finding was found, kept while the user goes on editing: the found words,
// a little context on either side and the place. Before the pane acts on a finding it finds the
// words again in the document as it is now: in place when nothing around them changed, where they
// moved to when they moved, nowhere when they are gone.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

// Characters of context kept on each side of the words.
inline constexpr std::size_t kAnchorContextChars = 10;

struct ReviewAnchor {
    std::string text;    // the found words
    std::string before;  // up to ten characters right before them, from the same paragraph
    std::string after;
    std::size_t paragraph = 0;  // index in the pane's list of the document's paragraphs
    std::size_t start = 0;      // byte range of the words in that paragraph's text
    std::size_t end = 0;
    friend bool operator==(const ReviewAnchor&, const ReviewAnchor&) = default;
};

struct AnchorPlace {
    std::size_t paragraph = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const AnchorPlace&, const AnchorPlace&) = default;
};

struct AnchorContext {
    std::string before;
    std::string after;
    friend bool operator==(const AnchorContext&, const AnchorContext&) = default;
};

// The context around [start, end) of a paragraph's text; both empty for a reversed range, one past
// the text or one that splits a character.
[[nodiscard]] AnchorContext anchor_context(std::string_view paragraph, std::size_t start, std::size_t end);

// True when neither the character before `start` nor the one at `end` belongs to a word: letters,
// digits and the Arabic marks that sit on letters (tatweel, harakat, superscript alef, Quranic
// marks).
[[nodiscard]] bool is_word_bounded(std::string_view text, std::size_t start, std::size_t end);

// The current text of paragraph i, or none when it cannot be read.
using ParagraphText = std::function<std::optional<std::string>(std::size_t)>;

// Where the anchor's words are now among `paragraph_count` paragraphs, or none when they are gone.
[[nodiscard]] std::optional<AnchorPlace> relocate_anchor(const ReviewAnchor& anchor, std::size_t paragraph_count,
                                                         const ParagraphText& paragraph_text);

}
