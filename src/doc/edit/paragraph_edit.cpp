// The only operations that change a paragraph's text, runs and objects. Each keeps the runs normal
// (covering the text exactly, none empty, no two equal neighbours), keeps the n-th U+FFFC standing
// for the n-th object, and ends with a fresh stamp; each validates its offsets before it changes
// anything.
//
// When the runs were normal before the change, only the runs around the changed place can have
// become empty or equal to a neighbour, so the upkeep looks only there; the result is the one a
// rebuild of the whole run list gives, at a cost that does not grow with the number of runs.

#include "doc/paragraph.h"

#include "base/try.h"
#include "base/utf8.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace calvera::doc {

namespace utf8 = base::utf8;

namespace {

using detail::RunUpkeep;

constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";  // U+FFFC
constexpr std::uint64_t kObjectCharLen = 3;

bool valid_offset(std::string_view text, std::uint64_t offset)
{
    return offset <= text.size() && utf8::is_char_boundary(text, static_cast<std::size_t>(offset));
}

tl::unexpected<ModelError> not_boundary(std::uint64_t offset)
{
    return tl::make_unexpected(ModelError::not_char_boundary(offset));
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b)
{
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Rebuilds runs[first, last) in place, runs[first] starting at text offset `start`: each run's end
// is cut to the text and moved forward to a character boundary, empty runs go, a run equal to the
// last one kept joins it (the first keeps its properties). When the span reaches the last run, a
// shortfall at the end of the text is given to the last run kept, or to a new run of the mark.
// Over the whole list this is the full normalisation; over a window it equals the full one as
// long as the runs outside the window are normal and the window includes one untouched neighbour
// on each side of the change.
void normalize_span(std::string_view text, std::vector<Run>& runs, std::size_t first, std::size_t last,
                    std::uint64_t start, const CharProps& mark)
{
    const bool reaches_end = last == runs.size();
    std::uint64_t p = start;
    std::size_t write = first;
    for (std::size_t read = first; read < last; ++read) {
        std::uint64_t end = std::min<std::uint64_t>(saturating_add(p, runs[read].len), text.size());
        while (end < text.size() && !utf8::is_char_boundary(text, static_cast<std::size_t>(end)))
            ++end;
        if (end == p)
            continue;
        if (write > first && *runs[write - 1].props == *runs[read].props) {
            runs[write - 1].len += end - p;
        } else {
            if (write != read)
                runs[write] = std::move(runs[read]);
            runs[write].len = end - p;
            ++write;
        }
        p = end;
    }
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(write), runs.begin() + static_cast<std::ptrdiff_t>(last));
    if (reaches_end && p < text.size()) {
        if (write > 0)
            runs[write - 1].len += text.size() - p;
        else
            runs.push_back(Run{text.size() - p, share_run_props(mark)});
    }
}

void normalize_all(std::string_view text, std::vector<Run>& runs, const CharProps& mark)
{
    normalize_span(text, runs, 0, runs.size(), 0, mark);
}

// Normalises around runs[first_changed, last_changed] when the rest is normal, everything otherwise.
// `start` is the text offset of runs[first_changed - 1], or of runs[0] when first_changed is 0.
void normalize_around(std::string_view text, std::vector<Run>& runs, bool was_normal, std::size_t first_changed,
                      std::size_t last_changed, std::uint64_t start, const CharProps& mark)
{
    if (!was_normal) {
        normalize_all(text, runs, mark);
        return;
    }
    const std::size_t first = first_changed > 0 ? first_changed - 1 : 0;
    const std::size_t last = std::min(runs.size(), saturating_add(last_changed, 2));
    normalize_span(text, runs, first, last, start, mark);
}

bool runs_are_normal(std::string_view text, const std::vector<Run>& runs)
{
    std::uint64_t p = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        if (run.len == 0 || run.len > text.size() - p)
            return false;
        p += run.len;
        if (!utf8::is_char_boundary(text, static_cast<std::size_t>(p)))
            return false;
        if (i > 0 && *runs[i - 1].props == *run.props)
            return false;
    }
    return p == text.size();
}

