#pragma once

// LibreOffice as a peer reader of what the commands build: a scratch folder with a profile of its
// own, conversions under a time limit, and the readings of its flat ODT the peer tests share.

#include "engine/session.h"
#include "json/value.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine::testing {

[[nodiscard]] bool have_soffice();

// A folder under the temporary directory, with its own LibreOffice profile; removed when done.
class PeerFolder {
public:
    explicit PeerFolder(std::string_view name);
    ~PeerFolder();
    PeerFolder(const PeerFolder&) = delete;
    PeerFolder& operator=(const PeerFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_dir; }
    // Converts `file` in the folder with `filter` ("fodt", "txt:Text") and returns what LibreOffice
    // wrote, read whole; none when it wrote nothing or ran past its time.
    [[nodiscard]] std::optional<std::string> convert(const std::string& file, std::string_view filter,
                                                     std::string_view extension) const;

private:
    std::filesystem::path m_dir;
};

[[nodiscard]] std::size_t count_of(std::string_view text, std::string_view needle);

// An ODF length ("1.5in", "2.54cm", "12pt", "10mm") in points; none for anything else.
[[nodiscard]] std::optional<double> odf_points(std::string_view length);

// The value of `attribute` in the element that starts at `at`; none when the element has none.
[[nodiscard]] std::optional<std::string> attribute_of(std::string_view xml, std::size_t at, std::string_view attribute);

// The start of the element `<tag ...>` whose attribute `style:name` is `name`; npos when none.
[[nodiscard]] std::size_t named_element(std::string_view xml, std::string_view tag, std::string_view name);

// The element `<tag ...>` (its start tag up to the matching close, or the empty element) starting at `at`.
[[nodiscard]] std::string_view element_at(std::string_view xml, std::size_t at, std::string_view tag);

// The text of every `<text:p>` and `<text:h>` in order, markup dropped but tabs kept, with the style
// each names.
struct OdfParagraph {
    std::string text;
    std::string style;
};
[[nodiscard]] std::vector<OdfParagraph> odf_paragraphs(std::string_view xml);

// The peer documents are built by commands alone: each step must succeed.
void run(Session& session, std::string_view id, json::Value params = json::Value::object());

// The body block whose visible text contains `text`.
[[nodiscard]] std::uint32_t block_with(const Session& session, std::string_view text);

}
