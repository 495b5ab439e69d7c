/*
 * Turns a locale or a bare region into a paper size or measurement system by copying it into the
 * layout's record and translating the layout's answer back, so no region table is kept here.
 */
#include "engine/locale.h"

#include "layout/units.h"

namespace calvera::engine {

namespace {

// The layout's locale rules decide; the engine's record only carries the open preferences.
layout::Locale layout_locale(const Locale& locale)
{
    layout::Locale out;
    out.language = locale.language;
    out.region = locale.region;
    // 0 is what a chosen A4 writes, so an open preference must leave the field untouched.
    if (locale.paper)
        out.letter_paper = *locale.paper == Paper::Letter ? 1 : 0;
    if (locale.measurement)
        out.us_measurement = *locale.measurement == Measurement::UsCustomary ? 1 : 0;
    return out;
}

layout::Locale region_only(std::string_view region)
{
    layout::Locale out;
    // A fresh record may carry a default language, which must not influence a question about the
    // region alone.
    out.language.clear();
    out.region = std::string(region);
    return out;
}

}

bool is_letter_region(std::string_view region)
{
    return layout::default_paper_size(region_only(region)).name == "Letter";
}

bool is_us_measurement_region(std::string_view region)
{
    return layout::default_length_unit(region_only(region)) == layout::LengthUnit::Inches;
}

Paper default_paper_size(const Locale& locale)
{
    return layout::default_paper_size(layout_locale(locale)).name == "Letter" ? Paper::Letter : Paper::A4;
}

Measurement default_measurement(const Locale& locale)
{
    return layout::default_length_unit(layout_locale(locale)) == layout::LengthUnit::Inches ? Measurement::UsCustomary
                                                                                           : Measurement::Metric;
}

}
