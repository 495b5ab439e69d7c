#include "doc/document.h"

#include <type_traits>

namespace calvera::doc {

// The moves are noexcept because every member's are, so that vectors of documents keep moving them.
static_assert(std::is_nothrow_move_constructible_v<SectionProps> && std::is_nothrow_move_assignable_v<SectionProps>);
static_assert(std::is_nothrow_move_constructible_v<NoteSeparators> && std::is_nothrow_move_assignable_v<NoteSeparators>);
static_assert(std::is_nothrow_move_constructible_v<Cow<Settings>> && std::is_nothrow_move_assignable_v<Cow<Settings>>);

Document::Document() = default;
Document::Document(const Document& other) = default;
Document::Document(Document&& other) noexcept = default;
Document& Document::operator=(const Document& other) = default;
Document& Document::operator=(Document&& other) noexcept = default;
Document::~Document() = default;

bool operator==(const Document& a, const Document& b) = default;

std::string story_debug_text(StoryRef story)
{
    return story.is_body() ? std::string("Body") : "Part(" + std::to_string(story.id) + ")";
}

}

namespace calvera::base {

template class Cow<doc::PartMap>;
template class Cow<doc::StyleSheet>;
template class Cow<doc::Numbering>;
template class Cow<doc::CommentMap>;
template class Cow<std::vector<doc::Revision>>;
template class Cow<doc::Settings>;
template class Cow<doc::CoreProps>;
template class Cow<std::vector<doc::Source>>;
template class Cow<std::vector<doc::CustomProp>>;
template class Cow<doc::MediaMap>;

}
