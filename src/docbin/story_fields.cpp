/*
 * Turns the field marks of a story into links, ruby or field objects, and reads the two
 * instructions that get special treatment. One outer field is open at a time in m_field:
 * field_begin opens it, field_separator starts its result, and field_end closes it and picks what
 * goes into the paragraph. Fields nested in it only change its depth and its stack of separator
 * flags. spill_field and give_back_field put collected characters into the paragraph without
 * closing the field, and read m_field unchecked, so a field must be open.
 */
#include "docbin/story.h"

#include "docbin/story_internal.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docbin {

namespace story_detail {

// Needs a result as well as an open field. The matching FieldEnd comes later, from field_end or
// end_spilled_field.
void Assembler::spill_field()
{
    OpenField& field = *m_field;
    m_para.push_object(InlineObject::FieldStart{std::string(base::trim_whitespace(field.instr)), false, false});
    for (const ResultChar& c : *field.result) {
        if (!c.nested_instr)
            m_para.append(c.ch, c.props);
    }
    // The characters now stand in the paragraph; emptying the buffer keeps them from being added
    // twice.
    field.result->clear();
    field.spilled = true;
}

// A field whose result crossed a paragraph mark and never closed ends with the story: in the
// paragraph being built, or after the last one when the story ended with its mark.
void Assembler::end_spilled_field()
{
    if (!m_para.text.empty() || m_out.empty()) {
        m_para.push_object(InlineObject::FieldEnd{});
        return;
    }
    auto edit = m_out.back().paragraph.edit();
    // Text, runs and objects must grow together: one U+FFFC, one run over it, one object. Run
    // lengths count UTF-8 bytes, so the run is 3 long, not 1.
    const std::size_t before = edit.text().size();
    base::utf8::append(edit.text(), kObjectChar);
    edit.runs().push_back(doc::Run{edit.text().size() - before, doc::unset_run_props()});
    edit.objects().push_back(InlineObject::FieldEnd{});
}

// With a result, its visible characters return with their own formatting and the instruction is
// dropped. Without one, the instruction itself becomes text with default properties, as OpenField
// keeps no formatting for it. m_field stays set.
void Assembler::give_back_field()
{
    OpenField& field = *m_field;
    if (field.result) {
        for (const ResultChar& c : *field.result) {
            if (!c.nested_instr)
                m_para.append(c.ch, c.props);
        }
        return;
    }
    const std::string& instr = field.instr;
    for (std::size_t i = 0; i < instr.size();) {
        const auto decoded = base::utf8::decode(instr, i);
        i += decoded.length;
        m_para.append(decoded.scalar, CharProps{});
    }
}

void Assembler::field_begin()
{
    if (!m_field) {
        m_field.emplace();
        return;
    }
    // The outer field counts as 1. At the maximum the count stays put, since one more would wrap
    // to 0.
    if (m_field->depth < 0xFFFFFFFFu)
        ++m_field->depth;
    m_field->nested_separated.push_back(false);
}

void Assembler::field_separator()
{
    if (!m_field)
        return;
    if (m_field->depth == 1) {
        // An engaged result, even an empty one, records that the separator was seen, so a second
        // one does not wipe the characters collected.
        if (!m_field->result && !m_field->spilled)
            m_field->result.emplace();
        return;
    }
    if (!m_field->nested_separated.empty())
        m_field->nested_separated.back() = true;
}

void Assembler::field_end()
{
    if (!m_field)
        return;
    if (m_field->depth > 1) {
        --m_field->depth;
        if (!m_field->nested_separated.empty())
            m_field->nested_separated.pop_back();
        return;
    }
    // Cleared before the branches below, so that each return leaves no field open.
    OpenField field = std::move(*m_field);
    m_field.reset();
    // Start object and text are already in the paragraph, so even a link gets only its end object
    // here.
    if (field.spilled) {
        m_para.push_object(InlineObject::FieldEnd{});
        return;
    }
    const std::string instr(base::trim_whitespace(field.instr));
    if (auto link = hyperlink_target(instr)) {
        if (!field.result)
            return;
        for (ResultChar& c : *field.result) {
            c.props.link = *link;
            m_para.append(c.ch, c.props);
        }
        return;
    }
    // The ruby is built from the instruction alone; a collected result is dropped.
    if (auto ruby = phonetic_guide(instr)) {
        m_para.push_object(std::move(*ruby));
        return;
    }
    InlineObject::Field object;
    object.instr = instr;
    if (field.result) {
        for (const ResultChar& c : *field.result)
            base::utf8::append(object.result, c.ch);
    }
    m_para.push_object(std::move(object));
}


}

