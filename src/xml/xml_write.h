#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::xml {

using XmlAttrView = std::pair<std::string_view, std::string_view>;

// A borrowed attribute list: a braced list at the call, a span of views, or owned pairs (such as
// root_namespace_attrs()). Written in list order; duplicate keys are not detected. Only ever a
// parameter: it must not outlive the call it is passed to.
class XmlAttrList {
public:
    XmlAttrList() = default;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// A braced list lives until the end of the call's full expression, which is as long as this
// parameter-only view is used.
#pragma GCC diagnostic ignored "-Winit-list-lifetime"
#endif
    XmlAttrList(std::initializer_list<XmlAttrView> items) : m_views(items.begin()), m_size(items.size()) {}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    XmlAttrList(std::span<const XmlAttrView> items) : m_views(items.data()), m_size(items.size()) {}
    XmlAttrList(const std::vector<XmlAttrView>& items) : m_views(items.data()), m_size(items.size()) {}
    XmlAttrList(const std::vector<std::pair<std::string, std::string>>& items)
        : m_owned(items.data()), m_size(items.size())
    {
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    XmlAttrView operator[](std::size_t i) const
    {
        if (m_owned)
            return {m_owned[i].first, m_owned[i].second};
        return m_views[i];
    }

private:
    const XmlAttrView* m_views = nullptr;
    const std::pair<std::string, std::string>* m_owned = nullptr;
    std::size_t m_size = 0;
};

// One rule for text and attribute values: the five markup characters become entities, tab, line feed
// and carriage return become character references (so later white-space normalisation cannot eat
// them), and characters XML 1.0 cannot carry are dropped. Invalid UTF-8 is treated as U+FFFD.
[[nodiscard]] std::string xml_escape(std::string_view text);
void xml_escape_into(std::string& out, std::string_view text);

void xml_write_attrs(std::string& out, const XmlAttrList& attrs);
void xml_start_tag(std::string& out, std::string_view name, const XmlAttrList& attrs = {});
void xml_end_tag(std::string& out, std::string_view name);
void xml_empty_tag(std::string& out, std::string_view name, const XmlAttrList& attrs = {});
// Always a start and an end tag, even for an empty text.
void xml_text_element(std::string& out, std::string_view name, const XmlAttrList& attrs, std::string_view text);
// An empty element with the one attribute "w:val".
void xml_val_element(std::string& out, std::string_view name, std::string_view value);

}
