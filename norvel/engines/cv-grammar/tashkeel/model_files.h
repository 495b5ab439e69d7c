#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

// The diacritization network's two ONNX files (an encoder of letter tokens and a classifier head):
// where the installed model lies, and reading each file against the SHA-256 digest the program
// pins, so that a missing, damaged or other model is never run.
namespace calvera::cvgrammar::tashkeel {

struct TashkeelModelError {
    enum class Kind : std::uint8_t { Busy, Disconnected, InputTooLong, ModelNotFound, ModelHashUnconfigured, ModelHashMismatch, Io, Runtime, InvalidOutput };
    Kind kind = Kind::ModelNotFound;
    std::string text;  // Io, Runtime
    bool operator==(const TashkeelModelError&) const = default;
};

// "ModelNotFound", "Io(\"No such file or directory\")" ...
[[nodiscard]] std::string tashkeel_model_error_text(const TashkeelModelError& error);

template <class T>
using ModelResult = tl::expected<T, TashkeelModelError>;

inline constexpr std::uint64_t kMaxModelFileBytes = 536870912;

// The digests of the supported model version. The program's own are set when it is built (the
// packager of the model sets the same); a build without them finds no model.
struct ModelPins {
    std::string encoder_sha256;
    std::string decoder_sha256;
    std::string publisher;  // who published the pinned model, for the label of its suggestions
};
[[nodiscard]] ModelPins built_in_model_pins();

// The networks prepared for one sequence length; kept by the runner (the inference engine's types
// stay out of this header).
struct TashkeelPlans;

struct TashkeelModel {
    std::vector<std::uint8_t> encoder;
    std::vector<std::uint8_t> decoder;
    // Empty after loading; the runner fills it and refills it when the token count changes. Shared
    // by copies of the model, which must then not run at the same time.
    std::shared_ptr<TashkeelPlans> plans;
    // How often plans were prepared: preparing is the costly step, and the chunking of callers is
    // judged by it.
    std::uint32_t plans_prepared = 0;
};

// RESOURCES/dictionaries/arabic-tashkeel/catt/<encoder digest>; none when the program's folder is unknown.
[[nodiscard]] ModelResult<std::string> catt_model_folder(const std::optional<std::string>& resource_dir, const ModelPins& pins);
// Where models installed as packs lie, each in the folder of its encoder digest: the user's data
// folder (XDG_DATA_HOME, else HOME/.local/share) with "calvera/dictionaries/arabic-tashkeel/catt";
// none when neither variable is set and not empty. Found afresh at every use.
[[nodiscard]] std::optional<std::string> catt_model_packs_folder();
[[nodiscard]] ModelResult<std::vector<std::uint8_t>> read_pinned_model_file(const std::string& path, std::string_view expected);
// The installation's model, else one installed as a pack (the pins hold both to the same files).
[[nodiscard]] ModelResult<TashkeelModel> load_tashkeel_model(const std::optional<std::string>& resource_dir, const ModelPins& pins);
// The installation's model with the program's own digests.
[[nodiscard]] ModelResult<TashkeelModel> load_tashkeel_model();

}
