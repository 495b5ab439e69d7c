#pragma once

// A recovery copy opened as a preview beside the open documents and saved under a new name, never
// touching them: "ui.recovery" asks for the copy, the per-frame step takes it over once the
// recovery worker loaded it (and opens Save As when that was asked), and a worker of its own
// writes the copy to the chosen file. The preview lives only here; nothing draws it.

#include "base/chan.h"
#include "engine/session.h"
#include "json/value.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace calvera::ui {

struct AppState;

// A thread that is joined when its handle goes, so that a worker never outlives what it reports to.
class JoinedThread {
public:
    JoinedThread() = default;
    explicit JoinedThread(std::thread thread) : m_thread(std::move(thread)) {}
    JoinedThread(JoinedThread&& other) noexcept = default;
    JoinedThread& operator=(JoinedThread&& other) noexcept;
    JoinedThread(const JoinedThread&) = delete;
    JoinedThread& operator=(const JoinedThread&) = delete;
    ~JoinedThread() { join(); }
    void join();
    [[nodiscard]] bool running() const { return m_thread.joinable(); }

private:
    std::thread m_thread;
};

struct RecoveryPreviewCopy {
    std::string id;
    std::string name;      // the document name the copy recorded
    std::string saved_at;  // when it was written, UTC
    engine::Session session;
};

// The saved file's name, or the error text.
using RecoverySaveResult = tl::expected<std::string, std::string>;

struct RecoveryPreviewState {
    std::optional<RecoveryPreviewCopy> preview;
    std::optional<std::string> request;  // the copy asked for and not yet taken over
    // Counts accepted requests; a Save As dialog carries the one it was opened for.
    std::uint64_t generation = 0;
    bool save_after_load = false;
    std::optional<base::chan::Receiver<RecoverySaveResult>> save_channel;  // while a save runs
    JoinedThread save_thread;
    std::string status_text;
    std::optional<std::string> saved_name;
};

// "ui.recovery": {"action": "status" | "preview" | "save" | "saveAs" | "closePreview", "id": text}.
[[nodiscard]] tl::expected<json::Value, std::string> recovery_command(AppState& state, const json::Value& params);
// Once per frame; answers how soon the next frame is owed (a load or a save in flight), or none.
[[nodiscard]] std::optional<std::chrono::milliseconds> pump_recovery_preview(AppState& state);
// The path the Save As dialog chose for the preview `id` of `generation` (none: cancelled).
[[nodiscard]] tl::expected<json::Value, std::string> start_recovery_save(AppState& state, std::string_view id,
                                                                         std::uint64_t generation,
                                                                         const std::optional<std::string>& path);
// Runs on the worker: the document written at the chosen path, or at the next free revision name
// beside a file already there; answers the path written or the error text.
[[nodiscard]] RecoverySaveResult write_recovery_copy(const std::string& path, const doc::Document& document);
// The name Save As suggests for a copy recorded as `name`: its stem and ".docx".
[[nodiscard]] std::string recovery_suggested_name(std::string_view name);

}
