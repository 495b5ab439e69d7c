// Envelopes and labels: a page of an envelope size with the return and delivery addresses, and a
// sheet of adhesive labels as a borderless table over the labels of a product.

#include "engine/cmd/mailings/mailings.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/edit/table_edit.h"
#include "doc/paragraph.h"
#include "doc/props/bounds.h"
#include "doc/story.h"
#include "engine/cmd/mailings/merge_fields.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <array>
#include <cmath>

namespace calvera::engine {

namespace {

// Builds two kinds of mailing page from the command's parameters and the mail merge list.
// envelopes settles a page size, lays out the return address, blank paragraphs and the indented
// delivery address as one block list, then either puts it in front of the body as a section of its
// own or makes it a new document. labels turns a product's measurements into a table that matches
// the sheet, fills the cells and replaces the document. Both settle what they can refuse, the size
// or the product, before they change the session. Lengths are in points.
constexpr std::string_view kNoSpacing = "NoSpacing";

// The longer side is the width in each entry: envelope_page returns a named size as it stands and
// sorts only the sides given as numbers.
struct EnvelopeSize {
    std::string_view name;
    float width;
    float height;
};

// The first entry is the size used when none is asked for, so the order matters. The names start
// with "Envelope " because envelope_page cuts that many characters off to get the short name; a
// name without the prefix would lose its own first nine.
constexpr std::array kEnvelopeSizes = {
    EnvelopeSize{"Envelope #10", 684, 297},      EnvelopeSize{"Envelope #9", 639, 279},
    EnvelopeSize{"Envelope Monarch", 540, 279},  EnvelopeSize{"Envelope DL", 623.6f, 311.8f},
    EnvelopeSize{"Envelope C4", 918.4f, 649.1f}, EnvelopeSize{"Envelope C5", 649.1f, 459.2f},
    EnvelopeSize{"Envelope C6", 459.2f, 323.1f}, EnvelopeSize{"Envelope B5", 708.7f, 498.9f},
};
constexpr std::string_view kDefaultDelivery = "Recipient Name\nStreet Address\nCity, ST 00000";
constexpr float kEnvelopeMargin = 22;
constexpr float kEnvelopeEdge = 36;
constexpr float kMinEnvelopeSide = 144;
constexpr float kMaxEnvelopeSide = doc::kMaxLength;
constexpr float kReturnSize = 10;
// A share of the page width, not a length: on the default page of 684 pt the delivery lines are
// indented by 0.42 × 684, about 287 pt.
constexpr float kDeliveryIndent = 0.42f;

// The pitches run from one label's edge to the same edge of the next, so pitch minus width or
// height is the gap between two labels. top and side become the page's top and left margins. The
// entries below are filled by position, so moving a field here shifts their values.
struct LabelProduct {
    std::string_view name;
    std::string_view purpose;
    std::string_view paper;
    std::uint32_t cols;
    std::uint32_t rows;
    float width;
    float height;
    float top;
    float side;
    float pitch_h;
    float pitch_v;
};

// An inch is 72 points or 25.4 mm, so mm(63.5f) gives 180.
constexpr float mm(float millimetres) { return millimetres * 72.0f / 25.4f; }

// The first entry is the default product. In these entries pitch_v equals the height, so labels
// touch from top to bottom and gaps arise only between columns.
constexpr std::array kLabelProducts = {
    LabelProduct{"letter-3x10", "address", "Letter", 3, 10, 189, 72, 36, 13.5f, 198, 72},
    LabelProduct{"letter-2x10", "address", "Letter", 2, 10, 288, 72, 36, 11.25f, 301.5f, 72},
    LabelProduct{"letter-2x7", "address", "Letter", 2, 7, 288, 96, 60, 11.25f, 301.5f, 96},
    LabelProduct{"letter-2x5", "shipping", "Letter", 2, 5, 288, 144, 36, 11.25f, 301.5f, 144},
    LabelProduct{"letter-4x20", "return", "Letter", 4, 20, 126, 36, 36, 21.6f, 147.6f, 36},
    LabelProduct{"a4-3x7", "address", "A4", 3, 7, mm(63.5f), mm(38.1f), mm(15.15f), mm(7.21f), mm(66.04f), mm(38.1f)},
    LabelProduct{"a4-2x7", "address", "A4", 2, 7, mm(99.1f), mm(38.1f), mm(15.15f), mm(4.65f), mm(101.6f), mm(38.1f)},
    LabelProduct{"a4-3x8", "address", "A4", 3, 8, mm(63.5f), mm(33.9f), mm(12.9f), mm(7.21f), mm(66.04f), mm(33.9f)},
    LabelProduct{"a4-2x4", "shipping", "A4", 2, 4, mm(99.1f), mm(67.7f), mm(13.1f), mm(4.65f), mm(101.6f), mm(67.7f)},
};
constexpr std::string_view kDefaultLabel = "Name\nAddress\nCity, ST 00000";
constexpr std::uint32_t kMaxLabelRows = 40;
constexpr std::uint32_t kMaxLabelCols = 10;
constexpr float kMinGap = 0.5f;
constexpr float kLabelIndent = 9;

// Splits at each line feed and keeps empty pieces: "A\n\nB" gives "A", "" and "B". Empty text
// gives one empty line, so the result is never empty, which envelopes and labels rely on to get at
// least one paragraph. The views point into the text passed in, which must outlive them.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return out;
        start = end + 1;
    }
}

