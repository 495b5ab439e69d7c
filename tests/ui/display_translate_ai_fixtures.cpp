/*
 * Gives the AI tests of the Translate panel a window whose requests end at a scripted local
 * server. Setup points the configuration folder at a temporary one, saves a profile and a route
 * there, and only then starts the window. Teardown lets the AI worker finish, hands over to the
 * base fixture and puts the environment variable back.
 */
#include "display_translate_fixtures.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

namespace calvera::ui {
namespace translate_fixtures {

TranslatePanelAiWindow::TranslatePanelAiWindow() = default;
TranslatePanelAiWindow::~TranslatePanelAiWindow() = default;

void TranslatePanelAiWindow::SetUp()
{
    saved_home = base::env::get("XDG_CONFIG_HOME");
    ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", settings.path()));
    ai::AiProfile p;
    p.id = "ai-1";
    p.revision = 1;
    p.name = "Desk translator";
    p.provider = "ollama";
    p.protocol = ai::Protocol::ollama;
    p.model = "stand-in-model";
    p.baseUrl = "http://127.0.0.1:11434/v1";
    p.destination = ai::Destination::local;
    ASSERT_TRUE(ai::edit_ai_config((std::filesystem::path(settings.path()) / "Norvel" / "AI").string(),
                                   [&](ai::AiConfig& c) {
                                       c.profiles = {p};
                                       c.nextId = 2;
                                       ai::TaskRoute route;
                                       route.choices = {ai::RouteChoice{"ai-1", base::OptStr()}};
                                       ai::AppRoutes routes;
                                       routes.tasks.insert_or_assign(std::string(kTranslateTask), route);
                                       c.apps.insert_or_assign("calvera", routes);
                                       return ai::ConfigResult<void>();
                                   }));
    TranslatePanelWindow::SetUp();
    if (!app)
        return;
    // The saved address goes through preparation unchanged and is swapped only afterwards, so the
    // request does not go to port 11434. The URL is copied into the lambda, which therefore holds
    // no reference to the fixture.
    translate_panel(app->state).ai_send = [url = server.base_url() + std::string(kReplyPath)](
                                              ai::TranslationRequest request, const std::atomic<bool>& cancel) {
        auto prepared = ai::prepare_translation_request(std::move(request), cancel);
        if (!prepared)
            return tl::expected<std::string, ai::AiRequestError>(tl::make_unexpected(prepared.error()));
        prepared->endpoint.url = url;
        return ai::send_prepared_translation(std::move(*prepared), cancel);
    };
}

void TranslatePanelAiWindow::TearDown()
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The base teardown waits for the offline worker only, so the AI worker gets its own wait
    // here. After 30 seconds teardown goes on regardless.
    while (translate_ai_worker_busy() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    TranslatePanelWindow::TearDown();
    // An empty optional means the variable was not set, so it is removed rather than set to an
    // empty value.
    if (saved_home)
        (void)base::env::set("XDG_CONFIG_HOME", *saved_home);
    else
        (void)base::env::unset("XDG_CONFIG_HOME");
}

// A closed panel or a missing key also reads as false.
bool TranslatePanelAiWindow::form_flag(std::string_view key) const
{
    const json::Value* v = panel_open() ? app->state.dialog->form.get(key) : nullptr;
    return v && v->as_bool() == true;
}

}
}
