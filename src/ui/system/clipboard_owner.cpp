/*
 * Passes copied flavours to a worker under one mutex, wakes it through its eventfd and waits for
 * the answer to that numbered offer; callers can also read back what the worker holds.
 */
#include "ui/system/clipboard_owner.h"

#include <unistd.h>

namespace calvera::ui {

ClipboardOwnerState::~ClipboardOwnerState()
{
    if (wake >= 0)
        ::close(wake);
}

bool offer_to_clipboard_owner(ClipboardOwnerState& s, std::vector<ClipboardFlavour> flavours,
                              std::chrono::milliseconds wait)
{
    std::unique_lock lock(s.mutex);
    s.pending = std::move(flavours);
    const std::uint64_t offer = ++s.offers;
    const std::uint64_t one = 1;
    (void)!::write(s.wake, &one, sizeof one);
    if (!s.changed.wait_for(lock, wait, [&] { return s.answered >= offer || !s.alive; }))
        return false;
    // If offer 3 waits and the count already stands at 4, last_taken speaks for the later offer,
    // so this one counts as refused.
    return s.answered == offer && s.last_taken;
}

std::optional<std::vector<ClipboardFlavour>> clipboard_owner_flavours(const std::shared_ptr<ClipboardOwnerState>& state)
{
    if (!state)
        return std::nullopt;
    std::lock_guard lock(state->mutex);
    if (!state->owns || !state->alive)
        return std::nullopt;
    return state->owned;
}

}