doc::Paragraph styled_line(std::string_view text, const doc::CharProps& props)
{
    doc::Paragraph paragraph = doc::paragraph_from_text(text, props);
    paragraph.edit().props().style = kNoSpacing;
    return paragraph;
}

doc::SharedBlock block_of(doc::Paragraph paragraph) { return doc::share_block(doc::Block(std::move(paragraph))); }

struct PageSize {
    float width;
    float height;
};

// Numeric sides win over a named size, but only as a pair: with one missing, not a number or not
// finite, the size name decides, and without a name the default does. A name matches in full or in
// short, whatever its ASCII case, so " dl " finds "Envelope DL".
[[nodiscard]] Result<PageSize> envelope_page(const json::Value& params)
{
    const json::Value* w = param_member(params, "width");
    const json::Value* h = param_member(params, "height");
    if (w && h && w->is_number() && h->is_number()) {
        const auto width = static_cast<float>(*w->as_f64());
        const auto height = static_cast<float>(*h->as_f64());
        if (std::isfinite(width) && std::isfinite(height)) {
            // Clamped first, then sorted so that the longer side is the width: 100 by 500 becomes
            // 144 by 500 and comes back as width 500, height 144.
            const float a = std::clamp(width, kMinEnvelopeSide, kMaxEnvelopeSide);
            const float b = std::clamp(height, kMinEnvelopeSide, kMaxEnvelopeSide);
            return PageSize{std::max(a, b), std::min(a, b)};
        }
    }
    const auto size = param_str(params, "size");
    if (!size)
        return PageSize{kEnvelopeSizes[0].width, kEnvelopeSizes[0].height};
    const std::string_view wanted = base::trim_whitespace(*size);
    for (const EnvelopeSize& entry : kEnvelopeSizes) {
        const std::string_view short_name = entry.name.substr(std::string_view("Envelope ").size());
        if (base::equals_ignore_ascii_case(wanted, entry.name) || base::equals_ignore_ascii_case(wanted, short_name))
            return PageSize{entry.width, entry.height};
    }
    return tl::make_unexpected(CommandError::bad_params("unknown envelope size `" + std::string(wanted) + "`"));
}

// Expects the longer side as width, which goes with the landscape flag set here.
doc::SectionProps envelope_section(float width, float height)
{
    doc::SectionProps section;
    section.pageW = width;
    section.pageH = height;
    section.landscape = true;
    section.marginTop = section.marginBottom = section.marginLeft = section.marginRight = kEnvelopeMargin;
    section.header = section.footer = kEnvelopeEdge;
    section.gutter = 0;
    section.columns = doc::Columns{};
    section.columns.space = kEnvelopeEdge;
    return section;
}

}

