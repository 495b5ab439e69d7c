/*
 * Answers method calls against an engine session that has no window. headless_call sorts each
 * method into a command, the catalogue, a page render or a refusal, and HeadlessBackend supplies
 * the session, the renderer and an optional file access policy. Engine failures are turned into
 * call errors carrying the engine's display text, so callers see one error type whichever path was
 * taken.
 */
#include "mcp/backend.h"
#include "base/base64.h"

#include "doc/construct.h"
#include "engine/cmd/file/export.h"
#include "engine/command_table.h"
#include "engine/executor.h"

#include <algorithm>
#include <cmath>

namespace calvera::mcp {

namespace {

Error call_error(const engine::CommandError& error)
{
    std::string text;
    engine::command_error_display(error, text);
    return Error::call(std::move(text));
}

// Bridges the engine's result type to this module's: a value is moved through unchanged, a failure
// becomes its display text.
[[nodiscard]] Result<json::Value> run_command(engine::Session& session, std::string_view id, const json::Value& params)
{
    auto result = engine::execute(session, id, params);
    if (!result)
        return tl::make_unexpected(call_error(result.error()));
    return std::move(*result);
}

// Builds an engine error first so that the wording matches that of a command the engine itself
// reports as unavailable.
[[nodiscard]] Result<json::Value> not_available(std::string reason)
{
    return tl::make_unexpected(call_error(engine::CommandError::not_available(std::move(reason))));
}

// "page" as a whole number of at least 0, where 0 means the first page like 1 does; anything else
// falls back to the first page.
std::uint64_t requested_page_index(const json::Value& params)
{
    const json::Value* page = params.get("page");
    if (!page)
        return 0;
    // Zero doubles as the fallback: a negative number, a fraction such as 2.5 or a string leaves
    // it untouched and so selects the first page.
    std::uint64_t number = 0;
    if (page->is_u64()) {
        number = page->u64();
    } else if (page->is_f64() && page->f64() >= 0 && std::floor(page->f64()) == page->f64()) {
        // A whole float beyond 64 bits asks for a page no layout has.
        number = page->f64() >= 18446744073709551615.0 ? UINT64_MAX : static_cast<std::uint64_t>(page->f64());
    }
    // Callers count pages from 1 and the renderer from 0, so 3 becomes 2. Zero is kept apart
    // because subtracting from it would wrap round to the largest index.
    return number == 0 ? 0 : number - 1;
}

// A missing or non-numeric scale means 1.0; a number outside the limits is pulled to the nearest
// one instead of being refused.
double requested_scale(const json::Value& params)
{
    const json::Value* scale = params.get("scale");
    const double value = scale && scale->is_number() ? *scale->as_f64() : 1.0;
    return std::clamp(value, kMinRenderScale, kMaxRenderScale);
}

// The renderer is passed in, so the same reply can be built from another source of pages. The PNG
// travels as base64 because JSON cannot hold raw bytes.
[[nodiscard]] Result<json::Value> render(engine::Session& session, const json::Value& params, PageRenderer renderer)
{
    auto page = renderer(session, requested_page_index(params), requested_scale(params));
    if (!page)
        return tl::make_unexpected(std::move(page).error());
    return json::Value::object({
        {"height", json::Value(page->height)},
        {"pages", json::Value(page->pages)},
        {"png", json::Value(base::base64_encode(page->png))},
        {"width", json::Value(page->width)},
    });
}

}

Result<RenderedPage> render_session_page(engine::Session& session, std::uint64_t page_index, double scale)
{
    auto picture = engine::session_page_picture(session, page_index, static_cast<float>(scale));
    if (!picture)
        return tl::make_unexpected(call_error(picture.error()));
    return RenderedPage{std::move(picture->png), picture->size.width, picture->size.height, picture->pages};
}

// Rounds up so that a partly covered pixel still counts: 595.28 points at scale 2 is 1190.56 and
// gives 1191. Values too big for 32 bits are capped before the cast, which would be undefined for
// them; zero, negative and NaN sizes end as 1 pixel.
std::uint32_t render_pixels(double points, double scale)
{
    const double pixels = std::ceil(points * scale);
    std::uint32_t whole = 0;
    if (pixels >= 4294967295.0)
        whole = UINT32_MAX;
    else if (pixels > 0)
        whole = static_cast<std::uint32_t>(pixels);
    return std::clamp<std::uint32_t>(whole, 1, kMaxRenderPixels);
}

// A session without a command table yields an empty array, not an error.
json::Value command_catalogue(const engine::Session& session)
{
    json::Array list;
    if (session.commands) {
        list.reserve(session.commands->specs.size());
        for (const auto& spec : session.commands->specs) {
            list.push_back(json::Value::object({
                {"id", spec.id},
                {"label", spec.label},
                {"location", spec.group},
                {"mutates", spec.changes_document},
                {"params", spec.params},
                {"shortcut", spec.shortcut},
            }));
        }
    }
    return json::Value(std::move(list));
}

// The order of the tests matters: "ui.parity" and the render names must come before the general
// "ui." prefix, which refuses whatever reaches it. Both command forms unwrap an id and its
// parameters from `params`.
Result<json::Value> headless_call(engine::Session& session, std::string_view method, const json::Value& params,
                                  PageRenderer renderer)
{
    if (method == "command" || method == "engine.execute") {
        const json::Value* command = params.get("command");
        if (!command || !command->is_string())
            return tl::make_unexpected(Error::call("missing `command`"));
        const json::Value* inner = params.get("params");
        // Missing and null parameters both become an empty object, so a command need not tell the
        // two apart. Other values go through as they are, even when they are not objects.
        if (!inner || inner->is_null())
            return run_command(session, command->str(), json::Value::object());
        return run_command(session, command->str(), *inner);
    }
    if (method == "engine.commands")
        return command_catalogue(session);
    if (method == "document.inspect") {
        // The structure report is the engine's own command; until the table has it the method
        // answers as a command that is not available would.
        if (!session.commands || !engine::command_spec_by_id(*session.commands, "document.inspect"))
            return not_available("document.inspect: the document's structure cannot be reported yet");
        return run_command(session, "document.inspect", params);
    }
    if (method == "ui.parity")
        return not_available("ui.parity: the feature parity report is not part of the program yet");
    if (method == "ui.render" || method == "render.page")
        return render(session, params, renderer);
    if (method.starts_with("ui."))
        return tl::make_unexpected(Error::call(
            "`" + std::string(method) +
            "` needs the desktop app: start `calvera --control 7981` and run `calvera-cli mcp --connect 127.0.0.1:7981`"));
    // Any other method name is taken as a command id, with the whole of `params` as its
    // parameters; an unknown name is left for the engine to answer.
    return run_command(session, method, params);
}

// The session starts on a new document, so methods can be called before any file is opened.
HeadlessBackend::HeadlessBackend() : m_session(engine::session_new(doc::new_document())) {}

// Without a policy the call runs directly; with one, the same call runs inside
// with_file_access_policy. The lambda captures by reference, relying on being run before this
// method returns.
Result<json::Value> HeadlessBackend::call(std::string_view method, json::Value params)
{
    if (!m_policy)
        return headless_call(m_session, method, params, m_renderer);
    return engine::with_file_access_policy(m_policy,
                                           [&] { return headless_call(m_session, method, params, m_renderer); });
}

std::string HeadlessBackend::describe() const
{
    return "headless session (no window)";
}

}
