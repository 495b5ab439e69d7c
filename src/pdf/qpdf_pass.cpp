/*
 * Rewrites a finished PDF in memory with qpdf: it sets language, producer and XMP metadata, marks
 * the file as tagged, and repairs its structure tree. Figure descriptions and span languages are
 * matched to elements by position, so they go in while the tree still has the order it was written
 * in. After that the top-level elements are sorted by their keys, and the pieces of one paragraph,
 * table or list are folded into the first piece. Merging also redirects the parent tree, so that
 * both directions between content and elements agree. Failures come back as text in the result
 * rather than as exceptions.
 */
#include "pdf/qpdf_pass.h"

// Plain std::shared_ptr throughout; the library's old pointer type is not used here.
#define POINTERHOLDER_TRANSITION 4
// The library's headers include <iostream> without naming the standard streams, and with
// libstdc++ that include puts a stream initialiser into every start of the program, even one that
// never writes a PDF. The streams' classes are all this file needs; the library's own code sets up
// the streams when it is loaded. Another standard library reads <iostream> as usual.
#include <istream>
#include <ostream>
#if defined(__GLIBCXX__) && !defined(_GLIBCXX_IOSTREAM)
// Claiming libstdc++'s include guard turns a later <iostream> into nothing, so this has to stand
// before the first qpdf header. The two includes above must come earlier still, since __GLIBCXX__
// is defined only once a standard header has been read.
#define _GLIBCXX_IOSTREAM 1
#endif
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <unordered_map>

