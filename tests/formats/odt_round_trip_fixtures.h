#pragma once

// What the ODT round trip tests share, for the files that hold them by subject.

#include "doc/document.h"
#include "formats/flow/flow_model.h"
#include "formats/odt/odt_reader.h"
#include "formats/odt/odt_writer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace calvera::formats::odt {
namespace odt_round_trip_fixtures {

inline constexpr std::int64_t kClock = 1700000000;

// The flow form of the document less what the format as we write it drops or normalises.
flow::FlowDoc normalised(const doc::Document& document);

tl::expected<doc::Document, FormatError> save_and_read(const doc::Document& document);

std::vector<std::filesystem::path> docx_fixtures();

// The words of the body without list labels: a paragraph joined to the one before it by a deleted
// paragraph mark takes that paragraph's list membership, so labels may differ.
std::vector<std::string> words_of(const doc::Document& document);

}
}
