/*
 * Holds the fixed category table and the two ways to read it: the whole table as a span, or one
 * row looked up by its code. The table is constant data over string literals, so the spans and
 * views handed out stay valid for the whole run and need no set-up call.
 */
#include "templates/categories.h"

#include <array>

namespace calvera::templates {

namespace {

// template_catalog_load walks the rows in this order, so it is also the order of
// installed_categories. The array size must follow the rows: too many do not compile, too few
// leave rows with empty codes at the end.
constexpr std::array<TemplateCategory, 24> kCategories = {{
    {"C01", "Correspondence and office administration", "المراسلات والإدارة المكتبية"},
    {"C02", "Meetings and collaboration", "الاجتماعات والتعاون"},
    {"C03", "Reports and executive documents", "التقارير والوثائق التنفيذية"},
    {"C04", "Sales, proposals and customer service", "المبيعات والعروض وخدمة العملاء"},
    {"C05", "Projects, products and consulting", "المشاريع والمنتجات والاستشارات"},
    {"C06", "Human resources and people management", "الموارد البشرية وإدارة الأفراد"},
    {"C07", "Careers and professional profiles", "المسارات المهنية والملفات التعريفية"},
    {"C08", "Finance, accounting and procurement", "المالية والمحاسبة والمشتريات"},
    {"C09", "Governance, boards and compliance", "الحوكمة ومجالس الإدارة والامتثال"},
    {"C10", "Contracts and legal administration", "العقود والإدارة القانونية"},
    {"C11", "Operations, quality and safety", "العمليات والجودة والسلامة"},
    {"C12", "Strategy and entrepreneurship", "الاستراتيجية وريادة الأعمال"},
    {"C13", "Marketing, media and communications", "التسويق والإعلام والاتصالات"},
    {"C14", "Education and teaching", "التعليم والتدريس"},
    {"C15", "Academic writing and research", "الكتابة الأكاديمية والبحث العلمي"},
    {"C16", "Students and study", "الطلاب والدراسة"},
    {"C17", "Personal and family", "الشؤون الشخصية والعائلية"},
    {"C18", "Events, community and nonprofits", "الفعاليات والمجتمع والمنظمات غير الربحية"},
    {"C19", "Real estate and facilities", "العقارات والمرافق"},
    {"C20", "Technology and technical documentation", "التقنية والتوثيق التقني"},
    {"C21", "Healthcare and professional service administration", "إدارة الرعاية الصحية والخدمات المهنية"},
    {"C22", "Publishing, creative writing and reference", "النشر والكتابة الإبداعية والمراجع"},
    {"C23", "Travel, hospitality and service businesses", "السفر والضيافة والمنشآت الخدمية"},
    {"C24", "Planning and productivity", "التخطيط والإنتاجية"},
}};

}

std::span<const TemplateCategory> template_categories() { return kCategories; }

std::optional<TemplateCategory> template_category_by_code(std::string_view code)
{
    // Every code has three characters, so "C1" or "C001" ends here without a search. "c01" passes
    // this test but matches no row.
    if (code.size() != 3)
        return std::nullopt;
    for (const auto& c : kCategories)
        if (c.code == code)
            return c;
    return std::nullopt;
}

}
