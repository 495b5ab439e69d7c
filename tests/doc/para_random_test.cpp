// Mixed edits on mixed Arabic, Latin and emoji text with object characters, checked after every
// step against a byte-by-byte model of the text, its formatting and its objects, and against the
// same edit on a copy whose runs are not known to be normal (so the full rebuild of the run list
// runs there, and the windowed upkeep must agree with it).

#include "base/utf8.h"
#include "doc/paragraph.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace calvera::doc {
namespace {

// Three bytes long in UTF-8, which is where the steps of 3 in the searches and erasures below come
// from.
constexpr std::string_view kObj = "\xEF\xBF\xBC";

std::vector<CharProps> palette()
{
    // Entry 0 stays unset. Several entries differ by one property that the formatting step
    // changes: setting bold on entry 0 gives entry 1, and size 14 gives entry 3, so edits often
    // create equal neighbours that must be merged.
    std::vector<CharProps> props(6);
    props[1].bold = true;
    props[2].italic = true;
    props[3].size = 14;
    props[4].font = "Amiri";
    props[4].rtl = true;
    props[5].bold = true;
    props[5].lang = "ar-SA";
    return props;
}

// Offsets are cut at code points, not at visible characters, so a later edit may land inside the
// joined emoji or between a letter and its vowel mark. The piece with U+FFFC tests that inserting
// text strips object characters.
const std::vector<std::string> kPieces = {
    "abc", "Hello ", "\u0645\u0631\u062D\u0628\u0627", "\u0643\u064E\u062A\u064E\u0628\u064E", " ", "\u00E9",
    "\U0001F469\u200D\U0001F4BB", "\U0001F1EF\U0001F1F5", "x" + std::string(kObj) + "y", "\u0644\u0627 ",
};

// What the paragraph must hold: its text, the properties of every byte and the objects' names.
struct Model {
    std::string text;
    // One entry for each byte of text, so the two must grow and shrink together.
    std::vector<CharProps> bytes;
    // Entry n names the object of the nth U+FFFC in text.
    std::vector<std::string> objects;
};

InlineObject named(const std::string& name)
{
    // A bookmark's name serves as the object's identity, which shows whether the right object was
    // moved or removed.
    InlineObject::BookmarkStart b;
    b.name = name;
    return InlineObject{b};
}

std::size_t count_objects(std::string_view text, std::size_t end)
{
    std::size_t n = 0;
    // Counts object characters that start before end, which is also the list index of an object
    // inserted at end. With objects at 1 and 5, an end of 5 gives 1.
    for (std::size_t at = text.find(kObj); at != std::string_view::npos && at < end; at = text.find(kObj, at + 3))
        ++n;
    return n;
}

void check_invariants(const Paragraph& p, const Model& model)
{
    // A failed assertion here returns from this function alone, so the caller has to ask for fatal
    // failures itself.
    ASSERT_EQ(p.text(), model.text);
    std::uint64_t covered = 0;
    for (std::size_t i = 0; i < p.runs().size(); ++i) {
        const doc::Run& run = p.runs()[i];
        ASSERT_GT(run.len, 0u) << "empty run " << i;
        if (i > 0) {
            // Neighbouring runs with equal properties must have been merged, which gives each
            // formatting a single run list.
            ASSERT_FALSE(*run.props == *p.runs()[i - 1].props) << "equal neighbours at " << i;
        }
        for (std::uint64_t b = covered; b < covered + run.len; ++b)
            ASSERT_EQ(*run.props, model.bytes.at(b)) << "byte " << b;
        covered += run.len;
        // A run may not end inside a character.
        ASSERT_TRUE(base::utf8::is_char_boundary(p.text(), covered));
    }
    ASSERT_EQ(covered, p.text().size());
    ASSERT_EQ(count_objects(p.text(), p.text().size()), p.objects().size());
    ASSERT_EQ(p.objects().size(), model.objects.size());
    for (std::size_t i = 0; i < model.objects.size(); ++i)
        ASSERT_EQ(std::get<InlineObject::BookmarkStart>(p.objects()[i].value).name, model.objects[i]);
}

// A copy whose runs the upkeep may not assume normal.
Paragraph unverified(const Paragraph& p)
{
    Paragraph copy = p;
    {
        // No run is changed. Asking for mutable access is enough to lose the normal state, and the
        // block closes the edit before the copy is returned.
        auto edit = copy.edit();
        (void)edit.runs();
    }
    return copy;
}

std::uint64_t boundary_at_or_before(std::string_view text, std::uint64_t offset)
{
    // The offset is clamped first because the callers may pass one byte past the end.
    return base::utf8::floor_boundary(text, std::min<std::uint64_t>(offset, text.size()));
}

TEST(ParagraphRandomEdits, RunsCoverTheTextAfterEveryEdit)
{
    const auto props = palette();
    // The fixed seed repeats the same edits on each run with the same standard library, so a
    // reported step number can be reached again.
    std::mt19937 rng(20240611);
    // n must be at least 1, as n - 1 would wrap around at zero.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    auto offset_in = [&](const std::string& text) -> std::uint64_t {
        // Mostly boundaries, sometimes a byte inside a character or past the end.
        const std::uint64_t raw = std::uniform_int_distribution<std::uint64_t>(0, text.size() + 1)(rng);
        // One draw in eight keeps the raw offset, which may be invalid; the others are moved back
        // to a boundary so that most edits succeed.
        return pick(8) == 0 ? raw : boundary_at_or_before(text, raw);
    };
    auto valid = [](const std::string& text, std::uint64_t off) {
        return off <= text.size() && base::utf8::is_char_boundary(text, off);
    };

