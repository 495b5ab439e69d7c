#pragma once

// Putting recognised and translated text into the document: "edit.ocrText" inserts the text of a
// picture as paragraphs, each with the language and reading direction of its script, and
// "edit.translateText" puts a translation in place of the selection or after it. Both are hidden
// commands that the interface registers in a session's table the first time it inserts, and the
// picture decoder that text recognition reads pictures with.

#include "engine/command_spec.h"
#include "ocr/ocr_job.h"

#include <cstddef>

namespace calvera::engine {

inline constexpr std::size_t kMaxInsertedTextBytes = 1'000'000;
inline constexpr std::size_t kMaxOcrParagraphs = 2'048;

// {"text": string, "picture"?: bool} → {"paragraphs": n}.
[[nodiscard]] Result<json::Value> ocr_text_handler(Session& session, const json::Value& params);
// {"text": string, "insert"?: bool} → {"translated": true}.
[[nodiscard]] Result<json::Value> translate_text_command(Session& session, const json::Value& params);
[[nodiscard]] AvailabilityReason translate_text_available(const Session& session);

[[nodiscard]] const CommandSpec& ocr_text_spec();
[[nodiscard]] const CommandSpec& translate_text_spec();

// Adds the command to the session's table unless the table has it: a new table from a copy of
// the records plus this one, with a fresh index. Later calls find it and change nothing.
void ensure_session_command(Session& session, const CommandSpec& spec);

// The program's image codecs, as text recognition takes them.
[[nodiscard]] ocr::PictureDecoder ocr_picture_decoder();

}
