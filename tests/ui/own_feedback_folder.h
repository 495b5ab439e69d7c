#pragma once

// Puts the interface thread's local feedback store in a data folder of the test's own for the
// length of a scope, so no test writes into the machine's, and starts and ends with a fresh state.

#include "ui/filetab/feedback_counts.h"
#include "ui/state/feedback_store.h"

#include "../support/env_value.h"
#include "../support/temp_folder.h"

#include <string>

namespace calvera::testing_support {

class OwnFeedbackFolder {
public:
    OwnFeedbackFolder() : m_data("LOCALAPPDATA", m_folder / "data") { ui::filetab::forget_feedback_ui_state(); }
    ~OwnFeedbackFolder() { ui::filetab::forget_feedback_ui_state(); }
    OwnFeedbackFolder(const OwnFeedbackFolder&) = delete;
    OwnFeedbackFolder& operator=(const OwnFeedbackFolder&) = delete;

    [[nodiscard]] std::string store_file() const { return m_folder / "data/Norvel/NorvelCalvera/feedback.json"; }
    // The store as its file holds it; empty while there is none.
    [[nodiscard]] ui::FeedbackState store() const
    {
        auto loaded = ui::load_feedback_state(store_file());
        return loaded ? std::move(*loaded) : ui::FeedbackState{};
    }

private:
    TempFolder m_folder;
    EnvValue m_data;
};

}
