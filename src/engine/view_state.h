#pragma once

// How the session shows its document, which the layout and the interface read: zoom, mode, the
// View tab's toggles, the open panes, the drawing tools and the outline view. Written as JSON only.

#include "json/value.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace calvera::engine {

enum class ViewMode : std::uint8_t { Print, Web, Draft, Read, Outline, Plain };

struct InkPen {
    std::uint8_t color[3] = {0, 0, 0};
    float width = 1;
};

struct DrawTools {
    std::string mode = "select";  // "select", "lasso", "eraser", or a pen's name
    InkPen pen{{0, 0, 0}, 1.0f};
    InkPen pencil{{64, 64, 64}, 1.0f};
    InkPen highlighter{{255, 235, 59}, 6.0f};
    std::vector<InkPen> pens;
    bool inkToShape = false;
};

struct OutlineView {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> collapsed;
    std::uint8_t showLevel = 0;
    bool firstLineOnly = false;
    bool hideFormatting = false;
};

struct ViewState {
    float zoom = 1.0f;
    ViewMode mode = ViewMode::Print;
    bool readMode = false;
    bool focusMode = false;
    bool immersive = false;  // Immersive Reader
    bool marks = false;
    bool ruler = true;
    bool gridlines = false;
    bool tableGridlines = true;
    bool navPane = false;
    bool stylesPane = false;
    bool styleInspector = false;
    bool commentsPane = false;
    bool clipboardPane = false;
    bool smartArtPane = false;
    bool accessibilityPane = false;
    bool altTextPane = false;
    bool multiPage = false;
    bool singleColumn = false;
    std::string fit;
    float webWidth = 800.0f;
    bool darkMode = false;
    bool showMarkup = true;
    bool trackChangesPane = false;
    // Check spelling as you type: the view's layout marks misspelt words. The Options command
    // shows it as `checkSpelling`.
    bool proofing = true;
    std::string numeral = "arabic";
    bool hideInk = false;
    DrawTools draw;
    bool fieldCodes = false;
    bool hideWhiteSpace = false;
    OutlineView outline;
    bool designMode = false;
    bool fullScreen = false;
};

// The reading settings of Read Mode, kept beside the view and not written with it. A setting that
// is off follows the document.
struct ReadingSettings {
    bool column_on = false;
    float column_width = 0;  // points
    bool spacing_on = false;
    float spacing = 1;       // a multiple of the document's line spacing
    float text_size = 1;     // 1 = 100 %
};

[[nodiscard]] json::Value view_state_to_json(const ViewState& view);

}