    Paragraph p = new_paragraph();
    Model model;
    int next_name = 0;
    int failures = 0;
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Taken afresh in each step, so both paragraphs start from the same content and differ in
        // whether their runs are known to be normal.
        Paragraph reference = unverified(p);
        const Paragraph before = p;
        // Above 400 bytes the choice is limited to operations 2 to 5, which never insert, so the
        // text stays short enough for the byte-by-byte check. Below that, text insertion has two
        // of the seven numbers.
        const std::size_t op = model.text.size() > 400 ? 2 + pick(4) : pick(7);
        bool ok = true;
        switch (op) {
        case 0:
        case 6: {
            const std::uint64_t off = offset_in(model.text);
            const std::string& piece = kPieces[pick(kPieces.size())];
            const CharProps& with = props[pick(props.size())];
            auto got = insert_text_in_paragraph(p, off, piece, with);
            auto ref = insert_text_in_paragraph(reference, off, piece, with);
            ok = got.has_value();
            ASSERT_EQ(ok, ref.has_value());
            ASSERT_EQ(ok, valid(model.text, off));
            if (ok) {
                std::string clean = piece;
                for (std::size_t at; (at = clean.find(kObj)) != std::string::npos;)
                    clean.erase(at, 3);
                // The call reports the bytes really inserted: the five-byte piece of x, an object
                // character and y counts as 2.
                ASSERT_EQ(*got, clean.size());
                model.text.insert(off, clean);
                model.bytes.insert(model.bytes.begin() + off, clean.size(), with);
            }
            break;
        }
        case 1: {
            const std::uint64_t off = offset_in(model.text);
            const CharProps& with = props[pick(props.size())];
            const std::string name = "o" + std::to_string(next_name++);
            auto got = insert_object_in_paragraph(p, off, named(name), with);
            auto ref = insert_object_in_paragraph(reference, off, named(name), with);
            ok = got.has_value();
            ASSERT_EQ(ok, ref.has_value());
            ASSERT_EQ(ok, valid(model.text, off));
            if (ok) {
                // An object that starts at off is not counted, so the new name goes in front of
                // it, just as the new character does in the text.
                model.objects.insert(model.objects.begin() + count_objects(model.text, off), name);
                model.text.insert(off, kObj);
                model.bytes.insert(model.bytes.begin() + off, 3, with);
            }
            break;
        }
        case 2:
        case 3: {
            std::uint64_t a = offset_in(model.text);
            // Operation 2 picks two free offsets, often in reverse order. Operation 3 deletes at
            // most 11 bytes from a, to stay near run borders and single characters.
            std::uint64_t b = op == 3 ? std::min<std::uint64_t>(a + pick(12), model.text.size() + 1) : offset_in(model.text);
            if (op == 3)
                b = pick(8) == 0 ? b : boundary_at_or_before(model.text, b);
            std::vector<std::uint64_t> keep;
            const bool keeping = pick(3) == 0;
            if (keeping) {
                // Kept objects are drawn from the whole text, so some lie outside the deleted
                // range and must have no effect.
                for (std::size_t at = model.text.find(kObj); at != std::string::npos; at = model.text.find(kObj, at + 3)) {
                    if (pick(2) == 0)
                        keep.push_back(at);
                }
            }
            auto got = keeping ? delete_in_paragraph_keeping(p, a, b, keep) : delete_in_paragraph(p, a, b);
            auto ref = keeping ? delete_in_paragraph_keeping(reference, a, b, keep) : delete_in_paragraph(reference, a, b);
            ok = got.has_value();
            ASSERT_EQ(ok, ref.has_value());
            ASSERT_EQ(ok, valid(model.text, a) && valid(model.text, b));
            if (ok) {
                // Either order of the offsets is valid and means the same range.
                const std::uint64_t lo = std::min(a, b);
                const std::uint64_t hi = std::max(a, b);
                std::vector<bool> kept(model.text.size(), false);
                for (const std::uint64_t k : keep) {
                    if (k >= lo && k + 3 <= hi)
                        kept[k] = kept[k + 1] = kept[k + 2] = true;
                }
                std::vector<std::size_t> gone;
                // The list indexes are counted in the old text, so this has to happen before the
                // model's text is replaced.
                for (std::size_t at = model.text.find(kObj, lo); at != std::string::npos && at + 3 <= hi;
                     at = model.text.find(kObj, at + 3)) {
                    if (!kept[at])
                        gone.push_back(count_objects(model.text, at));
                }
                // Erasing from the back keeps the remaining indexes right. For 1 and 3, erasing 1
                // first would move the object of index 3 to index 2.
                for (auto it = gone.rbegin(); it != gone.rend(); ++it)
                    model.objects.erase(model.objects.begin() + *it);
                std::string text;
                std::vector<CharProps> bytes;
                for (std::size_t i = 0; i < model.text.size(); ++i) {
                    if (i < lo || i >= hi || kept[i]) {
                        text += model.text[i];
                        bytes.push_back(model.bytes[i]);
                    }
                }
                model.text = std::move(text);
                model.bytes = std::move(bytes);
            }
            break;
        }
        case 4: {
            const std::uint64_t a = offset_in(model.text);
            const std::uint64_t b = offset_in(model.text);
            const std::size_t choice = pick(3);
            // The same change is applied to the paragraph's runs and to the model's single bytes,
            // so both must reach the same properties by different routes.
            auto change = [choice](CharProps& c) {
                if (choice == 0)
                    c.bold = true;
                else if (choice == 1)
                    c.bold.reset();
                else
                    c.size = 14;
            };
            auto got = apply_char_props(p, a, b, change);
            auto ref = apply_char_props(reference, a, b, change);
            ok = got.has_value();
            ASSERT_EQ(ok, ref.has_value());
            ASSERT_EQ(ok, valid(model.text, a) && valid(model.text, b));
            if (ok) {
                for (std::uint64_t i = std::min(a, b); i < std::max(a, b); ++i)
                    change(model.bytes[i]);
            }
            break;
        }
        case 5: {
            const std::uint64_t off = offset_in(model.text);
            auto got = split_paragraph(p, off);
            auto ref = split_paragraph(reference, off);
            ok = got.has_value();
            ASSERT_EQ(ok, ref.has_value());
            ASSERT_EQ(ok, valid(model.text, off));
            if (ok) {
                ASSERT_TRUE(paragraph_content_eq(*got, *ref));
                // The model itself keeps the whole text, because the halves are joined again
                // below. Its tail is cut out here just to check the new paragraph.
                Model tail{model.text.substr(off), {model.bytes.begin() + off, model.bytes.end()}, {}};
                const std::size_t head_objects = count_objects(model.text, off);
                tail.objects.assign(model.objects.begin() + head_objects, model.objects.end());
                check_invariants(*got, tail);
                ASSERT_TRUE(paragraph_content_eq(p, reference));
                // Join the halves again, as deleting the paragraph end would.
                append_paragraph(p, std::move(*got));
                // After the join, the checks below the switch also prove that equal formatting on
                // both sides of the cut became one run again.
                append_paragraph(reference, std::move(*ref));
            }
            break;
        }
        }
        if (!ok) {
            ++failures;
            // A refused edit must leave no trace: the content is unchanged and the stamp is not
            // renewed either.
            ASSERT_TRUE(paragraph_content_eq(p, before));
            ASSERT_EQ(p.stamp(), before.stamp());
        }
        ASSERT_TRUE(paragraph_content_eq(p, reference));
        check_invariants(p, model);
        // Needed because a fatal failure inside check_invariants does not leave this function, and
        // the loop would go on with a paragraph that no longer matches the model.
        if (HasFatalFailure())
            return;
    }
    // The run exercised both outcomes.
    EXPECT_GT(failures, 100);
    EXPECT_GT(p.objects().size(), 0u);
}

}
}
