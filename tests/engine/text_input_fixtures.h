#pragma once

// What the text input tests share, for the files that hold them by subject.

#include "engine/cmd/text/text_input.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/control.h"
#include "doc/edit/edit.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace text_input_fixtures {

std::string body_text(const Session& session);

inline const doc::Paragraph& paragraph(const Session& session, std::uint32_t block)
{
    return *doc::paragraph_at(session.document, doc::StoryRef::body(), {block});
}

}
}
