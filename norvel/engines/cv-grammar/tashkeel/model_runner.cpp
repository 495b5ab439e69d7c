#include "engines/cv-grammar/tashkeel/model_runner.h"

#include "engines/cv-grammar/tashkeel/module/onnx_module.h"

#include "base/resource_dir.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <utility>

#include <dlfcn.h>

#ifndef CALVERA_ONNX_MODULE
#define CALVERA_ONNX_MODULE ""
#endif

namespace calvera::cvgrammar::tashkeel {

namespace {

constexpr const char* kModuleName = "libcalvera_onnx.so";

// The inference module, opened once and kept for the life of the process.
struct Module {
    calvera_onnx_prepare_fn prepare = nullptr;
    calvera_onnx_run_fn run = nullptr;
    calvera_onnx_free_fn release = nullptr;
    calvera_onnx_warm_up_fn warm_up = nullptr;
    std::string problem;
};

// The desktop program also holds the translation vocabularies' library, which carries a copy of
// protobuf's symbols of its own. Opened plainly, the network's protobuf binds its own calls to that
// copy and crashes on its first descriptor; bound deep, the module and what it brings resolve
// among themselves first.
void* open_module(const char* path)
{
    constexpr int kFlags = RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's dlopen refuses deep binding; the C library's own does it, and the
    // module's first dependency is the sanitizer's runtime, so its allocations stay the sanitizer's.
    using OpenFn = void* (*)(const char*, int);
    static const OpenFn libc_open = [] {
        void* found = ::dlvsym(RTLD_NEXT, "dlopen", "GLIBC_2.34");
        if (!found)
            found = ::dlvsym(RTLD_NEXT, "dlopen", "GLIBC_2.2.5");
        return reinterpret_cast<OpenFn>(found);
    }();
    if (libc_open)
        return libc_open(path, kFlags);
    return ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
#else
    return ::dlopen(path, kFlags);
#endif
}

const Module& inference_module()
{
    static const Module module = [] {
        Module m;
        // Installed beside the other resources; in a build, where the build made it.
        std::vector<std::string> candidates;
        if (const auto resources = base::current_resource_dir())
            candidates.push_back((std::filesystem::path(*resources) / "lib" / kModuleName).string());
        if (std::string_view(CALVERA_ONNX_MODULE).size() > 0)
            candidates.emplace_back(CALVERA_ONNX_MODULE);
        void* handle = nullptr;
        for (const std::string& path : candidates) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec))
                continue;
            handle = open_module(path.c_str());
            if (handle)
                break;
            const char* why = ::dlerror();
            m.problem = why ? why : "the inference module could not be opened";
        }
        if (!handle) {
            if (m.problem.empty())
                m.problem = std::string("the inference module ") + kModuleName + " is not installed";
            return m;
        }
        m.prepare = reinterpret_cast<calvera_onnx_prepare_fn>(::dlsym(handle, "calvera_onnx_prepare"));
        m.run = reinterpret_cast<calvera_onnx_run_fn>(::dlsym(handle, "calvera_onnx_run"));
        m.release = reinterpret_cast<calvera_onnx_free_fn>(::dlsym(handle, "calvera_onnx_free"));
        m.warm_up = reinterpret_cast<calvera_onnx_warm_up_fn>(::dlsym(handle, "calvera_onnx_warm_up"));
        if (!m.prepare || !m.run || !m.release || !m.warm_up) {
            m = Module{};
            m.problem = "the inference module lacks its functions";
        }
        return m;
    }();
    return module;
}

tl::unexpected<TashkeelModelError> runtime(std::string text) { return tl::make_unexpected(TashkeelModelError{TashkeelModelError::Kind::Runtime, std::move(text)}); }
tl::unexpected<TashkeelModelError> invalid_output() { return tl::make_unexpected(TashkeelModelError{TashkeelModelError::Kind::InvalidOutput, {}}); }

constexpr std::size_t kErrorRoom = 1024;

}

struct TashkeelPlans {
    calvera_onnx_plans* handle = nullptr;
    std::size_t planned_length = 0;
    ~TashkeelPlans()
    {
        if (handle)
            inference_module().release(handle);
    }
};

void prepare_inference_engine()
{
    const Module& module = inference_module();
    static std::once_flag once;
    if (module.warm_up)
        std::call_once(once, [&] { module.warm_up(); });
}

ModelResult<std::vector<std::uint8_t>> run_tashkeel_model(TashkeelModel& model, const std::vector<std::int64_t>& tokens)
{
    const std::size_t n = tokens.size();
    if (n == 0 || n > kMaxTokens)
        return tl::make_unexpected(TashkeelModelError{TashkeelModelError::Kind::InputTooLong, {}});
    const Module& module = inference_module();
    if (!module.prepare)
        return runtime(module.problem);
    char error[kErrorRoom] = {};
    if (!model.plans || model.plans->planned_length != n) {
        model.plans.reset();
        calvera_onnx_plans* handle =
            module.prepare(model.encoder.data(), model.encoder.size(), model.decoder.data(), model.decoder.size(), n, error, sizeof error);
        if (!handle)
            return runtime(error);
        auto plans = std::make_shared<TashkeelPlans>();
        plans->handle = handle;
        plans->planned_length = n;
        model.plans = std::move(plans);
        ++model.plans_prepared;
    }
    std::vector<float> scores(n * kDiacriticClasses);
    const int status = module.run(model.plans->handle, tokens.data(), n, scores.data(), kDiacriticClasses, error, sizeof error);
    if (status == kCalveraOnnxBadOutput)
        return invalid_output();
    if (status != kCalveraOnnxDone) {
        // A failure while running leaves plans that may be half set up: prepare again next time.
        model.plans.reset();
        return runtime(error);
    }
    return classes_from_scores(scores, n);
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
