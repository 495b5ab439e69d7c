#pragma once

namespace calvera::base {

// Builds one visitor from several lambdas, for std::visit over the model's tagged unions:
//
//     std::visit(overloaded{[](const MRun& run) { ... }, [](const auto& structure) { ... }}, node.value);
template <typename... Fns>
struct overloaded : Fns... {
    using Fns::operator()...;
};

template <typename... Fns>
overloaded(Fns...) -> overloaded<Fns...>;

}
