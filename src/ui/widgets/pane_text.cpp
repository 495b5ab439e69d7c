/*
 * Builds and draws small shared texts. The text helpers look up, split or format and return the
 * result, while the drawing helpers hand their text to the bidirectional label and button painters
 * with a size, colour and side. Labels and buttons take their direction from the interface
 * language; a heading looks at its own letters first. One language table feeds both the code list
 * and the name lookup.
 */
#include "ui/widgets/pane_text.h"

#include "base/utf8.h"
#include "doc/text/char_class.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/bidi_text.h"
#include "ui/widgets/ui_text.h"

#include <fmt/format.h>
#include <imgui.h>

#include <array>
#include <utility>

namespace calvera::ui {

namespace {

bool arabic_interface() { return ui_language().code == "ar"; }

// Row order is what the pickers show: Arabic and English lead, the rest run alphabetically by
// English name. Keep the size equal to the rows, since a larger one would add empty entries to the
// pickers.
constexpr std::array<std::pair<std::string_view, std::string_view>, 23> kTranslationLanguages = {{
    {"ar", tr_noop("Arabic")},
    {"en", tr_noop("English")},
    {"bg", tr_noop("Bulgarian")},
    {"zh-Hans", tr_noop("Chinese (Simplified)")},
    {"zh-Hant", tr_noop("Chinese (Traditional)")},
    {"hr", tr_noop("Croatian")},
    {"cs", tr_noop("Czech")},
    {"et", tr_noop("Estonian")},
    {"fr", tr_noop("French")},
    {"de", tr_noop("German")},
    {"hu", tr_noop("Hungarian")},
    {"it", tr_noop("Italian")},
    {"ja", tr_noop("Japanese")},
    {"ko", tr_noop("Korean")},
    {"pl", tr_noop("Polish")},
    {"pt", tr_noop("Portuguese")},
    {"ru", tr_noop("Russian")},
    {"sr", tr_noop("Serbian (Cyrillic)")},
    {"es", tr_noop("Spanish")},
    {"sv", tr_noop("Swedish")},
    {"tr", tr_noop("Turkish")},
    {"uk", tr_noop("Ukrainian")},
    {"vi", tr_noop("Vietnamese")},
}};

// Derived from the table at compile time, so the two cannot drift apart and the returned span
// stays valid for the whole run.
constexpr std::array<std::string_view, kTranslationLanguages.size()> kTranslationCodes = [] {
    std::array<std::string_view, kTranslationLanguages.size()> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = kTranslationLanguages[i].first;
    return out;
}();

}

std::span<const std::string_view> translation_language_codes() { return kTranslationCodes; }

std::string_view translation_language_name(std::string_view code)
{
    for (const auto& [known, name] : kTranslationLanguages)
        if (known == code)
            return name;
    // This view points at the caller's own characters, so it lasts only as long as they do.
    return code;
}

std::string speed_factor_text(double factor) { return fmt::format("{:.2f}\u00D7", factor); }

TextSplit split_at_range(std::string_view text, std::size_t start, std::size_t end)
{
    // The range checks come first so the boundary tests only see offsets within the text. In
    // "héllo" the range 1 to 2 ends inside the two-byte é, so the whole text comes back as
    // `before`.
    if (start <= end && end <= text.size() && base::utf8::is_char_boundary(text, start) &&
        base::utf8::is_char_boundary(text, end))
        return TextSplit{std::string(text.substr(0, start)), std::string(text.substr(start, end - start)),
                         std::string(text.substr(end)), false};
    return TextSplit{std::string(text), {}, {}, false};
}

std::string results_count_text(std::size_t count, std::string_view count_translation,
                               std::string_view results_translation)
{
    const std::string digits = std::to_string(count);
    // A translation equal to the English key counts as missing. With "Ergebnisse" for "Results", 3
    // gives "Ergebnisse: 3"; in English both are unchanged, so the plain form is used.
    if (count_translation == "{count} results" && results_translation != "Results") {
        const std::array<FillArgument, 2> args = {FillArgument{"label", results_translation},
                                                  FillArgument{"count", digits}};
        return tr_fill("{label}: {count}", args);
    }
    const std::array<FillArgument, 1> args = {FillArgument{"count", digits}};
    return tr_fill(count_translation, args);
}

std::string results_count_label(std::size_t count)
{
    return results_count_text(count, tr_for_direction("{count} results"), tr_for_direction("Results"));
}

void pane_heading(std::string_view text, bool subheading)
{
    // Text without a strong letter, such as digits alone, falls through to the left-to-right form,
    // which still aligns right under the Arabic interface.
    if (doc::first_strong_direction(text).value_or(false)) {
        (void)bidi_label(text, true, 22, LabelColour::Text, BidiAlign::Right);
        return;
    }
    (void)bidi_label(text, false, subheading ? 11 : 14, subheading ? LabelColour::Weak : LabelColour::Text,
                     arabic_interface() ? BidiAlign::Right : BidiAlign::Left);
}

void section_label(std::string_view text, bool strong)
{
    const LabelColour colour = strong ? LabelColour::Strong : LabelColour::Text;
    if (arabic_interface())
        (void)bidi_label(text, true, 0, colour, BidiAlign::Right);
    else
        (void)bidi_label(text, false, 0, colour, BidiAlign::Left);
}

void caption_label(std::string_view text)
{
    const bool rtl = arabic_interface();
    (void)bidi_label(text, rtl, 13, LabelColour::Text, rtl ? BidiAlign::Right : BidiAlign::Left);
}

bool action_button(std::string_view text, bool enabled)
{
    ImGui::BeginDisabled(!enabled);
    const WidgetResponse response = bidi_button(text, arabic_interface(), BidiButtonKind::Standard, 200, 38);
    ImGui::EndDisabled();
    // Checks `enabled` again, so the result doesn't rest on the painter ignoring clicks.
    return enabled && response.clicked;
}

}