namespace {

std::string strip_quotes(std::string_view token)
{
    while (!token.empty() && token.front() == '"')
        token.remove_prefix(1);
    while (!token.empty() && token.back() == '"')
        token.remove_suffix(1);
    return std::string(token);
}

// The number right after `key` in the text, if the key is there and a number follows.
std::optional<std::uint32_t> number_after(std::string_view text, std::string_view key)
{
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t i = at + key.size();
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::uint32_t value = 0;
    const std::size_t first = i;
    // The limit is tested before each digit, so reading stops after six significant digits and
    // cannot overflow: 1234567 gives 123456.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000)
        value = value * 10 + static_cast<std::uint32_t>(text[i++] - '0');
    if (i == first)
        return std::nullopt;
    return value;
}

}

std::optional<doc::InlineObject::Ruby> phonetic_guide(std::string_view instr)
{
    if (instr.size() < 3 || (instr.substr(0, 2) != "EQ" && instr.substr(0, 2) != "eq") || instr[2] != ' ')
        return std::nullopt;
    // The overstrike \o with its alignment switch, then "(\s\up N(ruby),base)".
    const std::size_t over = instr.find("\\o");
    if (over == std::string_view::npos)
        return std::nullopt;
    const std::string_view switches = instr.substr(0, over);
    std::string_view rest = instr.substr(over + 2);
    const std::size_t open = rest.find('(');
    if (open == std::string_view::npos)
        return std::nullopt;
    for (const char c : rest.substr(0, open))
        if (c != '\\' && !(c >= 'a' && c <= 'z') && c != ' ')
            return std::nullopt;
    rest.remove_prefix(open + 1);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (!rest.starts_with("\\s\\up"))
        return std::nullopt;
    const auto raise = number_after(rest, "\\s\\up");
    const std::size_t ruby_open = rest.find('(');
    const std::size_t ruby_close = rest.find(')');
    if (ruby_open == std::string_view::npos || ruby_close == std::string_view::npos || ruby_close < ruby_open)
        return std::nullopt;
    std::string_view tail = rest.substr(ruby_close + 1);
    while (!tail.empty() && tail.front() == ' ')
        tail.remove_prefix(1);
    // Searching from the end finds the parenthesis that closes \o, so the base may hold its own:
    // ",a(b))" gives "a(b)".
    const std::size_t base_end = tail.rfind(')');
    if (tail.empty() || tail.front() != ',' || base_end == std::string_view::npos || base_end == 0)
        return std::nullopt;
    doc::InlineObject::Ruby ruby;
    ruby.ruby = std::string(rest.substr(ruby_open + 1, ruby_close - ruby_open - 1));
    ruby.base = std::string(base::trim_whitespace(tail.substr(1, base_end - 1)));
    if (ruby.base.empty())
        return std::nullopt;
    using doc::RubyAlign;
    static constexpr RubyAlign kAligns[] = {RubyAlign::Center, RubyAlign::DistributeLetter,
                                            RubyAlign::DistributeSpace, RubyAlign::Left, RubyAlign::Right};
    // jc2 picks DistributeSpace, and 5 or more leaves the default alignment. hps counts half
    // points, so hps10 is 5 points.
    if (const auto jc = number_after(switches, "jc"); jc && *jc < std::size(kAligns))
        ruby.align = kAligns[*jc];
    if (const auto hps = number_after(switches, "hps"))
        ruby.size = std::min(doc::half_points_to_points(static_cast<double>(*hps)), doc::kMaxFontSize);
    if (raise)
        ruby.raise = std::min(static_cast<float>(*raise), doc::kMaxFontSize);
    return ruby;
}

std::optional<std::string> hyperlink_target(std::string_view instr)
{
    if (instr.size() < 10)
        return std::nullopt;
    const std::string_view head = instr.substr(0, 9);
    if (head != "HYPERLINK" && head != "hyperlink")
        return std::nullopt;
    std::string_view args = instr.substr(9);
    if (!args.empty() && args.front() == ' ')
        args.remove_prefix(1);
    std::vector<std::string_view> tokens;
    for (std::size_t i = 0; i < args.size();) {
        const auto decoded = base::utf8::decode(args, i);
        if (base::is_unicode_whitespace(decoded.scalar)) {
            i += decoded.length;
            continue;
        }
        std::size_t j = i;
        while (j < args.size()) {
            const auto d = base::utf8::decode(args, j);
            if (base::is_unicode_whitespace(d.scalar))
                break;
            j += d.length;
        }
        tokens.push_back(args.substr(i, j - i));
        i = j;
    }
    std::optional<std::string> anchor;
    std::optional<std::string> target;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view token = tokens[i];
        if (token == "\\l") {
            // Consuming the next token here keeps the bookmark name from being taken as the
            // target.
            anchor = i + 1 < tokens.size() ? strip_quotes(tokens[++i]) : std::string();
        } else if (token == "\\o" || token == "\\m" || token == "\\n" || token == "\\t") {
            ++i;
        } else if (!target) {
            target = strip_quotes(token);
        }
    }
    if (anchor && !anchor->empty())
        return "#" + *anchor;
    // Without a name or target the result is an empty string, not nullopt, so field_end still
    // takes the link branch.
    return target.value_or(std::string());
}

}
