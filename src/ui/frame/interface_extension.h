#pragma once

// What the program lends the interface beside the engine: services above the engine that the
// interface cannot name itself (the citation manager's bridge), each answering the interface
// commands of its own prefix and served once a frame on the interface thread.

#include "engine/session.h"
#include "json/value.h"

#include <tl/expected.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

class InterfaceExtension {
public:
    virtual ~InterfaceExtension() = default;

    // The repaint request the extension calls when work from another thread waits for a frame.
    virtual void attach(std::function<void()> wake) = 0;
    // None when the id is not one of the extension's commands.
    [[nodiscard]] virtual std::optional<tl::expected<json::Value, std::string>> command(
        engine::Session& session, std::string_view id, const json::Value& params) = 0;
    // Serves what waits, never waiting itself; the status text to show when it changed.
    [[nodiscard]] virtual std::optional<std::string> frame(engine::Session& session) = 0;
    // Whether the next frame should come soon even without input.
    [[nodiscard]] virtual bool busy() const = 0;
};

}