namespace calvera::pdf {

namespace {

// The structure elements of a type in document order, depth first.
void collect_elements(QPDFObjectHandle node, const std::string& type, std::vector<QPDFObjectHandle>& out, int depth)
{
    // Arrays and elements each use a level: with the top list at 0, its elements are at 1 and
    // their kids' array at 2. The bound also ends the walk if the kids form a cycle.
    if (depth > 64)
        return;
    if (node.isArray()) {
        for (int i = 0; i < node.getArrayNItems(); ++i)
            collect_elements(node.getArrayItem(i), type, out, depth + 1);
        return;
    }
    if (!node.isDictionary())
        return;
    QPDFObjectHandle s = node.getKey("/S");
    // An element is added before its kids are visited, so the list has parents ahead of what they
    // contain.
    if (s.isName() && s.getName() == type)
        out.push_back(node);
    collect_elements(node.getKey("/K"), type, out, depth + 1);
}

}

// The result maps new place to old index: keys {5, 3, 3} give {1, 2, 0}, with equal keys keeping
// their order. An empty result means leave the list alone, either because it is already sorted or
// because the keys do not match the elements one to one.
std::vector<std::size_t> tree_permutation(const std::vector<std::uint64_t>& keys, std::size_t elements)
{
    if (keys.size() != elements || elements < 2)
        return {};
    std::vector<std::size_t> order(elements);
    for (std::size_t i = 0; i < elements; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    for (std::size_t i = 0; i < elements; ++i) {
        if (order[i] != i)
            return order;
    }
    return {};
}

// For each piece, the index of the element it ends up in, its own index if it stays. Pieces {7, 9,
// 7} whose last one is kPieceJoinsLast give {0, 1, 0}; with kPieceJoinsAdjacent the 9 between them
// keeps them apart and nothing merges. Empty when no piece joins another.
std::vector<std::size_t> piece_targets(const std::vector<std::uint64_t>& pieces,
                                       const std::vector<std::uint8_t>& continues)
{
    if (pieces.size() != continues.size())
        return {};
    std::vector<std::size_t> targets(pieces.size());
    std::unordered_map<std::uint64_t, std::size_t> last;
    bool merged = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        targets[i] = i;
        // Zero is the key of an element that has no pieces, so two zeros never join.
        if (pieces[i] == 0)
            continue;
        const auto found = last.find(pieces[i]);
        const bool joins = found != last.end() &&
                           (continues[i] == kPieceJoinsLast ||
                            (continues[i] == kPieceJoinsAdjacent && i > 0 && pieces[i - 1] == pieces[i]));
        if (joins) {
            targets[i] = found->second;
            merged = true;
        } else {
            // Only a piece that starts an element is recorded here, so a target is its own target
            // and no chains have to be followed later.
            last[pieces[i]] = i;
        }
    }
    return merged ? targets : std::vector<std::size_t>{};
}

namespace {

bool same_object(QPDFObjectHandle a, QPDFObjectHandle b)
{
    // Direct objects all report the same object number, so without the indirect checks any two of
    // them would compare equal.
    return a.isIndirect() && b.isIndirect() && a.getObjGen() == b.getObjGen();
}

// The kids of `element` appended to `list`; a marked-content number of a page other than `page`
// becomes a reference to its own page, and elements among the kids take `parent`.
void append_kids(QPDFObjectHandle element, QPDFObjectHandle page, QPDFObjectHandle parent, QPDFObjectHandle list)
{
    QPDFObjectHandle kids = element.getKey("/K");
    const QPDFObjectHandle own_page = element.getKey("/Pg");
    const auto add = [&](QPDFObjectHandle kid) {
        // A bare number is read against the /Pg of the element holding it, and numbering starts
        // again on each page. Moved under an element of another page, it would name the wrong
        // content.
        if (kid.isInteger() && own_page.isIndirect() && !same_object(own_page, page)) {
            QPDFObjectHandle mcr = QPDFObjectHandle::newDictionary();
            mcr.replaceKey("/Type", QPDFObjectHandle::newName("/MCR"));
            mcr.replaceKey("/Pg", own_page);
            mcr.replaceKey("/MCID", kid);
            list.appendItem(mcr);
            return;
        }
        // The /S entry tells a structure element from a marked-content reference, which is a
        // dictionary too but has no /P to keep up to date.
        if (kid.isDictionary() && kid.isIndirect() && kid.getKey("/S").isName())
            kid.replaceKey("/P", parent);
        list.appendItem(kid);
    };
    if (kids.isArray()) {
        for (int i = 0; i < kids.getArrayNItems(); ++i)
            add(kids.getArrayItem(i));
    } else if (!kids.isNull()) {
        add(kids);
    }
}

// Every reference of the parent tree to a merged element pointed at the element it joined.
void redirect_parents(QPDFObjectHandle node, const std::map<QPDFObjGen, QPDFObjectHandle>& into, int depth)
{
    if (depth > 32 || !node.isDictionary())
        return;
    QPDFObjectHandle nums = node.getKey("/Nums");
    if (nums.isArray()) {
        // /Nums alternates key and value, so the values are at the odd indexes. A value is either
        // an array of elements, one for each marked-content number of a page, or a single
        // reference.
        for (int i = 1; i < nums.getArrayNItems(); i += 2) {
            QPDFObjectHandle value = nums.getArrayItem(i);
            if (value.isArray()) {
                for (int k = 0; k < value.getArrayNItems(); ++k) {
                    const QPDFObjectHandle item = value.getArrayItem(k);
                    if (!item.isIndirect())
                        continue;
                    if (const auto found = into.find(item.getObjGen()); found != into.end())
                        value.setArrayItem(k, found->second);
                }
            } else if (value.isIndirect()) {
                if (const auto found = into.find(value.getObjGen()); found != into.end())
                    nums.setArrayItem(i, found->second);
            }
        }
    }
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (kids.isArray()) {
        for (int i = 0; i < kids.getArrayNItems(); ++i)
            redirect_parents(kids.getArrayItem(i), into, depth + 1);
    }
}

// The pieces of each paragraph made one element, in the tree's top-level list `items`.
std::vector<QPDFObjectHandle> merge_pieces(QPDFObjectHandle tree, std::vector<QPDFObjectHandle> items,
                                           const std::vector<std::size_t>& targets)
{
    std::map<QPDFObjGen, QPDFObjectHandle> into;
    std::map<std::size_t, QPDFObjectHandle> lists;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t t = targets[i];
        if (t == i)
            continue;
        QPDFObjectHandle target = items[t];
        QPDFObjectHandle piece = items[i];
        if (!target.isDictionary() || !piece.isDictionary() || !target.isIndirect() || !piece.isIndirect())
            continue;
        // The target's own kids go in first, once, when its first piece turns up; later pieces
        // follow in tree order.
        auto list = lists.find(t);
        if (list == lists.end()) {
            list = lists.emplace(t, QPDFObjectHandle::newArray()).first;
            append_kids(target, target.getKey("/Pg"), target, list->second);
        }
        append_kids(piece, target.getKey("/Pg"), target, list->second);
        into[piece.getObjGen()] = target;
    }
    for (auto& [t, list] : lists)
        items[t].replaceKey("/K", list);
    redirect_parents(tree.getKey("/ParentTree"), into, 0);
    std::vector<QPDFObjectHandle> kept;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A piece that was skipped above, for example because it is a direct object, is not in the
        // map and stays in the list as it was.
        if (targets[i] == i || into.count(items[i].getObjGen()) == 0)
            kept.push_back(items[i]);
    }
    return kept;
}

}

