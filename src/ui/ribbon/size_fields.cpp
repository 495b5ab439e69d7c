#include "ui/ribbon/size_fields.h"

#include "engine/cmd/objects/object_refs.h"
#include "ui/i18n/i18n.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

// Charts below an inch lose their axes and legend, so their fields start there.
constexpr float kChartMin = 36;

constexpr SizeFieldSpec kFields[] = {
    {"picture.width", "width", tr_noop("W:"), tr_noop("Width:"), 4, true, true},
    {"picture.height", "height", tr_noop("H:"), tr_noop("Height:"), 4, true, true},
    {"shape.width", "width", tr_noop("W:"), tr_noop("Width:"), 4, false, false},
    {"shape.height", "height", tr_noop("H:"), tr_noop("Height:"), 4, false, false},
    {"chart.height", "height", tr_noop("H:"), tr_noop("Height:"), kChartMin, false, false},
    {"chart.width", "width", tr_noop("W:"), tr_noop("Width:"), kChartMin, false, false},
    {"smartArt.width", "width", tr_noop("W:"), tr_noop("Width:"), kChartMin, false, false},
    {"smartArt.height", "height", tr_noop("H:"), tr_noop("Height:"), kChartMin, false, false},
};

}

const SizeFieldSpec* size_field_spec(std::string_view id)
{
    const auto it = std::ranges::find(kFields, id, &SizeFieldSpec::id);
    return it == std::end(kFields) ? nullptr : &*it;
}

json::Value size_field_params(const SizeFieldSpec& spec, float points)
{
    json::Value params = json::Value::object();
    params.set(std::string(spec.key), std::isfinite(points) ? json::Value(static_cast<double>(points)) : json::Value());
    if (!spec.keeps_aspect)
        params.set("lockAspect", json::Value(false));
    return params;
}

std::optional<std::pair<float, float>> selected_object_size(const engine::Session& session)
{
    const auto selected = engine::first_selected_object(session);
    if (!selected)
        return std::nullopt;
    return engine::object_size(selected->object);
}

std::optional<float> size_field_value(const SizeFieldSpec& spec, const engine::Session& session)
{
    const auto size = selected_object_size(session);
    if (!size)
        return std::nullopt;
    const float side = spec.key == "width" ? size->first : size->second;
    return std::isfinite(side) ? std::clamp(side, spec.min, kSizeFieldMax) : spec.min;
}

}
