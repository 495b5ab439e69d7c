/*
 * Compares the session's document with a revised one and replaces its body with a single body in
 * which the differences stand as tracked insertions and deletions. Blocks are reduced to
 * normalized text keys and aligned by diff_sequences, and the resulting script is walked to copy,
 * merge or mark them. Paragraphs that face each other in a changed stretch go through the same
 * diff again, on words or characters. A script has to use up both inputs exactly, because the
 * callers advance their own indexes by its steps. Two entries added to the revision list
 * beforehand supply the indexes that inserted and deleted text refers to.
 */
#include "engine/cmd/review/review.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/format_revisions.h"
#include "doc/edit/fragment_blocks.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/tools/autocorrect.h"
#include "engine/cmd/review/review_internal.h"
#include "engine/cmd/routines.h"
#include "engine/io/open_save.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <algorithm>

namespace calvera::engine {

// An option that is true means that this kind of difference counts, so text is folded only where
// an option is off. With both off, "  The  Cat " becomes "the cat".
std::string normalize_compare_text(std::string_view text, const CompareOptions& options)
{
    std::string out;
    if (!options.whiteSpace) {
        bool pending = false;
        for (std::size_t i = 0; i < text.size();) {
            const auto decoded = base::utf8::decode(text, i);
            if (base::is_unicode_whitespace(decoded.scalar)) {
                // White space is only remembered here and written as one space before the next
                // visible character. Leading white space (out still empty) and trailing white
                // space (nothing follows) therefore vanish.
                pending = !out.empty();
            } else {
                if (pending)
                    out += ' ';
                pending = false;
                out.append(text.substr(i, decoded.length));
            }
            i += decoded.length;
        }
    } else {
        out = std::string(text);
    }
    if (!options.caseChanges)
        out = utf8_lower(out);
    return out;
}

// Joined together, the tokens give back the text unchanged, which merge_paragraphs needs to
// rebuild a paragraph. A word keeps the space after it and only the plain space splits, so "a  b"
// gives "a ", " " and "b".
std::vector<std::string> tokenize_for_compare(std::string_view text, bool characters)
{
    std::vector<std::string> out;
    if (characters) {
        for (std::size_t i = 0; i < text.size();) {
            const auto length = base::utf8::decode(text, i).length;
            out.emplace_back(text.substr(i, length));
            i += length;
        }
        return out;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            out.emplace_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        out.emplace_back(text.substr(start));
    return out;
}

namespace {

// Rounds of Myers' walk kept for the way back before the quadratic table is cheaper in memory.
constexpr long kMaxMyersRounds = 4096;

// Myers' greedy walk over diagonals; each round's furthest points (diagonals -d..d) are kept for
// the way back. None when the scripts differ in more than kMaxMyersRounds steps.
std::optional<std::vector<DiffOp>> myers_script(std::span<const std::string> x, std::span<const std::string> y)
{
    const long n = static_cast<long>(x.size());
    const long m = static_cast<long>(y.size());
    const long max = n + m;
    // Slots cover diagonals -max-1 to max+1. Each round reads the neighbours k-1 and k+1, and the
    // spare slot at either end keeps those reads inside the vector.
    std::vector<std::int32_t> v(static_cast<std::size_t>(2 * max + 3), 0);
    const auto at = [&](long k) -> std::int32_t& { return v[static_cast<std::size_t>(k + max + 1)]; };
    std::vector<std::vector<std::int32_t>> trace;
    long found = -1;
    for (long d = 0; d <= max && found < 0; ++d) {
        if (d > kMaxMyersRounds)
            return std::nullopt;
        // Copied before round d writes, so it holds the points round d starts from, which is what
        // the way back has to look up.
        trace.emplace_back(v.begin() + (max + 1 - d), v.begin() + (max + 2 + d));
        // After d steps only diagonals of the same parity as d can be reached. Stepping by 2 also
        // leaves the neighbours with their values from round d-1, so one vector is enough.
        for (long k = -d; k <= d; k += 2) {
            // Diagonal k is i - j. Coming from k+1 keeps i and uses an element of y (insert);
            // coming from k-1 raises i by one (delete). The neighbour further along in x wins, and
            // a tie goes to the delete.
            long i = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
            long j = i - k;
            while (i < n && j < m && x[static_cast<std::size_t>(i)] == y[static_cast<std::size_t>(j)]) {
                ++i;
                ++j;
            }
            at(k) = static_cast<std::int32_t>(i);
            if (i >= n && j >= m) {
                found = d;
                break;
            }
        }
    }
    std::vector<DiffOp> backwards;
    long i = n;
    long j = m;
    for (long d = found; d > 0; --d) {
        const auto& previous = trace[static_cast<std::size_t>(d)];
        // The snapshot of round d holds diagonals -d..d.
        const auto before = [&](long k) { return static_cast<long>(previous[static_cast<std::size_t>(k + d)]); };
        const long k = i - j;
        // Has to repeat the choice of the forward walk, ties included, or the way back would leave
        // the path that was found. For x = a, b and y = b, round 1 ends on diagonal 1: this emits
        // Keep, then Delete, which reversed reads Delete, Keep.
        const bool down = k == -d || (k != d && before(k - 1) < before(k + 1));
        const long prev_k = down ? k + 1 : k - 1;
        const long prev_i = before(prev_k);
        const long prev_j = prev_i - prev_k;
        while (i > prev_i && j > prev_j) {
            backwards.push_back(DiffOp::Keep);
            --i;
            --j;
        }
        backwards.push_back(down ? DiffOp::Insert : DiffOp::Delete);
        i = prev_i;
        j = prev_j;
    }
    // Round 0 makes no edit, so whatever is left lies on diagonal 0 and consists of matches.
    while (i > 0 && j > 0) {
        backwards.push_back(DiffOp::Keep);
        --i;
        --j;
    }
    return std::vector<DiffOp>(backwards.rbegin(), backwards.rend());
}

// The longest-common-subsequence table, filled from the end; a tie deletes first.
std::vector<DiffOp> table_script(std::span<const std::string> x, std::span<const std::string> y)
{
    const std::size_t n = x.size();
    const std::size_t m = y.size();
    // cell(i, j) is the length of the longest common subsequence of x from i on and y from j on.
    // The extra row and column stay 0 and stand for a side that is used up.
    std::vector<std::uint32_t> table((n + 1) * (m + 1), 0);
    const auto cell = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return table[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;)
            cell(i, j) = x[i] == y[j] ? cell(i + 1, j + 1) + 1 : std::max(cell(i + 1, j), cell(i, j + 1));
    }
    std::vector<DiffOp> out;
    std::size_t i = 0;
    std::size_t j = 0;
    // For x = a, b and y = b, a both neighbours of cell(0, 0) hold 1, so the script is Delete a,
    // Keep b, Insert a.
    while (i < n && j < m) {
        if (x[i] == y[j]) {
            out.push_back(DiffOp::Keep);
            ++i;
            ++j;
        } else if (cell(i + 1, j) >= cell(i, j + 1)) {
            out.push_back(DiffOp::Delete);
            ++i;
        } else {
            out.push_back(DiffOp::Insert);
            ++j;
        }
    }
    // One side is used up by now, so at most one of these two lines adds anything.
    out.insert(out.end(), n - i, DiffOp::Delete);
    out.insert(out.end(), m - j, DiffOp::Insert);
    return out;
}

}

// Every element of a ends up in a Keep or a Delete and every element of b in a Keep or an Insert,
// in order. Equal ends are peeled off first, so the costly search sees only the middle.
std::vector<DiffOp> diff_sequences(std::span<const std::string> a, std::span<const std::string> b)
{
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    std::size_t suffix = 0;
    // Counting only what the prefix left over keeps an element from being matched twice. With a =
    // x and b = x, x the prefix takes 1 and the suffix stays 0, giving Keep, Insert.
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    std::vector<DiffOp> script(prefix, DiffOp::Keep);
    const auto middle_a = a.subspan(prefix, a.size() - prefix - suffix);
    const auto middle_b = b.subspan(prefix, b.size() - prefix - suffix);
    // Beyond the first kMaxDiffElements of each middle, elements are never matched.
    const auto x = middle_a.first(std::min(middle_a.size(), kMaxDiffElements));
    const auto y = middle_b.first(std::min(middle_b.size(), kMaxDiffElements));
    // These stay 0 when either middle is empty; the other middle then becomes deletes or inserts
    // as a whole.
    std::size_t used_a = 0;
    std::size_t used_b = 0;
    if (!x.empty() && !y.empty()) {
        auto middle = myers_script(x, y);
        if (!middle)
            middle = table_script(x, y);
        script.insert(script.end(), middle->begin(), middle->end());
        used_a = x.size();
        used_b = y.size();
    }
    // Elements past the cap follow as plain deletes and then inserts, so the script still covers
    // both sequences in full.
    script.insert(script.end(), middle_a.size() - used_a, DiffOp::Delete);
    script.insert(script.end(), middle_b.size() - used_b, DiffOp::Insert);
    script.insert(script.end(), suffix, DiffOp::Keep);
    return script;
}

namespace {

// Counted in Unicode scalars for each side. If either paragraph is longer, merge_paragraphs
// compares words even when characters were asked for.
constexpr std::size_t kMaxCharacterCompare = 2000;

// Blocks with equal keys count as the same block, so formatting plays no part in the alignment.
std::string block_key(const doc::Block& block, const CompareOptions& options)
{
    if (const auto* paragraph = block.paragraph())
        return normalize_compare_text(doc::visible_text(*paragraph), options);
    // The length is passed because the literal starts with a NUL and would otherwise give an empty
    // string. The prefix keeps a table from matching a paragraph with the same text.
    std::string key("\0table\0", 7);
    key += normalize_compare_text(doc::fragment_plain_text(std::span<const doc::Block>(&block, 1)), options);
    return key;
}

// Declared early because marked_block and mark_blocks call each other, once per level of nested
// tables.
void mark_blocks(doc::BlockList& blocks, bool deleted, std::uint32_t revision, std::size_t depth);

// A copy with every run and mark of it marked inserted or deleted, into tables 16 deep.
doc::Block marked_block(const doc::Block& block, bool deleted, std::uint32_t revision, std::size_t depth)
{
    doc::Block copy = block;
    if (auto* paragraph = copy.paragraph()) {
        (void)doc::apply_char_props(*paragraph, 0, paragraph->text().size(), [&](doc::CharProps& c) {
            (deleted ? c.del : c.ins) = revision;
        });
        auto edit = paragraph->edit();
        (deleted ? edit.mark().del : edit.mark().ins) = revision;
    } else if (auto* table = copy.table(); table && depth < 16) {
        // Marks go on the paragraphs inside the cells; the rows and cells themselves get none
        // here.
        for (auto& row : table->rows) {
            for (auto& cell : row.cells)
                mark_blocks(cell.blocks, deleted, revision, depth + 1);
        }
    }
    return copy;
}

void mark_blocks(doc::BlockList& blocks, bool deleted, std::uint32_t revision, std::size_t depth)
{
    // Each handle is pointed at a new marked copy and is not written through, so the block it held
    // before stays as it was.
    for (auto& handle : blocks)
        handle = doc::share_block(marked_block(*handle, deleted, revision, depth));
}

// Puts both versions into one paragraph: kept and inserted tokens come from q, deleted ones from
// p. Comparing "red cat" with "red dog" by words gives the text "red catdog", with "cat" marked
// del and "dog" marked ins.
doc::Paragraph merge_paragraphs(const doc::Paragraph& p, const doc::Paragraph& q, const CompareOptions& options,
                                std::uint32_t ins, std::uint32_t del, std::uint64_t& changes)
{
    const std::string old_text = doc::visible_text(p);
    const std::string new_text = doc::visible_text(q);
    const bool characters = options.characters && base::utf8::scalar_count(old_text) <= kMaxCharacterCompare &&
                            base::utf8::scalar_count(new_text) <= kMaxCharacterCompare;
    const auto old_tokens = tokenize_for_compare(old_text, characters);
    const auto new_tokens = tokenize_for_compare(new_text, characters);
    // Keys line up with tokens index by index, so a script computed on the keys can be applied to
    // the tokens.
    std::vector<std::string> old_keys;
    std::vector<std::string> new_keys;
    for (const auto& t : old_tokens)
        old_keys.push_back(normalize_compare_text(t, options));
    for (const auto& t : new_tokens)
        new_keys.push_back(normalize_compare_text(t, options));
    doc::Paragraph merged = doc::new_paragraph();
    {
        auto edit = merged.edit();
        edit.set_props(q.props());
    }
    // All merged text starts from the props of p's first run, while the paragraph props above come
    // from q.
    const doc::CharProps base = p.runs().empty() ? doc::CharProps{} : *p.runs().front().props;
    std::size_t i = 0;
    std::size_t j = 0;
    bool changed = false;
    for (const auto op : diff_sequences(old_keys, new_keys)) {
        doc::CharProps props = base;
        std::string_view text;
        if (op == DiffOp::Keep) {
            // Equal keys can hide different text, such as "The" and "the" when case is ignored;
            // the revised form is used then.
            text = new_tokens[j++];
            ++i;
        } else if (op == DiffOp::Delete) {
            text = old_tokens[i++];
            props.del = del;
            changed = true;
        } else {
            text = new_tokens[j++];
            props.ins = ins;
            changed = true;
        }
        (void)doc::insert_text_in_paragraph(merged, merged.text().size(), text, props);
    }
    (void)changed;
    ++changes;
    return merged;
}

// Paragraphs inserted or deleted whole at the end of the body take their break from the paragraph
// before them: the last paragraph's own mark can never go, so its text would leave an empty
// paragraph behind on accepting a deletion or rejecting an insertion.
void shift_trailing_marks(doc::BlockList& body)
{
    std::size_t first = body.size();
    while (first > 0) {
        const auto* paragraph = body[first - 1]->paragraph();
        if (!paragraph || !(paragraph->mark().ins || paragraph->mark().del))
            break;
        --first;
    }
    // Without a marked stretch at the end there is nothing to move, and without a paragraph
    // directly before it there is nowhere to move the first mark to.
    if (first == body.size() || first == 0 || !body[first - 1]->paragraph())
        return;
    // Going forwards, each paragraph takes its successor's mark before that one is overwritten. A,
    // B(ins), C(ins) becomes A(ins), B(ins), C, so the breaks after A and B go together with the
    // text of B and C.
    for (std::size_t i = first - 1; i + 1 < body.size(); ++i) {
        const auto& next = body[i + 1]->paragraph()->mark();
        const auto ins = next.ins;
        const auto del = next.del;
        auto edit = doc::make_block_mut(body[i]).paragraph()->edit();
        edit.mark().ins = ins;
        edit.mark().del = del;
    }
    auto edit = doc::make_block_mut(body.back()).paragraph()->edit();
    edit.mark().ins.reset();
    edit.mark().del.reset();
}

}

// Parameter checks and file opening come before the first write to the session, so a command that
// fails leaves the session's document as it was.
Result<json::Value> compare_documents(Session& session, const json::Value& params)
{
    const auto* text = params.get("text");
    const auto* path = params.get("path");
    if (!params.is_object() || !((text && text->is_string()) || (path && path->is_string())))
        return tl::make_unexpected(CommandError::bad_params("`path` or `text` of the revised document is required"));
    doc::Document revised;
    // `text` wins when both parameters are strings.
    if (text && text->is_string()) {
        revised = doc::document_from_plain_text(text->str());
    } else {
        auto opened = TRY(open_path_with_locale(path->str(), std::nullopt, session_locale(session)));
        revised = std::move(opened.document);
    }
    std::string show_in = "original";
    if (const auto* value = params.get("showIn"); value && value->is_string()) {
        show_in = std::string(value->str());
        if (show_in != "original" && show_in != "revised" && show_in != "new")
            return tl::make_unexpected(
                CommandError::bad_params("`showIn` is \"original\", \"revised\" or \"new\""));
    }
    bool original_opened = false;
    if (const auto* original = params.get("original"); original && original->is_string()) {
        auto opened = TRY(open_path_with_locale(original->str(), std::nullopt, session_locale(session)));
        session.document = std::move(opened.document);
        doc::normalize_document(session.document);
        original_opened = true;
    }
    CompareOptions options;
    // Any string other than these two selects words; without a string the default of
    // CompareOptions holds.
    if (const auto* level = params.get("level"); level && level->is_string())
        options.characters = level->str() == "character" || level->str() == "char";
    auto flag = [&](std::string_view key) {
        // Only an explicit false switches an option off; a missing or non-boolean value counts as
        // true.
        const auto* value = params.get(key);
        return !(value && value->is_bool() && !value->boolean());
    };
    options.caseChanges = flag("caseChanges");
    options.whiteSpace = flag("whiteSpace");
    options.formatting = flag("formatting");
    json::Array not_honoured;
    for (std::string_view key : {"moves", "comments", "headersFooters", "footnotes", "textBoxes", "fields"}) {
        // Presence is enough, so a key sent with the value false is reported as well.
        if (params.get(key))
            not_honoured.emplace_back(key);
    }
    std::string author = session.author;
    if (const auto* value = params.get("author"); value && value->is_string()) {
        const auto trimmed = base::trim_whitespace(value->str());
        if (!trimmed.empty())
            author = std::string(trimmed);
    }

    auto& document = session.document;
    const std::string date = utc_now_iso8601();
    auto& revisions = document.revisions.make_mut();
    // Text refers to a revision by its index in this list. With 3 entries present, insertions get
    // 3 and deletions 4, so the two entries below must be pushed in this order.
    const auto ins = static_cast<std::uint32_t>(revisions.size());
    const auto del = ins + 1;
    revisions.push_back({doc::RevisionKind::Insert, author, date, {}});
    revisions.push_back({doc::RevisionKind::Delete, author, date, {}});

    const doc::BlockList& a = document.body;
    const doc::BlockList& b = revised.body;
    std::vector<std::string> a_keys;
    std::vector<std::string> b_keys;
    for (const auto& block : a)
        a_keys.push_back(block_key(*block, options));
    for (const auto& block : b)
        b_keys.push_back(block_key(*block, options));
    const auto script = diff_sequences(a_keys, b_keys);

    // Built separately because a is document.body itself and is read until the loop ends.
    doc::BlockList body;
    std::uint64_t changes = 0;
    std::size_t i = 0;
    std::size_t j = 0;
    for (std::size_t s = 0; s < script.size();) {
        if (script[s] == DiffOp::Keep) {
            const auto* p = a[i]->paragraph();
            const auto* q = b[j]->paragraph();
            if (p && q) {
                doc::Paragraph copy = *q;
                // Keys can be equal while the texts differ, when case or white space is ignored.
                // Formats are compared only where the text is identical.
                if (options.formatting && p->text() == q->text()) {
                    const auto before = revisions.size();
                    doc::record_paragraph_format_changes(*p, copy, revisions, author, date);
                    // Counts once per paragraph. The second test covers a copy that was altered
                    // without the revision list growing.
                    if (revisions.size() != before || !doc::paragraph_content_eq(copy, *q))
                        ++changes;
                }
                body.push_back(doc::share_block(doc::Block(std::move(copy))));
            } else {
                body.push_back(b[j]);
            }
            ++i;
            ++j;
            ++s;
            continue;
        }
        // Collects a stretch between two Keeps as d deleted and k inserted blocks, in whatever
        // order the script has them. Such blocks are consecutive in both inputs, so a[i + t] can
        // be paired with b[j + t].
        std::size_t d = 0;
        std::size_t k = 0;
        while (s < script.size() && script[s] != DiffOp::Keep) {
            (script[s] == DiffOp::Delete ? d : k) += 1;
            ++s;
        }
        // With d = 2 and k = 3, the first two blocks are paired and the third is inserted whole,
        // which adds 3 to the changes.
        for (std::size_t t = 0; t < std::max(d, k); ++t) {
            const doc::Block* p = t < d ? &*a[i + t] : nullptr;
            const doc::Block* q = t < k ? &*b[j + t] : nullptr;
            if (p && q && p->is_paragraph() && q->is_paragraph()) {
                // The stretch is counted below by max(d, k), so the count kept by merge_paragraphs
                // is dropped.
                std::uint64_t ignored = 0;
                body.push_back(doc::share_block(
                    doc::Block(merge_paragraphs(*p->paragraph(), *q->paragraph(), options, ins, del, ignored))));
                continue;
            }
            // A pair that is not two paragraphs stays unmerged: the old block is marked deleted
            // and the new one follows it, marked inserted.
            if (p)
                body.push_back(doc::share_block(marked_block(*p, true, del, 0)));
            if (q)
                body.push_back(doc::share_block(marked_block(*q, false, ins, 0)));
        }
        changes += std::max(d, k);
        i += d;
        j += k;
    }
    shift_trailing_marks(body);
    document.body = std::move(body);
    doc::normalize_document(document);
    // `showIn` decides nothing but this. The session keeps its file path and name only if its own
    // document was compared under "original"; "revised" and "new" act alike.
    if (show_in != "original" || original_opened) {
        session.file_path.reset();
        session.unsaved_name.reset();
    }
    // The old selection referred to the body that was just replaced, so the caret goes to the
    // start of the new one.
    session.selection = selection_caret(doc::story_start_pos(document, doc::StoryRef::body()));
    return json::Value::object({{"changes", json::Value(changes)},
                                {"author", json::Value(author)},
                                {"notHonoured", json::Value(std::move(not_honoured))}});
}

}
