#pragma once

// What the tests of the i'rab view in the window share: a fully vowelled sentence whose every word the
// rules decide, and the window with the view open.

#include "chrome_window_fixtures.h"
#include "display_fixtures.h"
#include "ui/canvas/canvas.h"

#include "engine/cmd/routines.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "support/env_value.h"
#include "support/temp_folder.h"
#include "test_paths.h"
#include "ui/chrome/keytips.h"
#include "ui/dialogs/feedback/local_reports.h"
#include "ui/frame/app_state.h"
#include "ui/panes/irab_view.h"
#include "ui/panes/language/arabic_synonyms_lookup.h"
#include "ui/panes/side_panes.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace calvera::ui {
namespace irab_pane_fixtures {

// Fully vowelled, so the rules decide every word: verb, subject, object.
constexpr std::string_view kVerb = "\u0643\u064E\u062A\u064E\u0628\u064E";
constexpr std::string_view kSubject = "\u0627\u0644\u0637\u0651\u064E\u0627\u0644\u0650\u0628\u064F";
constexpr std::string_view kObject = "\u0627\u0644\u062F\u0651\u064E\u0631\u0652\u0633\u064E";

inline std::string sentence() { return std::string(kVerb) + " " + std::string(kSubject) + " " + std::string(kObject); }

class IrabPane : public ChromeWindow {
protected:
    void SetUp() override
    {
        set_irab_grammar_pack(std::string(CALVERA_BINARY_DIR) + "/data/arabic/orq/seed.orqpack");
        set_arabic_synonyms_folder(std::string(CALVERA_BINARY_DIR) + "/data/arabic/engine/db");
        ChromeWindow::SetUp();
    }
    void TearDown() override
    {
        ChromeWindow::TearDown();
        set_irab_grammar_pack(std::nullopt);
        set_arabic_synonyms_folder(std::nullopt);
    }

    // Frames until the widget is drawn, or about ten seconds; then one more, for the drawn texts.
    CapturedFrame until_widget(const std::string& id)
    {
        for (int i = 0; i < 400 && !widget(id); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            (void)settle();
        }
        EXPECT_TRUE(widget(id)) << id;
        return settle();
    }

    // Frames until the panel shows `status`, or about ten seconds: the analysis is the worker's.
    CapturedFrame until_status(std::string_view status)
    {
        const std::string id = "irab.status:" + std::string(status);
        CapturedFrame frame = settle();
        for (int i = 0; i < 400 && !widget(id); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            frame = settle();
        }
        EXPECT_TRUE(widget(id)) << "the panel never said " << status;
        // The drawn texts are told a frame late: one more frame, and they are this one's.
        return settle();
    }

    // The pixels of the canvas within `tolerance` of `rgb` on each channel.
    std::size_t canvas_pixels(const CapturedFrame& frame, std::array<int, 3> rgb, int tolerance = 24) const
    {
        const Rect area = app->state.canvas->view_rect.value_or(Rect{});
        std::size_t count = 0;
        for (int y = static_cast<int>(area.min.y); y < static_cast<int>(area.max.y) && y < static_cast<int>(frame.height); ++y) {
            for (int x = static_cast<int>(area.min.x); x < static_cast<int>(area.max.x) && x < static_cast<int>(frame.width); ++x) {
                const std::uint8_t* p = &frame.rgba[(static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4];
                bool near = true;
                for (int c = 0; c < 3; ++c)
                    near = near && std::abs(p[c] - rgb[static_cast<std::size_t>(c)]) <= tolerance;
                count += near ? 1 : 0;
            }
        }
        return count;
    }

    void show(std::string_view text)
    {
        run("text.insert", json::Value::object({{"text", std::string(text)}}));
        run("view.irab", json::Value::object({{"on", true}}));
    }
};

}
}
