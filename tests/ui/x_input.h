#pragma once

// Real input for the window tests: pointer and key events through the X server's test extension
// (the xdotool program), which reach the program the way a person's do, through the window
// system and the toolkit's event queue. And the screen as the X server holds it.

#include "test_process.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace calvera::ui::testing {

class XInput {
public:
    XInput(std::string display, std::string scratch) : m_display(std::move(display)), m_scratch(std::move(scratch))
    {
        m_program = find_program("xdotool");
    }

    [[nodiscard]] bool available() const { return m_program.has_value(); }

    // Runs xdotool with the arguments; its standard output, or none when it failed.
    std::optional<std::string> run(const std::vector<std::string>& args) const
    {
        if (!m_program)
            return std::nullopt;
        std::vector<std::string> argv{*m_program};
        argv.insert(argv.end(), args.begin(), args.end());
        const ProcessResult result =
            run_process(argv, with_env(current_environment(), "DISPLAY", m_display), m_scratch);
        if (result.status != 0)
            return std::nullopt;
        return result.out;
    }

    // The first window of the process that has a size, waiting for it to be mapped.
    std::optional<std::string> window_of(pid_t pid) const
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (auto found = run({"search", "--onlyvisible", "--pid", std::to_string(pid)})) {
                const std::size_t end = found->find('\n');
                if (end != std::string::npos && end > 0)
                    return found->substr(0, end);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::nullopt;
    }

    // Gives the window the keyboard, as a click on its frame would.
    bool focus(const std::string& window) const
    {
        return run({"windowfocus", "--sync", window}).has_value();
    }

    bool move(const std::string& window, float x, float y) const
    {
        return run({"mousemove", "--sync", "--window", window, std::to_string(static_cast<int>(x)),
                    std::to_string(static_cast<int>(y))})
            .has_value();
    }

    // A primary click at the point of the window (interface points, which are pixels here).
    bool click(const std::string& window, float x, float y) const
    {
        return move(window, x, y) && run({"click", "1"}).has_value();
    }

    bool type(const std::string& text) const { return run({"type", "--delay", "30", text}).has_value(); }

    // A chord such as "ctrl+o" or "F12".
    bool key(const std::string& chord) const { return run({"key", chord}).has_value(); }

private:
    std::string m_display;
    std::string m_scratch;
    std::optional<std::string> m_program;
};

// The X server's screen from its XWD file: the pixels as shown, red, green and blue.
struct ScreenPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;

    [[nodiscard]] std::array<int, 3> at(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

inline std::optional<ScreenPixels> read_screen(const std::string& folder)
{
    const std::string bytes = read_whole(folder + "/Xvfb_screen0");
    auto u32 = [&](std::size_t at) {
        return (std::uint32_t(static_cast<std::uint8_t>(bytes[at])) << 24) |
               (std::uint32_t(static_cast<std::uint8_t>(bytes[at + 1])) << 16) |
               (std::uint32_t(static_cast<std::uint8_t>(bytes[at + 2])) << 8) |
               std::uint32_t(static_cast<std::uint8_t>(bytes[at + 3]));
    };
    if (bytes.size() < 100)
        return std::nullopt;
    const std::uint32_t header = u32(0), width = u32(16), height = u32(20), byte_order = u32(28);
    const std::uint32_t bits = u32(44), line = u32(48), colours = u32(76);
    const std::size_t data = static_cast<std::size_t>(header) + static_cast<std::size_t>(colours) * 12;
    if (bits != 32 || bytes.size() < data + static_cast<std::size_t>(line) * height)
        return std::nullopt;
    ScreenPixels out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t p = data + static_cast<std::size_t>(y) * line + static_cast<std::size_t>(x) * 4;
            const auto b0 = static_cast<std::uint8_t>(bytes[p]), b1 = static_cast<std::uint8_t>(bytes[p + 1]);
            const auto b2 = static_cast<std::uint8_t>(bytes[p + 2]), b3 = static_cast<std::uint8_t>(bytes[p + 3]);
            const std::size_t o = (static_cast<std::size_t>(y) * width + x) * 3;
            // Least significant byte first: blue, green, red, pad.
            out.rgb[o] = byte_order == 0 ? b2 : b1;
            out.rgb[o + 1] = byte_order == 0 ? b1 : b2;
            out.rgb[o + 2] = byte_order == 0 ? b0 : b3;
        }
    }
    return out;
}

}
