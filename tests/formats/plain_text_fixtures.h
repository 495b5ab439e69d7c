#pragma once

// What the plain text tests share, for the files that hold them by subject.

#include "formats/plain_text.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "formats/flow/builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats {
namespace plain_text_fixtures {

doc::SharedBlock para(std::string_view text, std::optional<doc::NumRef> numbering = std::nullopt);
doc::SharedBlock table(std::vector<std::vector<doc::BlockList>> rows);

}
}