PdfFinishResult finish_pdf(const std::vector<std::uint8_t>& pdf, const PdfFinish& f)
{
    PdfFinishResult result;
    try {
        QPDF q;
        q.setSuppressWarnings(true);
        // The bytes are read in place, not copied, so `pdf` has to outlive `q`.
        q.processMemoryFile("export", reinterpret_cast<const char*>(pdf.data()), pdf.size());
        QPDFObjectHandle root = q.getRoot();
        if (!f.language.empty())
            root.replaceKey("/Lang", QPDFObjectHandle::newUnicodeString(f.language));
        QPDFObjectHandle trailer = q.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
            // The trailer's /Info has to be a reference, hence the indirect object.
            info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(f.producer));
        QPDFObjectHandle xmp = QPDFObjectHandle::newStream(&q, xmp_packet(f));
        xmp.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
        xmp.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
        root.replaceKey("/Metadata", xmp);
        // The writer builds the structure tree but does not declare the file as tagged.
        if (root.getKey("/StructTreeRoot").isDictionary()) {
            QPDFObjectHandle mark = QPDFObjectHandle::newDictionary();
            mark.replaceKey("/Marked", QPDFObjectHandle::newBool(true));
            root.replaceKey("/MarkInfo", mark);
        }
        if (!f.figure_alts.empty()) {
            QPDFObjectHandle tree = root.getKey("/StructTreeRoot");
            if (tree.isDictionary()) {
                std::vector<QPDFObjectHandle> figures;
                collect_elements(tree.getKey("/K"), "/Figure", figures, 0);
                // The first text goes to the first figure, and so on; a surplus on either side is
                // ignored.
                for (std::size_t i = 0; i < figures.size() && i < f.figure_alts.size(); ++i)
                    figures[i].replaceKey("/Alt", QPDFObjectHandle::newUnicodeString(f.figure_alts[i]));
            }
        }
        if (!f.span_languages.empty()) {
            QPDFObjectHandle tree = root.getKey("/StructTreeRoot");
            if (tree.isDictionary()) {
                std::vector<QPDFObjectHandle> spans;
                collect_elements(tree.getKey("/K"), "/Span", spans, 0);
                for (std::size_t i = 0; i < spans.size() && i < f.span_languages.size(); ++i)
                    spans[i].replaceKey("/Lang", QPDFObjectHandle::newUnicodeString(f.span_languages[i]));
            }
        }
        // After the figures and spans, which the lists above give in drawing order.
        if (!f.structure_order.empty() || !f.structure_pieces.empty()) {
            QPDFObjectHandle tree = root.getKey("/StructTreeRoot");
            QPDFObjectHandle kids = tree.isDictionary() ? tree.getKey("/K") : QPDFObjectHandle::newNull();
            if (kids.isArray()) {
                const std::size_t n = std::size_t(kids.getArrayNItems());
                const std::vector<std::size_t> order = tree_permutation(f.structure_order, n);
                std::vector<QPDFObjectHandle> items;
                for (std::size_t i = 0; i < n; ++i)
                    items.push_back(kids.getArrayItem(int(order.empty() ? i : order[i])));
                std::vector<std::size_t> targets;
                // The pieces are put through the same permutation as the items, so index i means
                // the same element in both. Joining looks back at earlier pieces and therefore
                // needs the final order.
                if (f.structure_pieces.size() == n)
                    targets = piece_targets(in_tree_order(f.structure_pieces, order),
                                            in_tree_order(f.structure_continues, order));
                if (!targets.empty())
                    items = merge_pieces(tree, items, targets);
                if (!order.empty() || !targets.empty())
                    tree.replaceKey("/K", QPDFObjectHandle::newArray(items));
            }
        }
        QPDFWriter w(q);
        w.setOutputMemory();
        w.setObjectStreamMode(qpdf_o_generate);
        w.setCompressStreams(true);
        // The streams the writer made are compressed already; decoding and compressing them again
        // only costs time.
        w.setDecodeLevel(qpdf_dl_none);
        // The file's ID is derived from its content, so the same output gets the same ID.
        w.setDeterministicID(true);
        w.write();
        // The caller owns the buffer handed out, and it is available only after write().
        std::unique_ptr<Buffer> buffer(w.getBuffer());
        const auto* data = buffer->getBuffer();
        result.bytes.assign(data, data + buffer->getSize());
    } catch (const std::exception& e) {
        result.error = e.what();
        result.bytes.clear();
    }
    // Exactly one of error and bytes is filled on return, even if an exception carried an empty
    // message.
    if (result.error.empty() && result.bytes.empty())
        result.error = "the PDF pass produced nothing";
    return result;
}

}
