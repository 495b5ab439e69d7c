/*
 * Runs the Translate panel in a test window with a catalogue, an engine and a models folder that
 * belong to the fixture. Setup starts the window first, because the panel is reached through its
 * state. The helpers type text, read the panel's form and wait for its work to end.
 */
#include "display_translate_fixtures.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

namespace calvera::ui {
namespace translate_fixtures {

TranslatePanelWindow::TranslatePanelWindow() = default;
TranslatePanelWindow::~TranslatePanelWindow() = default;

void TranslatePanelWindow::SetUp()
{
    ChromeWindow::SetUp();
    if (!app)
        return;
    catalog = translate::read_translation_catalog(catalog_document(standard_packs()));
    ASSERT_TRUE(catalog);
    install_pack(data.path(), {"en-ar", "en", "ar"});
    TranslatePanel& panel = translate_panel(app->state);
    // The panel gets plain pointers to fixture members, so these must outlive any worker that uses
    // them.
    panel.services.catalog = &catalog;
    panel.services.engine = &engine;
    panel.models_dir_override = data.path();
}

void TranslatePanelWindow::TearDown()
{
    release = true;
    // The worker reads the test's engine and catalogue until it ends.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (translate::translate_worker_busy() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ChromeWindow::TearDown();
}

void TranslatePanelWindow::write(std::string_view text)
{
    control("ui.focus");
    type(text);
    run("select.all");
}

// Gives an empty string for a closed panel, a missing key or a value that is not a string.
std::string TranslatePanelWindow::form(std::string_view key) const
{
    const json::Value* v = panel_open() ? app->state.dialog->form.get(key) : nullptr;
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

void TranslatePanelWindow::wait_idle()
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    (void)settle();
    // Bounded at 30 seconds, so a stuck worker fails the assertion below instead of hanging the
    // test.
    while (translate_panel_running(app->state) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        (void)settle();
    }
    (void)settle();
    ASSERT_FALSE(translate_panel_running(app->state));
}

}
}