namespace mailings_detail {

[[nodiscard]] Result<json::Value> envelopes(Session& session, const json::Value& params)
{
    const PageSize page = TRY(envelope_page(params));
    const float width = page.width;
    const float height = page.height;
    const MailMerge& merge = session.mail_merge;
    std::string delivery;
    // Given text comes first, then the address of the merge list's current record, then the
    // placeholder.
    if (const auto text = param_str(params, "delivery"))
        delivery = std::string(*text);
    else if (!merge.records.empty())
        delivery = address_block_text(session, merge.current);
    else
        delivery = std::string(kDefaultDelivery);

    doc::BlockList blocks;
    std::size_t returns = 0;
    if (const auto text = param_str(params, "return"); text && !text->empty()) {
        doc::CharProps small;
        small.size = kReturnSize;
        for (const std::string_view line : lines_of(*text)) {
            blocks.push_back(block_of(styled_line(line, small)));
            ++returns;
        }
    }
    // Up to five return lines, lines and blanks add up to eight, so the delivery address starts at
    // the ninth paragraph: three lines get five blanks. Longer return addresses keep three blanks
    // and push the delivery down. The test also keeps the unsigned subtraction from wrapping once
    // there are more than eight lines.
    const std::size_t spacing = returns >= 5 ? 3 : 8 - returns;
    for (std::size_t i = 0; i < spacing; ++i) {
        doc::Paragraph empty = doc::new_paragraph();
        empty.edit().props().style = kNoSpacing;
        blocks.push_back(block_of(std::move(empty)));
    }
    for (const std::string_view line : lines_of(delivery)) {
        doc::Paragraph paragraph = styled_line(line, doc::CharProps{});
        paragraph.edit().props().indentLeft = kDeliveryIndent * width;
        blocks.push_back(block_of(std::move(paragraph)));
    }
    const doc::SectionProps section = envelope_section(width, height);
    json::Value result = json::Value::object({{"width", json::Value(width)}, {"height", json::Value(height)}});
    if (param_bool(params, "add").value_or(false)) {
        // A section's settings sit on its last paragraph, so the envelope's page ends here and the
        // old body keeps its own settings. The last block is sure to be a paragraph, since
        // lines_of gave at least one delivery line.
        doc::make_block_mut(blocks.back()).paragraph()->edit().section() = base::Box<doc::SectionProps>(section);
        const std::size_t added = blocks.size();
        auto& body = session.document.body;
        body.insert(body.begin(), std::make_move_iterator(blocks.begin()), std::make_move_iterator(blocks.end()));
        // The insertion moved the old blocks down, so the caret goes to the envelope's first
        // paragraph.
        session.selection = selection_caret(doc::Pos{doc::StoryRef::body(), {0}, 0});
        result.set("added", json::Value(added));
        return result;
    }
    doc::Document document = doc::new_document();
    document.body = std::move(blocks);
    // As a document of its own the envelope has a single section, so its settings go to the
    // document and not onto a paragraph.
    document.lastSection = section;
    replace_document(session, std::move(document));
    // The path belonged to the document just replaced.
    session.file_path.reset();
    return result;
}

[[nodiscard]] Result<json::Value> labels(Session& session, const json::Value& params)
{
    const LabelProduct* product = &kLabelProducts[0];
    if (const auto name = param_str(params, "product")) {
        product = nullptr;
        for (const LabelProduct& entry : kLabelProducts)
            if (entry.name == *name)
                product = &entry;
        if (!product)
            return tl::make_unexpected(CommandError::bad_params("unknown label product `" + std::string(*name) + "`"));
    }
    // Reads a count from 1 to `most`. A missing, negative or non-finite value gives the product's
    // count, while 0 and 0.5 become 1 and 100 rows become 40. The clamp is done on the double, so
    // the cast can't overflow.
    const auto count_param = [&](std::string_view key, std::uint32_t fallback, std::uint32_t most) {
        const json::Value* value = param_member(params, key);
        if (!value || !value->is_number())
            return fallback;
        const double number = *value->as_f64();
        if (!std::isfinite(number) || number < 0)
            return fallback;
        return static_cast<std::uint32_t>(std::clamp(std::trunc(number), 1.0, static_cast<double>(most)));
    };
    const std::uint32_t rows = count_param("rows", product->rows, kMaxLabelRows);
    const std::uint32_t cols = count_param("cols", product->cols, kMaxLabelCols);

    const json::Value* single = param_member(params, "single");
    std::uint32_t single_row = 1;
    std::uint32_t single_col = 1;
    if (single && single->is_object()) {
        // Positions count from 1, and anything but an unsigned integer means 1. The shared upper
        // bound only makes the cast fit; the std::min calls below hold the position to the real
        // grid, so row 50 on a ten-row sheet means row 10.
        const auto position = [&](std::string_view key) -> std::uint32_t {
            const json::Value* value = single->get(key);
            if (!value || !value->is_u64())
                return 1;
            return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*value->as_u64(), 1, kMaxLabelRows));
        };
        single_row = std::min(position("row"), rows);
        single_col = std::min(position("col"), cols);
    }
    const MailMerge& merge = session.mail_merge;
    const auto text = param_str(params, "text");
    bool from_recipients = false;
    // A single label never draws on the recipients. Otherwise an explicit flag decides, and
    // without one the recipients are used when the list has records and no text was given.
    if (!single) {
        if (const auto flag = param_bool(params, "fromRecipients"))
            from_recipients = *flag;
        else
            from_recipients = !merge.records.empty() && !text;
    }
    const std::string label_text(text.value_or(kDefaultLabel));

    const bool paper_a4 = product->paper == "A4";
    const float page_w = paper_a4 ? 595.3f : 612;
    const float page_h = paper_a4 ? 841.9f : 792;
    const float gap_h = std::max(product->pitch_h - product->width, 0.0f);
    const float gap_v = std::max(product->pitch_v - product->height, 0.0f);
    // Tables have no space between cells here, so a real gap becomes a narrow column or row of its
    // own.
    const bool gap_cols = gap_h > kMinGap;
    const bool gap_rows = gap_v > kMinGap;

    // The two vectors run in parallel, one entry per table column, and label_col tells labels from
    // gaps. Three columns of letter-3x10 give widths 189, 9, 189, 9, 189.
    std::vector<float> widths;
    std::vector<bool> label_col;
    for (std::uint32_t c = 0; c < cols; ++c) {
        if (c > 0 && gap_cols) {
            widths.push_back(gap_h);
            label_col.push_back(false);
        }
        widths.push_back(product->width);
        label_col.push_back(true);
    }
    std::vector<float> heights;
    std::vector<bool> label_row;
    for (std::uint32_t r = 0; r < rows; ++r) {
        if (r > 0 && gap_rows) {
            heights.push_back(gap_v);
            label_row.push_back(false);
        }
        heights.push_back(product->height);
        label_row.push_back(true);
    }
    float total = 0;
    for (const float w : widths)
        total += w;
    doc::Table table = doc::new_table(heights.size(), widths.size(), total);
    // The sheet must show no lines, so the table loses both its style and its borders.
    table.props.style.reset();
    if (table.props.borders)
        table.props.borders.ensure() = doc::Borders{};
    // Fixed layout with an explicit grid holds the columns to the label widths whatever the text
    // in them.
    table.props.fixed = true;
    table.grid = widths;

    std::size_t next_record = 0;
    std::size_t filled = 0;
    std::uint32_t label_r = 0;
    for (std::size_t r = 0; r < heights.size(); ++r) {
        doc::Row& row = table.rows[r];
        row.props.height = heights[r];
        // An exact height keeps a long address from stretching its row and moving the rows below
        // off their labels.
        row.props.heightRule = doc::HeightRule::Exact;
        if (label_row[r])
            ++label_r;
        std::uint32_t label_c = 0;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            doc::Cell& cell = row.cells[c];
            cell.props.width = widths[c];
            // Gap cells get their width but no text, and they count toward neither label_r nor
            // label_c.
            if (!label_row[r] || !label_col[c])
                continue;
            ++label_c;
            cell.props.valign = doc::ContentVAlign::Center;
            const bool addressed = !single || (label_r == single_row && label_c == single_col);
            std::string content;
            if (addressed) {
                if (from_recipients) {
                    // Records fill the labels from left to right, row by row. Once the list runs
                    // out the content stays empty and the remaining labels are blank.
                    if (next_record < merge.records.size())
                        content = address_block_text(session, next_record);
                    ++next_record;
                } else {
                    content = label_text;
                }
            }
            if (!content.empty())
                ++filled;
            cell.blocks.clear();
            // Blank labels pass through here too: empty content still yields one empty line, so
            // the cell is not left without a paragraph.
            for (const std::string_view line : lines_of(content)) {
                doc::Paragraph paragraph = styled_line(line, doc::CharProps{});
                auto edit = paragraph.edit();
                edit.props().align = doc::ParaAlign::Left;
                edit.props().indentLeft = kLabelIndent;
                cell.blocks.push_back(block_of(std::move(paragraph)));
            }
        }
    }

    doc::Document document = doc::new_document();
    doc::SectionProps& section = document.lastSection;
    section.pageW = page_w;
    section.pageH = page_h;
    section.marginTop = product->top;
    section.marginBottom = 0;
    section.marginLeft = product->side;
    // What the labels leave of the page width. For letter-3x10 that is 612 - 13.5 - 2 × 198 - 189
    // = 13.5; with more columns than fit it would be negative, hence the floor of 0.
    section.marginRight = std::max(
        page_w - product->side - static_cast<float>(cols - 1) * product->pitch_h - product->width, 0.0f);
    section.header = 0;
    section.footer = 0;
    // The new document's own content goes, so that the table starts right at the top margin.
    document.body.clear();
    document.body.push_back(doc::share_block(doc::Block(std::move(table))));
    document.body.push_back(block_of(doc::new_paragraph()));
    replace_document(session, std::move(document));
    session.file_path.reset();
    // labels counts the places addressed, one in single mode, and filled those that really got
    // text.
    return json::Value::object({{"labels", json::Value(single ? std::size_t{1} : std::size_t{rows} * cols)},
                                {"filled", json::Value(filled)},
                                {"product", json::Value(product->name)}});
}

}

}
