/*
 * Runs the encoder and classifier networks through OpenCV's DNN engine behind a small C interface
 * that the program loads at run time. Preparing parses both models and fixes their input shapes
 * for one token count; running feeds the token ids and a full mask to the encoder, passes its
 * hidden states to the decoder and copies the class scores out. The caller owns the prepared
 * plans, may run them repeatedly with that same count, and hands them back to be freed. OpenCV and
 * standard exceptions are turned into a status or null with an error text.
 */
#include "engines/cv-grammar/tashkeel/module/onnx_module.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/dnn.hpp>

// Both networks keep their inputs and intermediate results inside, so one set of plans must not be
// run by two threads at once.
struct calvera_onnx_plans {
    cv::dnn::Net encoder;
    cv::dnn::Net decoder;
    std::size_t tokens = 0;
};

namespace {

// Width of the encoder's output and the decoder's input. It fixes the decoder's shape in
// calvera_onnx_prepare and is checked again on each run, so a model of another width needs this
// changed.
constexpr int kHiddenWidth = 512;

// The graphs' inputs are taken by their place, whatever the exporter named them: the engine keeps
// the graph's connections by place and lets the names be replaced.
constexpr const char* kIds = "calvera.tokens";
constexpr const char* kMask = "calvera.mask";
constexpr const char* kHidden = "calvera.hidden";

// Cuts the text to fit and always ends it with a zero byte: a buffer of 1024 takes 1023 bytes of
// text. Without a buffer the message is dropped.
void put_error(const std::string& text, char* error, std::size_t size)
{
    if (!error || size == 0)
        return;
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(error, text.data(), n);
    error[n] = '\0';
}

// Prefers the bare message, as OpenCV's what() also carries the source position and error code.
std::string text_of(const cv::Exception& e) { return e.err.empty() ? std::string(e.what()) : e.err; }

cv::dnn::Net load_network(const std::uint8_t* bytes, std::size_t size)
{
    // Failures here are thrown, and calvera_onnx_prepare turns them into its error text.
    if (size == 0)
        CV_Error(cv::Error::StsBadArg, "the model file is empty");
    cv::dnn::Net net = cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(bytes), size);
    if (net.empty())
        CV_Error(cv::Error::StsError, "the model has no layers");
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    return net;
}

bool has_shape(const cv::Mat& m, std::initializer_list<int> shape)
{
    // Compared first, so that the loop does not index past the matrix's dimensions.
    if (m.dims != static_cast<int>(shape.size()))
        return false;
    int i = 0;
    for (const int d : shape)
        if (m.size[i++] != d)
            return false;
    return true;
}

}

extern "C" __attribute__((visibility("default"))) calvera_onnx_plans* calvera_onnx_prepare(const std::uint8_t* encoder, std::size_t encoder_size,
                                                                                          const std::uint8_t* decoder, std::size_t decoder_size,
                                                                                          std::size_t tokens, char* error, std::size_t error_size)
{
    // The engine writes its own diagnostics to standard error; the caller reports every failure.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    try {
        auto plans = new calvera_onnx_plans();
        // The inner try frees half-built plans and throws on; the outer one turns the exception
        // into text, since the caller expects null and a message across the C interface.
        try {
            const int count = static_cast<int>(tokens);
            plans->encoder = load_network(encoder, encoder_size);
            // The names go by the order of the graph's inputs: ids first, then mask. For 10 tokens
            // the shapes are 1x10 for the ids, 1x1x10x10 for the mask and 1x10x512 for the hidden
            // states.
            plans->encoder.setInputsNames({kIds, kMask});
            plans->encoder.setInputShape(kIds, cv::dnn::MatShape{1, count});
            plans->encoder.setInputShape(kMask, cv::dnn::MatShape{1, 1, count, count});
            plans->decoder = load_network(decoder, decoder_size);
            plans->decoder.setInputsNames({kHidden});
            plans->decoder.setInputShape(kHidden, cv::dnn::MatShape{1, count, kHiddenWidth});
            plans->tokens = tokens;
            return plans;
        } catch (...) {
            delete plans;
            throw;
        }
    } catch (const cv::Exception& e) {
        put_error(text_of(e), error, error_size);
    } catch (const std::exception& e) {
        put_error(e.what(), error, error_size);
    }
    return nullptr;
}

extern "C" __attribute__((visibility("default"))) int calvera_onnx_run(calvera_onnx_plans* plans, const std::int64_t* tokens, std::size_t count,
                                                                       float* scores, std::size_t classes, char* error, std::size_t error_size)
{
    try {
        // The count must be the one the plans were prepared for, and scores must have room for
        // count * classes floats.
        const int n = static_cast<int>(count);
        // The engine carries every tensor as 32-bit floats; token ids below 2^24 are exact in them,
        // and the mask's true is 1.
        const int id_shape[] = {1, n};
        cv::Mat ids(2, id_shape, CV_32F);
        for (int i = 0; i < n; ++i)
            ids.at<float>(0, i) = static_cast<float>(tokens[i]);
        const int mask_shape[] = {1, 1, n, n};
        // All ones: the batch holds a single passage without padding, so no position is masked
        // out.
        const cv::Mat mask(4, mask_shape, CV_32F, cv::Scalar(1.0));
        plans->encoder.setInput(ids, kIds);
        plans->encoder.setInput(mask, kMask);
        std::vector<cv::Mat> encoded;
        plans->encoder.forward(encoded);
        // An output of the wrong shape has a status of its own and leaves no error text. The
        // runner keeps the plans after it, but drops them after an engine failure.
        if (encoded.size() != 1 || !has_shape(encoded[0], {1, n, kHiddenWidth}))
            return kCalveraOnnxBadOutput;
        plans->decoder.setInput(encoded[0], kHidden);
        std::vector<cv::Mat> decoded;
        plans->decoder.forward(decoded);
        if (decoded.size() != 1 || !has_shape(decoded[0], {1, n, static_cast<int>(classes)}))
            return kCalveraOnnxBadOutput;
        // The copy below reads raw floats, so another element type would give meaningless scores.
        if (decoded[0].type() != CV_32F) {
            put_error("the classifier's output is not 32-bit floats", error, error_size);
            return kCalveraOnnxEngineFailed;
        }
        // memcpy needs the values without gaps, and a clone is continuous. The scores of token t
        // then start at t * classes.
        const cv::Mat out = decoded[0].isContinuous() ? decoded[0] : decoded[0].clone();
        std::memcpy(scores, out.ptr<float>(), count * classes * sizeof(float));
        return kCalveraOnnxDone;
    } catch (const cv::Exception& e) {
        put_error(text_of(e), error, error_size);
    } catch (const std::exception& e) {
        put_error(e.what(), error, error_size);
    }
    return kCalveraOnnxEngineFailed;
}

// Deleting here keeps allocation and release in the same module; null is allowed.
extern "C" __attribute__((visibility("default"))) void calvera_onnx_free(calvera_onnx_plans* plans) { delete plans; }

// Makes the engine's layer registry now, so that it is there before whatever the caller registers
// to run at exit.
extern "C" __attribute__((visibility("default"))) void calvera_onnx_warm_up()
{
    // Set here as well, because the warm-up may come before the first calvera_onnx_prepare.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    // Asking the factory for a layer is what creates the registry; the layer itself is dropped,
    // and an OpenCV error from making it is ignored.
    try {
        cv::dnn::LayerParams params;
        (void)cv::dnn::LayerFactory::createLayerInstance("Identity", params);
    } catch (const cv::Exception&) {
    }
}
