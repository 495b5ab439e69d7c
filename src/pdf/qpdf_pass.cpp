#include "pdf/qpdf_pass.h"

// Plain std::shared_ptr throughout; the library's old pointer type is not used here.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <exception>
#include <memory>

namespace calvera::pdf {

namespace {

// The structure elements of a type in document order, depth first.
void collect_elements(QPDFObjectHandle node, const std::string& type, std::vector<QPDFObjectHandle>& out, int depth)
{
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
    if (s.isName() && s.getName() == type)
        out.push_back(node);
    collect_elements(node.getKey("/K"), type, out, depth + 1);
}

}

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

PdfFinishResult finish_pdf(const std::vector<std::uint8_t>& pdf, const PdfFinish& f)
{
    PdfFinishResult result;
    try {
        QPDF q;
        q.setSuppressWarnings(true);
        q.processMemoryFile("export", reinterpret_cast<const char*>(pdf.data()), pdf.size());
        QPDFObjectHandle root = q.getRoot();
        if (!f.language.empty())
            root.replaceKey("/Lang", QPDFObjectHandle::newUnicodeString(f.language));
        QPDFObjectHandle trailer = q.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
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
        if (!f.structure_order.empty()) {
            QPDFObjectHandle tree = root.getKey("/StructTreeRoot");
            QPDFObjectHandle kids = tree.isDictionary() ? tree.getKey("/K") : QPDFObjectHandle::newNull();
            if (kids.isArray()) {
                const std::vector<std::size_t> order =
                    tree_permutation(f.structure_order, std::size_t(kids.getArrayNItems()));
                if (!order.empty()) {
                    std::vector<QPDFObjectHandle> items;
                    for (const std::size_t i : order)
                        items.push_back(kids.getArrayItem(int(i)));
                    tree.replaceKey("/K", QPDFObjectHandle::newArray(items));
                }
            }
        }
        QPDFWriter w(q);
        w.setOutputMemory();
        w.setObjectStreamMode(qpdf_o_generate);
        w.setCompressStreams(true);
        // The streams the writer made are compressed already; decoding and compressing them again
        // only costs time.
        w.setDecodeLevel(qpdf_dl_none);
        w.setDeterministicID(true);
        w.write();
        std::unique_ptr<Buffer> buffer(w.getBuffer());
        const auto* data = buffer->getBuffer();
        result.bytes.assign(data, data + buffer->getSize());
    } catch (const std::exception& e) {
        result.error = e.what();
        result.bytes.clear();
    }
    if (result.error.empty() && result.bytes.empty())
        result.error = "the PDF pass produced nothing";
    return result;
}

}
