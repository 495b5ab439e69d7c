#include "doc/document.h"

#include <type_traits>

namespace calvera::doc {

// The moves are noexcept because every member's are, so that vectors of documents keep moving them.
static_assert(std::is_nothrow_move_constructible_v<SectionProps> && std::is_nothrow_move_assignable_v<SectionProps>);
static_assert(std::is_nothrow_move_constructible_v<NoteSeparators> && std::is_nothrow_move_assignable_v<NoteSeparators>);
static_assert(std::is_nothrow_move_constructible_v<Cow<Settings>> && std::is_nothrow_move_assignable_v<Cow<Settings>>);

// The copies, the comparison and the shared parts' instantiations take units of their own
// (document_copy.cpp, document_equality.cpp, document_cow.cpp, document_cow_settings.cpp): each
// is large.
Document::Document() = default;
Document::Document(Document&& other) noexcept = default;
Document& Document::operator=(Document&& other) noexcept = default;
Document::~Document() = default;

std::string story_debug_text(StoryRef story)
{
    return story.is_body() ? std::string("Body") : "Part(" + std::to_string(story.id) + ")";
}

}
