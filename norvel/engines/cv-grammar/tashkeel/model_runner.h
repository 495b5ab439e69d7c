#pragma once

#include "engines/cv-grammar/tashkeel/model_files.h"
#include "engines/cv-grammar/tashkeel/runner_text.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The diacritization network run through the ONNX inference engine: the letter tokens of a passage go
// through the encoder and the classifier head once, as a batch of one, and each token gets the class
// of its highest score.
namespace calvera::cvgrammar::tashkeel {

// Sets up the inference engine's own registries on the calling thread, so that they are made before
// whatever the caller registers to run at exit (and so outlive it).
void prepare_inference_engine();

// One class per token. Plans are prepared for the token count and kept in the model while the next
// call has the same count.
[[nodiscard]] ModelResult<std::vector<std::uint8_t>> run_tashkeel_model(TashkeelModel& model, const std::vector<std::int64_t>& tokens);

// The edits that vowel the bare Arabic words of a passage; a passage with no Arabic letter never
// touches the model.
[[nodiscard]] ModelResult<std::vector<TashkeelEdit>> diacritize_text(TashkeelModel& model, std::string_view text);

}
