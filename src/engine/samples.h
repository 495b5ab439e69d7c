#pragma once

// The built-in documents a new user can start from: a handbook that shows most of the editor's
// formatting, and skeletons of a letter, a report and a résumé with placeholder texts. Each is
// built in memory on every call; nothing is read from disk and nothing fails.

#include "doc/document.h"

#include <string_view>

namespace calvera::engine {

// Where the handbook's community-board link points.
inline constexpr std::string_view kMakerHomePage = "https://calvera.example";
// The letter's date line, in the date-picture language of the DATE field.
inline constexpr std::string_view kLetterDatePicture = "MMMM d, yyyy";

[[nodiscard]] doc::Document sample_handbook_document();
// Dated today (UTC); every other text of the samples is fixed.
[[nodiscard]] doc::Document sample_letter_document();
[[nodiscard]] doc::Document sample_report_document();
[[nodiscard]] doc::Document sample_resume_document();

// The four by the template names that file.new takes ("sample" is the handbook).
struct BuiltInDocument {
    std::string_view name;
    doc::Document (*build)();
};
inline constexpr BuiltInDocument kBuiltInDocuments[] = {
    {"sample", sample_handbook_document},
    {"letter", sample_letter_document},
    {"resume", sample_resume_document},
    {"report", sample_report_document},
};

}
