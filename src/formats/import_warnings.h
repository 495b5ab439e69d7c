#pragma once

// What a reader of the exchange formats cut from a document at one of its fixed limits. The
// message goes to the process log; while an ImportWarnings lives on the thread it is collected as
// well, for whoever opened the document to show beside it (the command line prints it, the
// session's open result lists it), so that a document that lost content is never taken for whole.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats {

inline constexpr std::string_view kImportLogTarget = "scribova_formats::read";

// The cuts the readers share, at the limits of the flow model's tables.
inline constexpr std::string_view kTableRowsDropped = "a table has more than 32767 rows; the rest are dropped";
inline constexpr std::string_view kRowCellsDropped = "a table row has more than 63 cells; the rest are dropped";

// A warning whose message names its format ("html: ..."); each message is kept once per open.
void import_warning(std::string_view message);

class ImportWarnings {
public:
    ImportWarnings();
    ~ImportWarnings();
    ImportWarnings(const ImportWarnings&) = delete;
    ImportWarnings& operator=(const ImportWarnings&) = delete;

    [[nodiscard]] std::vector<std::string> take() { return std::move(m_messages); }

private:
    friend void import_warning(std::string_view message);
    std::vector<std::string> m_messages;
    ImportWarnings* m_outer;
};

}
