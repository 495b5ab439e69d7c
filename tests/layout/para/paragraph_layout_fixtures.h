#pragma once

// What the paragraph layout tests share, for the files that hold them by subject.

#include "layout/para/paragraph_layout.h"

#include "doc/construct.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace calvera::layout {
namespace paragraph_layout_fixtures {

inline constexpr std::string_view kLatin = "Liberation Serif";
inline constexpr std::string_view kArabic = "Noto Naskh Arabic";

#define REQUIRE_FACES()                                                                                   \
    do {                                                                                                  \
        if (!fonts::family_installed(kLatin) || !fonts::family_installed(kArabic))                        \
            GTEST_SKIP() << "the Liberation and Noto Naskh faces are not installed (scripts/setup installs them)"; \
    } while (0)

doc::CharProps text_props();

doc::Paragraph paragraph_of(std::string_view text, const std::function<void(doc::ParaProps&)>& edit = {});

// A paragraph whose n-th U+FFFC is the n-th object.
doc::Paragraph paragraph_with(std::string_view before, doc::InlineObject object, std::string_view after = "");

struct Env {
    doc::Document document = doc::new_document();
    ParaLayoutEnv env;

    explicit Env(float width);
    ~Env();
};

std::string line_text(const ParaLayout& para, const doc::Paragraph& paragraph, std::size_t line);

// The horizontal extent of a line's content: from its first to its last cluster that is not a
// trailing space, in visual coordinates when the line has boxes.
float content_width(const ParaLayout& para, const LayoutLine& line);

}
}
