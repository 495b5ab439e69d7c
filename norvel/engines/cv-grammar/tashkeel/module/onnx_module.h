#pragma once

// The interface of the inference module: a small shared library of ours around OpenCV's DNN module,
// opened at run time, so that the programs link nothing of OpenCV (whose core brings in X11 and GL,
// and whose protobuf must not meet the one the translation vocabularies load at start-up).

#include <cstddef>
#include <cstdint>

extern "C" {

struct calvera_onnx_plans;

// Status of a call: 0 done, 1 the engine failed (its text in `error`), 2 an output of the wrong form.
inline constexpr int kCalveraOnnxDone = 0;
inline constexpr int kCalveraOnnxEngineFailed = 1;
inline constexpr int kCalveraOnnxBadOutput = 2;

// Loads both networks from their bytes and prepares them for `tokens` tokens; null on failure.
using calvera_onnx_prepare_fn = calvera_onnx_plans* (*)(const std::uint8_t* encoder, std::size_t encoder_size, const std::uint8_t* decoder,
                                                        std::size_t decoder_size, std::size_t tokens, char* error, std::size_t error_size);
// Runs both networks once over the tokens; `scores` receives tokens x classes floats.
using calvera_onnx_run_fn = int (*)(calvera_onnx_plans* plans, const std::int64_t* tokens, std::size_t count, float* scores,
                                    std::size_t classes, char* error, std::size_t error_size);
using calvera_onnx_free_fn = void (*)(calvera_onnx_plans* plans);
using calvera_onnx_warm_up_fn = void (*)();
}
