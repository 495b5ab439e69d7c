/*
 * Brings together the includes and small lookups that the design tests use to compare colours and
 * styles.
 */
#pragma once

// What the design tests share, for the files that hold them by subject.

#include "engine/cmd/styles/design.h"

#include "command_cases.h"
#include "doc/document.h"
#include "doc/props/prop_values.h"
#include "doc/construct.h"
#include "doc/styles/builtin_styles.h"
#include "doc/styles/style_sheet.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::engine {
namespace design_fixtures {

using testing::CommandCase;
// The text must be a colour that can be parsed, since the result is dereferenced without a test.
doc::Rgb rgb(std::string_view hex);

// An unknown id is a reported failure, and the static empty style keeps the returned reference
// valid. Otherwise the reference points into the session's own style sheet.
inline const doc::Style& style(const Session& s, std::string_view id)
{
    static const doc::Style kNone;
    const auto* found = doc::style_by_exact_id(*s.document.styles, id);
    EXPECT_NE(found, nullptr) << id;
    return found ? *found : kNone;
}

}
}
