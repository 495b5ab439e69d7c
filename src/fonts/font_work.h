#pragma once

// Work on the fonts done in the background (reading the font folders again, scanning families for
// the font lists) runs on threads of a FontWork set, which ends them before it goes. A detached
// thread could still be inside the shaping library when the process exits, and the library frees
// its shared tables then; reading the font folders can take seconds, so the work stops at its next
// file or family when asked rather than being waited for whole.

#include <functional>
#include <memory>
#include <string>

namespace calvera::fonts {

class FontWork {
public:
    FontWork();
    // stop(): nothing of the set runs once it is gone.
    ~FontWork();
    FontWork(const FontWork&) = delete;
    FontWork& operator=(const FontWork&) = delete;

    // Starts `body` on a thread of the set, named `name`. False when the system refused the thread
    // or the set was stopped; `body` has not run then.
    [[nodiscard]] bool start(std::string name, std::function<void()> body);

    // Asks the work of the set to end (font_work_cancelled turns true on its threads) and waits until
    // every thread of the set has ended. Later starts are refused. Never called from the set's own
    // threads, which would wait for themselves.
    void stop();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// The set the program's own background font work runs in, for the whole process: the desktop
// program stops it before it returns from main.
[[nodiscard]] FontWork& background_font_work();

// Whether the set this thread works for has been asked to end; false on threads that are no font
// work. The loops over font files and families return early at it, keeping what they would have
// replaced; lookups made after it may miss fonts, so the work keeps none of their answers.
[[nodiscard]] bool font_work_cancelled();

}