// The text has already received `len` new bytes at `offset`; the runs still describe the old text.
void insert_run(ParagraphEdit& edit, std::uint64_t offset, std::uint64_t len, const CharProps& props, bool was_normal)
{
    auto& runs = edit.runs();
    std::size_t i = 0;
    std::uint64_t start = 0;
    bool inside = false;
    for (; i < runs.size(); ++i) {
        if (start >= offset)
            break;
        const std::uint64_t end = saturating_add(start, runs[i].len);
        if (offset < end) {
            inside = true;
            break;
        }
        start = end;
    }
    if (inside) {
        // With normal runs an insertion of the run's own properties merges all three pieces
        // back, and any other leaves three pieces that differ from their neighbours.
        if (was_normal && *runs[i].props == props) {
            runs[i].len += len;
            return;
        }
        const std::uint64_t end = start + runs[i].len;
        Run pieces[2] = {Run{len, share_run_props(props)}, Run{end - offset, runs[i].props}};
        runs[i].len = offset - start;
        runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::make_move_iterator(std::begin(pieces)),
                    std::make_move_iterator(std::end(pieces)));
    } else {
        // Between two normal runs the new one can join at most one of them.
        if (was_normal) {
            if (i > 0 && *runs[i - 1].props == props) {
                runs[i - 1].len += len;
                return;
            }
            if (i < runs.size() && *runs[i].props == props) {
                // The first of two equal runs keeps its properties, as a rebuild would keep them.
                runs[i].len += len;
                runs[i].props = share_run_props(props);
                return;
            }
        }
        runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i), Run{len, share_run_props(props)});
    }
    if (!was_normal)
        normalize_all(edit.paragraph().text(), runs, edit.paragraph().mark());
}

std::string without_object_chars(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(kObjectChar); at != std::string_view::npos; at = text.find(kObjectChar, from)) {
        out.append(text.substr(from, at - from));
        from = at + kObjectChar.size();
    }
    out.append(text.substr(from));
    return out;
}

}

void insert_run_at(ParagraphEdit& edit, std::uint64_t offset, std::uint64_t len, const CharProps& props)
{
    insert_run(edit, offset, len, props, false);
    RunUpkeep::set_known_normal(edit);
}

Result<std::uint64_t> insert_text_in_paragraph(Paragraph& paragraph, std::uint64_t offset, std::string_view text,
                                               const CharProps& props)
{
    if (!valid_offset(paragraph.text(), offset))
        return not_boundary(offset);
    std::string cleaned;
    std::string_view bytes = text;
    if (!utf8::is_valid(bytes)) {
        cleaned = utf8::decode_lossy(bytes);
        bytes = cleaned;
    }
    if (bytes.find(kObjectChar) != std::string_view::npos) {
        cleaned = without_object_chars(bytes);
        bytes = cleaned;
    }
    if (bytes.empty())
        return 0;
    const bool was_normal = RunUpkeep::known_normal(paragraph);
    auto edit = paragraph.edit();
    edit.text().insert(static_cast<std::size_t>(offset), bytes);
    insert_run(edit, offset, bytes.size(), props, was_normal);
    RunUpkeep::set_known_normal(edit);
    return bytes.size();
}

Result<void> insert_object_in_paragraph(Paragraph& paragraph, std::uint64_t offset, InlineObject object,
                                        const CharProps& props)
{
    if (!valid_offset(paragraph.text(), offset))
        return not_boundary(offset);
    const bool was_normal = RunUpkeep::known_normal(paragraph);
    const std::size_t index = detail::count_object_chars(paragraph.text(), static_cast<std::size_t>(offset));
    auto edit = paragraph.edit();
    edit.text().insert(static_cast<std::size_t>(offset), kObjectChar);
    auto& objects = edit.objects();
    objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(std::min(index, objects.size())), std::move(object));
    insert_run(edit, offset, kObjectCharLen, props, was_normal);
    RunUpkeep::set_known_normal(edit);
    return {};
}

