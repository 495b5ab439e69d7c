#pragma once

// Table-driven command cases: a small document and a selection, one command by id with JSON
// parameters, and what must follow: the paragraph texts, the selection, the undo label, and that
// undo restores the document exactly and redo brings the change back.

#include "doc/document.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "json/value.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace calvera::engine::testing {

// Anchor block, anchor offset, focus block, focus offset, all in the body.
using BodyRange = std::array<std::uint64_t, 4>;

[[nodiscard]] Selection body_selection(const BodyRange& range);
// A caret in body block `block` at `off`.
[[nodiscard]] BodyRange caret_at(std::uint64_t block, std::uint64_t off);

// One step of a case. A lambda that captures nothing is kept as a plain function, so that a table
// of cases does not compile a std::function for every lambda in it; one that captures, or a
// std::function a fixture builds, is kept as it is.
template <typename Arg>
class CaseStep {
public:
    using Plain = void (*)(Arg);

    CaseStep() = default;
    template <typename F>
        requires std::is_invocable_v<const F&, Arg>
    CaseStep(F f)
    {
        if constexpr (std::is_convertible_v<F, Plain>)
            m_plain = f;
        else
            m_bound = std::move(f);
    }

    explicit operator bool() const { return m_plain || m_bound; }
    void operator()(Arg arg) const
    {
        if (m_plain)
            m_plain(arg);
        else
            m_bound(arg);
    }

private:
    Plain m_plain = nullptr;
    std::function<void(Arg)> m_bound;
};

struct CommandCase {
    std::string name;
    std::string text;  // one paragraph per line
    CaseStep<doc::Document&> prepare = {};
    BodyRange selection = {0, 0, 0, 0};
    std::string id;
    json::Value params = json::Value::object();
    std::vector<std::string> paragraphs;  // the body paragraphs' texts after; tables give ""
    std::optional<BodyRange> after = std::nullopt;  // the selection after; unchecked when none
    CaseStep<const Session&> check = {};
    // The undo label when it is not the command's label; "" when the command must change nothing.
    std::optional<std::string> label = std::nullopt;
    CaseStep<Session&> prepare_session = {};
    // Set in place of `selection` when the positions lie outside the body's top-level blocks.
    std::optional<Selection> exact_selection = std::nullopt;
};

// Runs the case inside the caller's test, reporting with its name.
void run_command_case(const CommandCase& c);

// The texts of the body's top-level blocks, "" for a table.
[[nodiscard]] std::vector<std::string> body_paragraphs(const Session& session);
[[nodiscard]] const doc::Paragraph& body_paragraph(const Session& session, std::uint32_t block);
[[nodiscard]] const doc::ParaProps& body_para_props(const Session& session, std::uint32_t block);

// Runs the command, which must fail with the message (or, for an empty message, with bad parameters)
// and leave the document as it was.
void expect_refused(Session& session, std::string_view id, const json::Value& params, const std::string& message);

}
