#pragma once

// What a reader of the exchange formats dropped from a document: content cut at one of its fixed
// limits, or markup it does not read. The message goes to the process log through its facade, and
// a base::log::CollectedWarnings living on the thread collects it for whoever opened the document
// (the command line prints it, the session's open result lists it), so that a document that lost
// content is never taken for whole.

#include "base/log.h"

#include <string_view>

namespace calvera::formats {

inline constexpr std::string_view kImportLogTarget = "scribova_formats::read";

// The cuts the readers share, at the limits of the flow model's tables.
inline constexpr std::string_view kTableRowsDropped = "a table has more than 32767 rows; the rest are dropped";
inline constexpr std::string_view kRowCellsDropped = "a table row has more than 63 cells; the rest are dropped";

// A warning whose message names its format ("html: ..."); each message is kept once per open.
inline void import_warning(std::string_view message) { base::log::reader_warning_once(kImportLogTarget, message); }

}