Result<void> delete_in_paragraph(Paragraph& paragraph, std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t lo = std::min(a, b);
    const std::uint64_t hi = std::max(a, b);
    if (!valid_offset(paragraph.text(), lo))
        return not_boundary(lo);
    if (!valid_offset(paragraph.text(), hi))
        return not_boundary(hi);
    if (lo == hi)
        return {};
    const bool was_normal = RunUpkeep::known_normal(paragraph);
    auto edit = paragraph.edit();
    std::string& text = edit.text();
    auto& runs = edit.runs();

    // An emptied paragraph keeps the look of the text that was in it, while the mark's own
    // revision marks stay.
    if (hi == text.size() && (lo == 0 || runs.empty())) {
        const CharProps* taken = nullptr;
        std::uint64_t end = 0;
        for (const Run& run : runs) {
            end = saturating_add(end, run.len);
            if (end > lo) {
                taken = &*run.props;
                break;
            }
        }
        if (taken) {
            CharProps mark = *taken;
            mark.ins = edit.mark().ins;
            mark.del = edit.mark().del;
            mark.fmtChange = edit.mark().fmtChange;
            edit.mark() = std::move(mark);
        }
    }

    const std::size_t first_object = detail::count_object_chars(text, static_cast<std::size_t>(lo));
    const std::size_t end_object = detail::count_object_chars(text, static_cast<std::size_t>(hi));
    auto& objects = edit.objects();
    // A paragraph with fewer objects than U+FFFC characters loses those it has for the deleted
    // characters, never an object of a character that stays.
    if (first_object < end_object && first_object < objects.size())
        objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(first_object),
                      objects.begin() + static_cast<std::ptrdiff_t>(std::min(end_object, objects.size())));

    text.erase(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));

    std::size_t first_changed = runs.size();
    std::size_t last_changed = 0;
    std::uint64_t window_start = 0;
    std::uint64_t start = 0;
    std::uint64_t previous_start = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::uint64_t end = saturating_add(start, runs[i].len);
        const std::uint64_t low = std::max(lo, start);
        const std::uint64_t high = std::min(hi, end);
        if (high > low) {
            runs[i].len -= std::min(runs[i].len, high - low);
            if (first_changed == runs.size()) {
                first_changed = i;
                window_start = i > 0 ? previous_start : 0;
            }
            last_changed = i;
        }
        previous_start = start;
        start = end;
    }
    if (first_changed == runs.size()) {
        // No run covered the deleted bytes: only a paragraph whose runs fall short gets here.
        normalize_all(text, runs, edit.mark());
    } else {
        normalize_around(text, runs, was_normal, first_changed, last_changed, window_start, edit.mark());
    }
    RunUpkeep::set_known_normal(edit);
    return {};
}

Result<void> delete_in_paragraph_keeping(Paragraph& paragraph, std::uint64_t a, std::uint64_t b,
                                         std::span<const std::uint64_t> keep)
{
    const std::uint64_t lo = std::min(a, b);
    const std::uint64_t hi = std::max(a, b);
    // Checked before the first piece goes, so that a failure leaves the paragraph as it was; the
    // pieces in between start after a kept U+FFFC and so lie on boundaries too.
    if (!valid_offset(paragraph.text(), lo))
        return not_boundary(lo);
    if (!valid_offset(paragraph.text(), hi))
        return not_boundary(hi);
    const std::string_view text = paragraph.text();
    std::vector<std::uint64_t> kept;
    for (const std::uint64_t o : keep) {
        if (o >= lo && hi >= kObjectCharLen && o <= hi - kObjectCharLen && valid_offset(text, o) &&
            text.compare(static_cast<std::size_t>(o), kObjectCharLen, kObjectChar) == 0)
            kept.push_back(o);
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    if (kept.empty())
        return delete_in_paragraph(paragraph, lo, hi);
    std::vector<ByteRange> pieces;
    std::uint64_t from = lo;
    for (const std::uint64_t o : kept) {
        pieces.push_back({from, o});
        from = o + kObjectCharLen;
    }
    pieces.push_back({from, hi});
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (it->start < it->end)
            TRY(delete_in_paragraph(paragraph, it->start, it->end));
    }
    return {};
}

