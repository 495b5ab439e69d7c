/*
 * Turns parsed flow blocks into one string, so that a test can compare a whole result with a
 * single equality and show both sides when it fails. The block routine joins paragraphs and tables
 * by line breaks, calls itself for the blocks of each cell, and leaves the styled text to the
 * inline routine. Nothing is escaped: a "<" or a line break in the text looks the same as one of
 * the markers.
 */
#pragma once

// A short text form of flow blocks for the Markdown tests: one line per paragraph, styled text in
// markers ("<b>x</>" bold, "i" italic, "s" strike, "c" code, "@target" a link), tables as their
// cells.

#include "formats/flow/flow_model.h"

#include <string>
#include <vector>

namespace calvera::formats::markdown::sketch {

// Flags keep a fixed order, b, i, s, c and then the link, so bold italic is "<bi>" and never
// "<ib>". Styles such as underline and inlines such as a DrawingText leave no trace, so a test
// cannot notice them here.
inline std::string inlines(const std::vector<flow::FlowInline>& items)
{
    std::string out;
    for (const auto& item : items) {
        if (const auto* span = std::get_if<flow::FlowSpan>(&item.value)) {
            std::string flags;
            if (span->style.bold)
                flags += 'b';
            if (span->style.italic)
                flags += 'i';
            if (span->style.strike)
                flags += 's';
            if (span->style.code)
                flags += 'c';
            if (span->style.link)
                flags += "@" + std::string(span->style.link.view());
            if (flags.empty())
                out += span->text;
            else
                out += "<" + flags + ">" + span->text + "</>";
        } else if (const auto* image = std::get_if<flow::FlowImage>(&item.value)) {
            out += "{image " + image->format + " " + image->alt + "}";
        } else if (const auto* mark = std::get_if<flow::FlowInline::Bookmark>(&item.value)) {
            out += "{bookmark " + mark->name + "}";
        } else if (const auto* equation = std::get_if<flow::FlowInline::Equation>(&item.value)) {
            out += "{equation " + equation->linear + "}";
        }
    }
    return out;
}

inline std::string blocks(const std::vector<flow::FlowBlock>& items);

inline std::string para(const flow::FlowPara& p)
{
    // Indexed by the numeric value of the kind, so the letters must keep the order of ParaKind,
    // and a seventh kind would read past the end.
    static constexpr const char* kinds[] = {"P", "H", "T", "Q", "C", "R"};
    std::string out = kinds[static_cast<int>(p.kind)];
    if (p.kind == flow::ParaKind::Heading)
        out += std::to_string(p.heading_level);
    if (p.list != flow::ListKind::None)
        out += (p.list == flow::ListKind::Bullet ? "-" : "#") + std::to_string(p.list_level);
    // Any other alignment, or none, leaves no mark.
    if (p.align == doc::ParaAlign::Center)
        out += "^";
    if (p.align == doc::ParaAlign::Right)
        out += ">";
    return out + ":" + inlines(p.inlines);
}

inline std::string blocks(const std::vector<flow::FlowBlock>& items)
{
    std::string out;
    for (const auto& block : items) {
        if (!out.empty())
            out += "\n";
        if (const auto* p = block.para()) {
            out += para(*p);
            continue;
        }
        out += "table";
        for (const auto& row : block.table()->rows) {
            out += "\n|";
            for (const auto& cell : row.cells) {
                out += cell.header ? "h " : " ";
                // A table inside a cell begins its own rows with "\n|", so its lines run on within
                // the outer row.
                std::string inner = blocks(cell.blocks);
                out += inner + " |";
            }
        }
    }
    return out;
}

}
