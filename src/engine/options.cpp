/*
 * Converts the preferences record to and from JSON and works out the units in effect. The
 * conversions run on the field tables declared beside the record, so a new preference needs an
 * entry there and no change to them. The settings object is instead put together key by key, and a
 * preference not named there is not reported.
 */
#include "engine/options.h"

#include "json/record_io.h"

namespace calvera::engine {

Options default_options() { return Options{}; }

json::Value options_to_json(const Options& options) { return json::to_tree(options); }

json::Result<Options> options_from_json(const json::Value& value) { return json::read_tree<Options>(value); }

json::Result<Options> options_from_json_text(std::string_view text) { return json::read_json<Options>(text); }

json::Value formatting_marks_to_json(const FormattingMarks& marks) { return json::to_tree(marks); }

Units units_for_locale(const Locale& locale)
{
    // Millimetres, points and picas are never derived here, only chosen.
    return default_measurement(locale) == Measurement::UsCustomary ? Units::Inches : Units::Centimeters;
}

Units effective_units(const Options& options, const Locale& locale)
{
    return options.measurementUnits.value_or(units_for_locale(locale));
}

json::Value options_settings_members(const Options& options, const Locale& locale)
{
    json::Value settings = json::Value::object();
    // With no units chosen, region US and no measurement preference, this gives "inches" and
    // `unitsFromRegion` true; with points chosen, "points" and false, whatever the region.
    settings.set("units", json::enum_name(effective_units(options, locale)));
    settings.set("unitsFromRegion", !options.measurementUnits.has_value());
    settings.set("regionFromSystem", !options.region.has_value());
    // The list deduces a single pair type, so only bool members fit in it.
    for (const auto& [key, member] : {
             std::pair{"typingReplacesSelection", &Options::typingReplacesSelection},
             std::pair{"insertKeyOvertype", &Options::insertKeyOvertype},
             std::pair{"overtype", &Options::overtype},
             std::pair{"markGrammar", &Options::markGrammar},
             std::pair{"grammarEnglish", &Options::grammarEnglish},
             std::pair{"grammarArabic", &Options::grammarArabic},
             std::pair{"markAmbiguous", &Options::markAmbiguous},
             std::pair{"ignoreUppercase", &Options::ignoreUppercase},
             std::pair{"ignoreNumbers", &Options::ignoreNumbers},
             std::pair{"ignoreInternet", &Options::ignoreInternet},
         })
        settings.set(key, options.*member);
    settings.set("marks", formatting_marks_to_json(options.marks));
    json::Value rules = json::Value::array();
    for (const auto& id : options.grammarRulesOff)
        rules.push(id);
    settings.set("grammarRulesOff", std::move(rules));
    // The key is written even when no folder is set.
    settings.set("dictionariesFolder",
                 options.dictionariesFolder ? json::Value(options.dictionariesFolder.view()) : json::Value());
    return settings;
}

}
