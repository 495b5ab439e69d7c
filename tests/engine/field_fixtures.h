#pragma once

// Small builders for the field and reference command tests: styled paragraphs, fields put into
// the body, a fixed clock, and a stand-in for the laid-out view that tells each body block's page.

#include "doc/block.h"
#include "doc/document.h"
#include "doc/edit/edit.h"
#include "engine/caret_geometry.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace calvera::engine::testing {

inline constexpr std::string_view kObj = "\xEF\xBF\xBC";

inline void set_style(doc::Document& document, std::uint32_t block, std::string_view style)
{
    auto edit = doc::make_block_mut(document.body[block]).paragraph()->edit();
    edit.props().style = style;
}

inline void put_field(doc::Document& document, const doc::Pos& pos, std::string instr, std::string result = {},
                      bool locked = false)
{
    doc::InlineObject::Field field;
    field.instr = std::move(instr);
    field.result = std::move(result);
    field.locked = locked;
    ASSERT_TRUE(doc::insert_object_at(document, pos, doc::InlineObject(std::move(field)), {}).has_value());
}

inline void put_object(doc::Document& document, const doc::Pos& pos, doc::InlineObject object)
{
    ASSERT_TRUE(doc::insert_object_at(document, pos, std::move(object), {}).has_value());
}

inline const doc::InlineObject::Field* field_at(const Session& session, const doc::Pos& pos)
{
    const auto* paragraph = doc::paragraph_at(session.document, pos.story, pos.path);
    const auto* object = paragraph ? doc::object_at(*paragraph, pos.off) : nullptr;
    return object ? std::get_if<doc::InlineObject::Field>(&object->value) : nullptr;
}

// 2026-12-16 23:05:09 UTC, a Wednesday.
inline std::int64_t fixed_clock() { return 1797462309; }

// Tells each position's page from its first path index; nothing else is laid out.
class PageStandIn final : public CaretGeometry {
public:
    explicit PageStandIn(std::function<std::size_t(const doc::Pos&)> page) : m_page(std::move(page)) {}
    std::size_t page_count() const override { return 99; }
    std::optional<CaretRect> caret_rect(const doc::Pos& pos, std::size_t) const override
    {
        return CaretRect{m_page(pos), 0, 0, 12};
    }
    std::optional<doc::Pos> hit_test_page(std::size_t, doc::StoryRef, float, float) const override { return {}; }
    VisualStep visual_caret_step(const doc::Pos&, CaretDirection, std::size_t) const override
    {
        return {VisualStep::NotLaidOut{}};
    }
    std::optional<VerticalTarget> vertical_caret_target(const doc::Pos&, GoalColumn, int, std::size_t) const override
    {
        return {};
    }
    std::optional<LineBounds> line_bounds_at(const doc::Pos&, std::size_t) const override { return {}; }

private:
    std::function<std::size_t(const doc::Pos&)> m_page;
};

// Page n + 1 for body block n / per_page: a stand-in every test can share, since it outlives sessions.
inline const PageStandIn& blocks_per_page(std::size_t per_page)
{
    static std::map<std::size_t, std::unique_ptr<PageStandIn>> stand_ins;
    auto& slot = stand_ins[per_page];
    if (!slot)
        slot = std::make_unique<PageStandIn>(
            [per_page](const doc::Pos& pos) { return pos.path.empty() ? 0 : pos.path[0] / per_page; });
    return *slot;
}

}
