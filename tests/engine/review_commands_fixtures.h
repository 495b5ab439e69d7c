#pragma once

// The Review tab's commands by id: comments and their threads, tracked changes accepted and
// rejected at the selection and for all, navigation, the reviewing pane, the markup options and
// the formatting changes recorded while tracking.
//
// What those tests share, for the files that hold them by subject.

#include "engine/cmd/review/review.h"

#include "command_cases.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/inline_object.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace review_commands_fixtures {

using testing::caret_at;
using testing::CommandCase;
inline const std::string kObj = "\xEF\xBF\xBC";
json::Value run(Session& session, std::string_view id, json::Value params = json::Value::object());
std::string failure(Session& session, std::string_view id, json::Value params);
std::string story_text(const Session& session, std::uint32_t part);

// Revisions 0 (insert by A), 1 (delete by A), 2 (format by A), 3 and 4 the two halves of "move1".
void add_revisions(doc::Document& d);

void mark_run(doc::Document& d, std::uint32_t block, std::uint64_t a, std::uint64_t b,
              std::function<void(doc::CharProps&)> edit);

void inserted(doc::Document& d, std::uint32_t block, std::uint64_t a, std::uint64_t b, std::uint32_t rev = 0);
void deleted(doc::Document& d, std::uint32_t block, std::uint64_t a, std::uint64_t b, std::uint32_t rev = 1);

// Bold now, plain before.
void made_bold(doc::Document& d, std::uint32_t block, std::uint64_t a, std::uint64_t b);

void mark_of(doc::Document& d, std::uint32_t block, std::function<void(doc::CharProps&)> edit);

inline const doc::CharProps& props_at(const Session& s, std::uint32_t block, std::uint64_t off)
{
    return doc::char_props_at(testing::body_paragraph(s, block), off);
}

// --- Recording ---------------------------------------------------------------------------------------
Session tracking_session(std::string_view text);

}
}