Result<void> apply_char_props(Paragraph& paragraph, std::uint64_t a, std::uint64_t b, const CharPropsEdit& change)
{
    const std::uint64_t lo = std::min(a, b);
    const std::uint64_t hi = std::max(a, b);
    if (!valid_offset(paragraph.text(), lo))
        return not_boundary(lo);
    if (!valid_offset(paragraph.text(), hi))
        return not_boundary(hi);
    if (lo == hi)
        return {};
    const bool was_normal = RunUpkeep::known_normal(paragraph);
    auto edit = paragraph.edit();
    auto& runs = edit.runs();

    // The runs that overlap [lo, hi) are cut into pieces; the others stay as they are.
    std::size_t first = runs.size();
    std::size_t count = 0;
    std::uint64_t window_start = 0;
    std::vector<Run> pieces;
    std::uint64_t start = 0;
    std::uint64_t previous_start = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::uint64_t end = saturating_add(start, runs[i].len);
        if (start < hi && end > lo) {
            if (first == runs.size()) {
                first = i;
                window_start = i > 0 ? previous_start : 0;
                pieces.reserve(runs.size() - i + 2);
            }
            count = i - first + 1;
            const std::uint64_t cut_lo = std::clamp(lo, start, end);
            const std::uint64_t cut_hi = std::clamp(hi, start, end);
            if (cut_lo > start)
                pieces.push_back(Run{cut_lo - start, runs[i].props});
            if (cut_hi > cut_lo) {
                Run middle{cut_hi - cut_lo, runs[i].props};
                change(middle.props.make_mut());
                pieces.push_back(std::move(middle));
            }
            if (end > cut_hi)
                pieces.push_back(Run{end - cut_hi, runs[i].props});
        } else if (start >= hi) {
            break;
        }
        previous_start = start;
        start = end;
    }
    if (first == runs.size()) {
        normalize_all(edit.paragraph().text(), runs, edit.paragraph().mark());
        RunUpkeep::set_known_normal(edit);
        return {};
    }
    // Replace runs[first, first + count) by the pieces with one shift of the tail at most.
    const auto at = runs.begin() + static_cast<std::ptrdiff_t>(first);
    const std::size_t common = std::min(count, pieces.size());
    std::move(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(common), at);
    if (pieces.size() > count)
        runs.insert(at + static_cast<std::ptrdiff_t>(count),
                    std::make_move_iterator(pieces.begin() + static_cast<std::ptrdiff_t>(count)),
                    std::make_move_iterator(pieces.end()));
    else if (pieces.size() < count)
        runs.erase(at + static_cast<std::ptrdiff_t>(pieces.size()), at + static_cast<std::ptrdiff_t>(count));
    normalize_around(edit.paragraph().text(), runs, was_normal, first, first + pieces.size() - 1, window_start,
                     edit.paragraph().mark());
    RunUpkeep::set_known_normal(edit);
    return {};
}

