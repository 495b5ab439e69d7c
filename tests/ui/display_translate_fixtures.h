#pragma once

// What the tests of the Translate panel on a virtual display share: the window over packs the test
// assembles in a data folder of its own, and the same through an AI profile against a stand-in
// provider.

#include "chrome_window_fixtures.h"

#include "ai-config/errors.h"
#include "ai-config/storage.h"
#include "base/env.h"
#include "doc/paragraph.h"
#include "engine/executor.h"
#include "translate/translate_worker.h"
#include "ui/frame/app_state.h"
#include "ui/panes/translate_panel.h"
#include "ui/state/interface_settings.h"

#include "norvel/translate/pack_fixture.h"
#include "support/ai_provider.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace calvera::ui {
namespace translate_fixtures {

using namespace translate::testing_packs;

class TranslatePanelWindow : public ChromeWindow {
protected:
    // Out of line, with the members below, so that each test file does not compile them again.
    TranslatePanelWindow();
    ~TranslatePanelWindow() override;
    void SetUp() override;
    void TearDown() override;

    void write(std::string_view text);
    bool panel_open() const { return app->state.dialog && app->state.dialog->kind == kTranslateDialog; }
    std::string form(std::string_view key) const;
    void wait_idle();
    std::string first_paragraph() const { return app->state.session.document.body.front()->paragraph()->text(); }

    testing_support::TempFolder data;
    tl::expected<translate::Catalog, translate::CatalogInvalid> catalog = tl::make_unexpected(translate::CatalogInvalid{});
    StandInEngine engine;
    std::atomic<bool> release{false};
};
// Saved AI settings that route this program's translation to a local profile; its requests reach
// the stand-in through the real client and its checks, only the address being the stand-in's.
class TranslatePanelAiWindow : public TranslatePanelWindow {
protected:
    static constexpr std::string_view kReplyPath = "/v1/chat/completions";

    TranslatePanelAiWindow();
    ~TranslatePanelAiWindow() override;

    void SetUp() override;
    void TearDown() override;
    bool form_flag(std::string_view key) const;

    testing_support::TempFolder settings;
    std::optional<std::string> saved_home;
    testing_support::AiProviderStandIn server;
};

}
}
