/*
 * Keeps two lists of texts under one mutex: the current frame's list, which grows as texts are
 * noted, and the finished one, which readers copy. Starting a frame swaps them and clears the
 * older list, so a reader never sees a half-drawn frame.
 */
#include "ui/i18n/drawn_texts.h"

#include "base/utf8.h"

#include <mutex>

namespace calvera::ui {

namespace {

struct DrawnTexts {
    std::mutex mutex;
    std::vector<std::string> current;
    std::vector<std::string> finished;
};

DrawnTexts& drawn()
{
    static DrawnTexts texts;
    return texts;
}

}

void begin_drawn_texts()
{
    DrawnTexts& d = drawn();
    std::lock_guard lock(d.mutex);
    d.finished.swap(d.current);
    d.current.clear();
}

void note_drawn_text(std::string_view text)
{
    if (text.empty())
        return;
    DrawnTexts& d = drawn();
    std::lock_guard lock(d.mutex);
    if (d.current.size() >= kMaxDrawnTexts)
        return;
    std::size_t cut = text.size();
    if (cut > kMaxDrawnTextBytes) {
        cut = 0;
        // Steps by whole characters, so a character straddling the limit is left out entirely.
        while (cut < text.size()) {
            const std::size_t next = cut + base::utf8::decode(text, cut).length;
            if (next > kMaxDrawnTextBytes)
                break;
            cut = next;
        }
    }
    d.current.emplace_back(text.substr(0, cut));
}

std::vector<std::string> last_drawn_texts()
{
    DrawnTexts& d = drawn();
    std::lock_guard lock(d.mutex);
    return d.finished;
}

}
