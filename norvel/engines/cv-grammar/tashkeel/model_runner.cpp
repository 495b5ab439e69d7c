#include "engines/cv-grammar/tashkeel/model_runner.h"

#include <mutex>
#include <string>
#include <utility>

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/dnn.hpp>

namespace calvera::cvgrammar::tashkeel {

struct TashkeelPlans {
    cv::dnn::Net encoder;
    cv::dnn::Net decoder;
    std::size_t planned_length = 0;
};

namespace {

constexpr int kHiddenWidth = 512;

tl::unexpected<TashkeelModelError> runtime(std::string text) { return tl::make_unexpected(TashkeelModelError{TashkeelModelError::Kind::Runtime, std::move(text)}); }
tl::unexpected<TashkeelModelError> invalid_output() { return tl::make_unexpected(TashkeelModelError{TashkeelModelError::Kind::InvalidOutput, {}}); }

// The engine writes its own diagnostics to standard error; the runner reports every failure itself.
void quiet_engine()
{
    static std::once_flag once;
    std::call_once(once, [] { cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT); });
}

}

void prepare_inference_engine()
{
    quiet_engine();
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            cv::dnn::LayerParams params;
            (void)cv::dnn::LayerFactory::createLayerInstance("Identity", params);
        } catch (const cv::Exception&) {
        }
    });
}

namespace {

cv::dnn::Net load_network(const std::vector<std::uint8_t>& bytes)
{
    // The importer reads the buffer it is given; an empty one is refused before it.
    if (bytes.empty())
        CV_Error(cv::Error::StsBadArg, "the model file is empty");
    cv::dnn::Net net = cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (net.empty())
        CV_Error(cv::Error::StsError, "the model has no layers");
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    return net;
}

// The graphs' inputs are taken by their place, whatever the exporter named them: the engine keeps
// the graph's connections by place and lets the names be replaced.
constexpr const char* kIds = "calvera.tokens";
constexpr const char* kMask = "calvera.mask";
constexpr const char* kHidden = "calvera.hidden";

ModelResult<std::shared_ptr<TashkeelPlans>> prepare(const TashkeelModel& model, std::size_t n)
{
    quiet_engine();
    try {
        auto plans = std::make_shared<TashkeelPlans>();
        const int count = static_cast<int>(n);
        plans->encoder = load_network(model.encoder);
        plans->encoder.setInputsNames({kIds, kMask});
        plans->encoder.setInputShape(kIds, cv::dnn::MatShape{1, count});
        plans->encoder.setInputShape(kMask, cv::dnn::MatShape{1, 1, count, count});
        plans->decoder = load_network(model.decoder);
        plans->decoder.setInputsNames({kHidden});
        plans->decoder.setInputShape(kHidden, cv::dnn::MatShape{1, count, kHiddenWidth});
        plans->planned_length = n;
        return plans;
    } catch (const cv::Exception& e) {
        return runtime(e.err.empty() ? e.what() : e.err);
    }
}

bool has_shape(const cv::Mat& m, std::initializer_list<int> shape)
{
    if (m.dims != static_cast<int>(shape.size()))
        return false;
    int i = 0;
    for (const int d : shape)
        if (m.size[i++] != d)
            return false;
    return true;
}

}

ModelResult<std::vector<std::uint8_t>> run_tashkeel_model(TashkeelModel& model, const std::vector<std::int64_t>& tokens)
{
    const std::size_t n = tokens.size();
    if (n == 0 || n > kMaxTokens)
        return tl::make_unexpected(TashkeelModelError{TashkeelModelError::Kind::InputTooLong, {}});
    if (!model.plans || model.plans->planned_length != n) {
        model.plans.reset();
        auto plans = prepare(model, n);
        if (!plans)
            return tl::make_unexpected(plans.error());
        model.plans = std::move(*plans);
        ++model.plans_prepared;
    }
    const int count = static_cast<int>(n);
    cv::Mat hidden;
    cv::Mat scores;
    try {
        // The engine carries every tensor as 32-bit floats; token ids below 2^24 are exact in them,
        // and the mask's true is 1.
        const int id_shape[] = {1, count};
        cv::Mat ids(2, id_shape, CV_32F);
        for (int i = 0; i < count; ++i)
            ids.at<float>(0, i) = static_cast<float>(tokens[static_cast<std::size_t>(i)]);
        const int mask_shape[] = {1, 1, count, count};
        const cv::Mat mask(4, mask_shape, CV_32F, cv::Scalar(1.0));
        TashkeelPlans& plans = *model.plans;
        plans.encoder.setInput(ids, kIds);
        plans.encoder.setInput(mask, kMask);
        std::vector<cv::Mat> encoded;
        plans.encoder.forward(encoded);
        if (encoded.size() != 1 || !has_shape(encoded[0], {1, count, kHiddenWidth}))
            return invalid_output();
        hidden = encoded[0];
        plans.decoder.setInput(hidden, kHidden);
        std::vector<cv::Mat> decoded;
        plans.decoder.forward(decoded);
        if (decoded.size() != 1 || !has_shape(decoded[0], {1, count, static_cast<int>(kDiacriticClasses)}))
            return invalid_output();
        if (decoded[0].type() != CV_32F)
            return runtime("the classifier's output is not 32-bit floats");
        scores = decoded[0].isContinuous() ? decoded[0] : decoded[0].clone();
    } catch (const cv::Exception& e) {
        // A failure while running leaves plans that may be half set up: prepare again next time.
        model.plans.reset();
        return runtime(e.err.empty() ? e.what() : e.err);
    }
    return classes_from_scores(std::span<const float>(scores.ptr<float>(), n * kDiacriticClasses), n);
}

ModelResult<std::vector<TashkeelEdit>> diacritize_text(TashkeelModel& model, std::string_view text)
{
    auto input = encode_tashkeel_input(text);
    if (!input)
        return tl::make_unexpected(input.error());
    if (input->tokens.empty())
        return std::vector<TashkeelEdit>{};
    auto classes = run_tashkeel_model(model, input->tokens);
    if (!classes)
        return tl::make_unexpected(classes.error());
    return apply_tashkeel_predictions(text, *input, *classes);
}

}
