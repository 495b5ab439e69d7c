/*
 * Assembles document fields from their start, instruction, separator and end, using the stack of
 * open fields in the story state. While a field collects its result, text and objects sent through
 * the push functions become its pieces instead of reaching the paragraph. Closing a field turns
 * the pieces into one field object, or into a start mark, the content and an end mark when
 * flattening would lose something. Some fields are kept live: their start mark goes out at the
 * separator and their content flows on to whatever encloses them.
 */
#include "docx/read/read_fields.h"

#include "base/utf8.h"
#include "docx/read/read_blocks.h"

namespace calvera::docx {

namespace {

constexpr std::size_t kMaxOpenFields = 32;
// Bounds the pieces one field holds; content arriving after that is discarded, not sent to the
// paragraph.
constexpr std::size_t kMaxPieces = 100'000;
constexpr std::size_t kMaxInstruction = 2'097'151;
constexpr std::size_t kMaxSegmentMarks = 64;

std::string trimmed(std::string_view text) { return std::string(base::trim_whitespace(text)); }

// The innermost field that takes the content, or null when it goes to the paragraph; `drop` is
// set when the content falls into an instruction.
OpenField* receiver(StoryState& story, bool& drop)
{
    drop = false;
    for (auto it = story.fields.rbegin(); it != story.fields.rend(); ++it) {
        if (it->live)
            continue;
        if (it->placed)
            return nullptr;
        if (it->separated)
            return &*it;
        drop = true;
        return nullptr;
    }
    return nullptr;
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

doc::InlineObject field_start(const OpenField& f)
{
    return doc::InlineObject{doc::InlineObject::FieldStart{trimmed(f.instruction), f.locked, f.dirty}};
}

// Tests the position in the variant, so reordering its alternatives changes the answer without a
// compile error.
bool is_drawing(const doc::InlineObject& o)
{
    auto k = o.value.index();
    return k <= 3;  // Image, Graphic, Shape, Group
}

}

void push_text(StoryState& story, ContentBuilder& builder, std::string_view text, const doc::CharProps& props)
{
    bool drop;
    if (OpenField* f = receiver(story, drop)) {
        if (f->pieces.size() < kMaxPieces)
            f->pieces.push_back({std::string(text), props});
        return;
    }
    if (!drop)
        builder.append_text(text, props);
}

// A field stores the text already sanitized, which is why close_field can replay pieces through
// push_text without cleaning them again.
void push_sanitized_text(StoryState& story, ContentBuilder& builder, std::string_view raw,
                         const doc::CharProps& props)
{
    bool drop;
    if (OpenField* f = receiver(story, drop)) {
        if (f->pieces.size() < kMaxPieces)
            f->pieces.push_back({sanitize_flat_text(raw), props});
        return;
    }
    if (!drop)
        builder.append_sanitized_text(raw, props);
}

void push_inline_object(StoryState& story, ContentBuilder& builder, doc::InlineObject object,
                        const doc::CharProps& props)
{
    bool drop;
    if (OpenField* f = receiver(story, drop)) {
        if (f->pieces.size() < kMaxPieces)
            f->pieces.push_back({std::move(object), props});
        return;
    }
    if (!drop)
        builder.append_object(std::move(object), props);
}

void open_field(StoryState& story, const doc::CharProps& props, std::string instruction, bool locked, bool dirty,
                std::string form)
{
    // Once one field is skipped, those opened inside it must be skipped as well. The counter then
    // pairs each skipped start with its own end, and the fields on the stack still meet theirs.
    if (story.fields.size() >= kMaxOpenFields || story.skippedFields != 0) {
        ++story.skippedFields;
        return;
    }
    OpenField f;
    f.instruction = std::move(instruction);
    f.props = props;
    f.locked = locked;
    f.dirty = dirty;
    f.form = std::move(form);
    story.fields.push_back(std::move(f));
}

void add_instruction(StoryState& story, std::string_view text, std::optional<float> size)
{
    if (story.fields.empty())
        return;
    OpenField& f = story.fields.back();
    if (f.separated || f.placed)
        return;
    if (f.instruction.size() > kMaxInstruction)
        return;
    // Records where each run's text begins, together with its size. Adding "PAGE" and then " \n"
    // gives marks at offsets 0 and 4. Past the limit the text is still appended, just without a
    // mark.
    if (f.marks.size() < kMaxSegmentMarks)
        f.marks.push_back({f.instruction.size(), size});
    f.instruction += text;
}

void separate_field(StoryState& story, ContentBuilder& builder)
{
    if (story.skippedFields != 0 || story.fields.empty() || story.fields.back().live)
        return;
    OpenField& f = story.fields.back();
    f.separated = true;
    if (f.placed)
        return;
    // A field inside another's instruction isn't made live, since its result has to end up as text
    // in that instruction.
    if (story.fields.size() >= 2 && story.fields[story.fields.size() - 2].in_instruction())
        return;
    if (keep_field_live(f.instruction)) {
        // Must be set before the start mark is pushed. The field is already separated, so receiver
        // would otherwise pick it and store the mark among its own pieces.
        f.live = true;
        auto start = field_start(f);
        auto props = f.props;
        push_inline_object(story, builder, std::move(start), props);
    }
}

void close_field(StoryState& story, ContentBuilder& builder)
{
    if (story.skippedFields != 0) {
        --story.skippedFields;
        return;
    }
    if (story.fields.empty())
        return;
    // Has to be worked out before the pop, while the enclosing field is still second from the top.
    bool outer_in_instruction = story.fields.size() >= 2 && story.fields[story.fields.size() - 2].in_instruction();
    // Taken off the stack first, so that the pushes below go to the enclosing field or the
    // paragraph and not back into this one.
    OpenField f = std::move(story.fields.back());
    story.fields.pop_back();
    if (f.live) {
        push_inline_object(story, builder, doc::InlineObject{doc::InlineObject::FieldEnd{}}, f.props);
        return;
    }
    if (f.placed)
        return;
    // A live kind that never had a separator gets both marks here, side by side around an empty
    // result.
    if (!outer_in_instruction && !f.separated && keep_field_live(f.instruction)) {
        push_inline_object(story, builder, field_start(f), f.props);
        push_inline_object(story, builder, doc::InlineObject{doc::InlineObject::FieldEnd{}}, f.props);
        return;
    }
    bool expand = false;
    if (!outer_in_instruction) {
        for (const auto& piece : f.pieces) {
            // One field object carries one set of properties. If the field is unmarked but a piece
            // of its result is a tracked deletion, flattening would lose that mark.
            if (piece.props.ins != f.props.ins || piece.props.del != f.props.del)
                expand = true;
            // object_plain_text has no text for a drawing, so a flattened result would lose it.
            if (const auto* o = std::get_if<doc::InlineObject>(&piece.value); o && is_drawing(*o))
                expand = true;
        }
    }
    if (expand) {
        push_inline_object(story, builder, field_start(f), f.props);
        for (auto& piece : f.pieces) {
            if (auto* t = std::get_if<std::string>(&piece.value))
                push_text(story, builder, *t, piece.props);
            else
                push_inline_object(story, builder, std::move(std::get<doc::InlineObject>(piece.value)), piece.props);
        }
        push_inline_object(story, builder, doc::InlineObject{doc::InlineObject::FieldEnd{}}, f.props);
        return;
    }
    std::string result;
    for (const auto& piece : f.pieces) {
        if (const auto* t = std::get_if<std::string>(&piece.value))
            result += *t;
        else
            result += object_plain_text(std::get<doc::InlineObject>(piece.value));
    }
    doc::InlineObject::Field field{trimmed(f.instruction), std::move(result), f.locked, f.dirty, false,
                                   std::move(f.form)};
    if (story.fields.empty() || story.fields.back().placed || story.fields.back().separated) {
        push_inline_object(story, builder, doc::InlineObject{std::move(field)}, f.props);
        return;
    }
    // A field nested in another field's instruction gives that instruction its result text.
    story.fields.back().instruction += field.result;
}

// Gives the text that stands for an object in a flattened field result; kinds not tested here
// contribute an empty string.
std::string object_plain_text(const doc::InlineObject& object)
{
    using IO = doc::InlineObject;
    if (const auto* f = std::get_if<IO::Field>(&object.value))
        return f->result;
    if (const auto* e = std::get_if<IO::Equation>(&object.value))
        return e->linear;
    if (const auto* r = std::get_if<IO::Ruby>(&object.value))
        return r->base;
    if (const auto* o = std::get_if<IO::Opaque>(&object.value))
        return o->text;
    return {};
}

// Decides by the first word, ignoring case and leading space. TOC and BIBLIOGRAPHY must match as
// whole words, so "TOCX" doesn't count, while ADDIN is compared as a prefix of five characters.
bool keep_field_live(std::string_view instruction)
{
    std::size_t i = 0;
    while (i < instruction.size() && is_ascii_space(instruction[i]))
        ++i;
    std::string_view rest = instruction.substr(i);
    std::size_t end = 0;
    while (end < rest.size() && !is_ascii_space(rest[end]))
        ++end;
    // A table of contents and a bibliography show several paragraphs: their end marks tell the
    // result from the text after it, which an update must replace and nothing else.
    const std::string_view name = rest.substr(0, end);
    if (base::equals_ignore_ascii_case(name, "TOC") || base::equals_ignore_ascii_case(name, "BIBLIOGRAPHY"))
        return true;
    return rest.size() >= 5 && base::equals_ignore_ascii_case(rest.substr(0, 5), "ADDIN");
}

// Looks at the whole stack, so an outer field still in its instruction counts even when the
// innermost one has reached its result.
bool in_field_instruction(const StoryState& story)
{
    for (const auto& f : story.fields)
        if (!f.separated)
            return true;
    return false;
}

}