Result<Paragraph> split_paragraph(Paragraph& paragraph, std::uint64_t offset)
{
    if (!valid_offset(paragraph.text(), offset))
        return not_boundary(offset);
    const bool was_normal = RunUpkeep::known_normal(paragraph);
    const bool had_text = !paragraph.text().empty();
    const auto off = static_cast<std::size_t>(offset);
    Paragraph tail;
    {
        auto head = paragraph.edit();
        {
            auto rest = tail.edit();
            std::string& text = head.text();
            const std::uint64_t text_size = text.size();
            rest.text().assign(text, off);
            text.resize(off);

            auto& objects = head.objects();
            if (!objects.empty()) {
                const std::size_t kept_objects = detail::count_object_chars(text, off);
                if (kept_objects < objects.size()) {
                    const auto from = objects.begin() + static_cast<std::ptrdiff_t>(kept_objects);
                    rest.objects().assign(std::make_move_iterator(from), std::make_move_iterator(objects.end()));
                    objects.erase(from, objects.end());
                }
            }

            // i: the first run that ends after the offset; start: where it starts.
            auto& runs = head.runs();
            std::size_t i = 0;
            std::uint64_t start = 0;
            if (was_normal && offset > text_size / 2) {
                // Normal runs end at the end of the text, so a split in the second half finds its
                // run sooner from there; Enter at the end of a long paragraph then walks no run.
                i = runs.size();
                start = text_size;
                while (i > 0 && start > offset) {
                    start -= runs[i - 1].len;
                    --i;
                }
            }
            while (i < runs.size() && saturating_add(start, runs[i].len) <= offset) {
                start += runs[i].len;
                ++i;
            }
            auto& tail_runs = rest.runs();
            const bool straddles = i < runs.size() && start < offset;
            if (i == 0 && !straddles) {
                // Every run goes to the tail: hand over the whole list rather than run by run.
                tail_runs = std::move(runs);
                runs.clear();
            } else {
                tail_runs.reserve(runs.size() - i);
                if (straddles) {
                    // The straddling run: both halves share its properties.
                    tail_runs.push_back(Run{runs[i].len - (offset - start), runs[i].props});
                    runs[i].len = offset - start;
                    ++i;
                }
                tail_runs.insert(tail_runs.end(),
                                 std::make_move_iterator(runs.begin() + static_cast<std::ptrdiff_t>(i)),
                                 std::make_move_iterator(runs.end()));
                runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.end());
            }

            rest.props() = head.props();
            rest.section() = std::move(head.section());
            head.section().reset();
            rest.auto_direction() = head.auto_direction();

            // A new paragraph after a hyperlink does not continue it; Enter at the start leaves
            // the mark with the moved text.
            if (offset == 0 && had_text) {
                rest.mark() = head.mark();
            } else {
                // Normal runs of the head end at the offset, so the last one is what char_props_at
                // would find; that spares a second walk over the runs.
                const auto& head_runs = head.paragraph().runs();
                CharProps mark = was_normal ? (head_runs.empty() ? head.paragraph().mark() : *head_runs.back().props)
                                            : char_props_at(head.paragraph(), offset);
                mark.link.reset();
                if (mark.style == "Hyperlink")
                    mark.style.reset();
                rest.mark() = std::move(mark);
            }

            if (!was_normal)
                normalize_all(rest.paragraph().text(), tail_runs, rest.paragraph().mark());
            RunUpkeep::set_known_normal(rest);
        }
        if (!was_normal)
            normalize_all(head.paragraph().text(), head.runs(), head.paragraph().mark());
        RunUpkeep::set_known_normal(head);
    }
    return tail;
}

void append_paragraph(Paragraph& paragraph, Paragraph other)
{
    const bool was_normal = RunUpkeep::known_normal(paragraph) && RunUpkeep::known_normal(other);
    auto edit = paragraph.edit();
    auto consumed = other.edit();
    auto& runs = edit.runs();
    const std::size_t junction = runs.size();
    const std::uint64_t last_start = junction > 0 ? edit.paragraph().text().size() - runs.back().len : 0;
    edit.text().append(consumed.text());
    runs.insert(runs.end(), std::make_move_iterator(consumed.runs().begin()),
                std::make_move_iterator(consumed.runs().end()));
    edit.objects().insert(edit.objects().end(), std::make_move_iterator(consumed.objects().begin()),
                          std::make_move_iterator(consumed.objects().end()));
    if (consumed.section())
        edit.section() = std::move(consumed.section());
    // Only the two runs at the junction can have become equal neighbours.
    normalize_around(edit.paragraph().text(), runs, was_normal, junction, junction, last_start, edit.paragraph().mark());
    RunUpkeep::set_known_normal(edit);
}

std::size_t normalize_runs(Paragraph& paragraph)
{
    if (RunUpkeep::known_normal(paragraph))
        return paragraph.runs().size();
    if (runs_are_normal(paragraph.text(), paragraph.runs())) {
        RunUpkeep::set_known_normal(paragraph);
        return paragraph.runs().size();
    }
    auto edit = paragraph.edit();
    normalize_all(edit.paragraph().text(), edit.runs(), edit.paragraph().mark());
    RunUpkeep::set_known_normal(edit);
    return edit.paragraph().runs().size();
}

}
