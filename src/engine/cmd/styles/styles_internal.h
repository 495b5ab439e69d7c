#pragma once

// What the style commands' units share: styles.cpp holds the style commands and their list, and
// styles_match.cpp updates a style to match the selection. Only units of this folder include it.

#include "engine/cmd/styles/styles.h"

#include "doc/styles/style_sheet.h"
#include "engine/command_error.h"
#include "engine/session.h"
#include "json/value.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace calvera::engine::styles_detail {

inline constexpr char kNormal[] = "Normal";

inline CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

inline doc::Style* style_mut(Session& session, std::string_view id)
{
    auto& styles = session.document.styles.make_mut().styles;
    const auto found = std::find_if(styles.begin(), styles.end(), [id](const doc::Style& s) { return s.id == id; });
    return found == styles.end() ? nullptr : &*found;
}

inline const doc::Style* by_exact_id(const Session& session, std::string_view id)
{
    return doc::style_by_exact_id(*session.document.styles, id);
}

[[nodiscard]] Result<json::Value> styles_update_to_match(Session& session, const json::Value& params);

}
