#include "doc/document.h"

namespace calvera::doc {

std::string story_debug_text(StoryRef story)
{
    return story.is_body() ? std::string("Body") : "Part(" + std::to_string(story.id) + ")";
}

}
