#include "engine/locale.h"

#include <algorithm>
#include <iterator>

namespace calvera::engine {

namespace {

// Exact two-letter matches: a region is kept upper-case by whoever parsed it.
constexpr std::string_view kLetterRegions[] = {"BZ", "CA", "CL", "CO", "CR", "GT", "MX",
                                               "NI", "PA", "PH", "PR", "SV", "US", "VE"};
constexpr std::string_view kUsMeasurementRegions[] = {"LR", "MM", "US"};

template <std::size_t N>
bool listed(std::string_view region, const std::string_view (&list)[N])
{
    return std::find(std::begin(list), std::end(list), region) != std::end(list);
}

}

bool is_letter_region(std::string_view region) { return listed(region, kLetterRegions); }

bool is_us_measurement_region(std::string_view region) { return listed(region, kUsMeasurementRegions); }

Paper default_paper_size(const Locale& locale)
{
    if (locale.paper)
        return *locale.paper;
    return is_letter_region(locale.region) ? Paper::Letter : Paper::A4;
}

Measurement default_measurement(const Locale& locale)
{
    if (locale.measurement)
        return *locale.measurement;
    return is_us_measurement_region(locale.region) ? Measurement::UsCustomary : Measurement::Metric;
}

}
