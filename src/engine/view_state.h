#pragma once

// How the session shows its document, which the layout and the interface read: zoom, mode, the
// View tab's toggles, the open panes, the drawing tools and the outline view. Written as JSON only.

#include "doc/document.h"
#include "json/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvera::engine {

enum class ViewMode : std::uint8_t { Print, Web, Draft, Read, Outline, Plain };

struct InkPen {
    std::uint8_t color[3] = {0, 0, 0};
    float width = 1;
};

// A pen of the gallery: its tool ("pen", "pencil" or "highlighter") with a colour and width.
struct GalleryPen {
    std::string kind = "pen";
    InkPen pen;
};

struct DrawTools {
    std::string mode = "select";  // "select", "lasso", "eraser", or a pen's name
    InkPen pen{{0, 0, 0}, 1.5f};
    InkPen pencil{{0x59, 0x59, 0x59}, 1.0f};
    InkPen highlighter{{255, 255, 0}, 12.0f};
    std::vector<GalleryPen> pens;  // at most 24
    bool inkToShape = false;
    bool replaying = false;  // Ink Replay runs; the interface animates it
    // The objects the lasso chose, valid while the session's revision is `lasso_revision`: any
    // other change of the document makes the positions stale.
    std::optional<std::vector<doc::Pos>> lasso;
    std::uint64_t lasso_page = 0;
    std::uint64_t lasso_revision = 0;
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
