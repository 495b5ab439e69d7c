#pragma once

// What the tests of the panes about the document's objects in a real window share: the window with a
// document holding objects.

#include "chrome_window_fixtures.h"

#include "doc/story.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/routines.h"
#include "ui/frame/app_state.h"
#include "ui/panes/accessibility_pane.h"
#include "ui/panes/alt_text_pane.h"
#include "ui/panes/pane_memory.h"
#include "ui/panes/properties_pane.h"
#include "ui/panes/selection_pane.h"
#include "ui/panes/smart_art_pane.h"
#include "ui/ribbon/contextual_tabs.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::ui {
namespace panes_objects_fixtures {

inline json::Value parse(std::string_view text) { return *json::parse(text); }

class ObjectPanes : public ChromeWindow {
protected:
    engine::Session& session() { return app->state.session; }

    void two_paragraphs_and_a_shape()
    {
        run("text.insert", json::Value::object({{"text", "Text before the shapes."}}));
        run("text.newParagraph");
        run("insert.shape", json::Value::object({{"kind", "rectangle"}, {"width", 80}, {"height", 40}}));
    }

    const doc::Float& placement_at(const doc::Pos& pos)
    {
        const doc::Paragraph* paragraph = doc::paragraph_at(session().document, pos.story, pos.path);
        const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, pos.off) : nullptr;
        EXPECT_TRUE(object);
        return *engine::placement_of(*object);
    }

    // A click on the pane's empty lower part: a field there lets go of the keyboard and nothing
    // else changes.
    void click_pane_blank(std::string_view pane)
    {
        const auto w = widget(pane);
        ASSERT_TRUE(w);
        control("ui.click", json::Value::object({{"x", (w->rect.min.x + w->rect.max.x) / 2}, {"y", w->rect.max.y - 30}}));
        (void)settle();
    }
};

}
}
