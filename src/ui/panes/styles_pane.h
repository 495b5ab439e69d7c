#pragma once

// The styles pane: its header, the style at the selection, and the document's paragraph and
// character styles by display name; a click on one applies it exactly as "para.style" does.
// Records "styles.entry:<style id>".

#include "doc/styles/style_sheet.h"
#include "ui/frame/app_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace calvera::ui {

struct StyleListEntry {
    std::string id;
    std::string name;  // translated when the style is built in
    doc::StyleKind kind = doc::StyleKind::Paragraph;

    friend bool operator==(const StyleListEntry&, const StyleListEntry&) = default;
};

// The sheet's styles that are neither hidden nor table styles, sorted by lower-cased display name
// byte by byte; the sort is stable, so equal names keep the sheet's order.
[[nodiscard]] std::vector<StyleListEntry> style_list_entries(const doc::StyleSheet& sheet);

void styles_pane(AppState& state);

}
