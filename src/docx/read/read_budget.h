#pragma once

// What one read may build. A package of a few kilobytes can inflate to hundreds of megabytes of
// markup, and every element of it would become model records many times its size; the read counts
// what it builds against these bounds and fails once one is crossed, so memory stays within a fixed
// allowance whatever the package claims.

#include "base/read_limits.h"
#include "docx/xml.h"

#include <cstdint>
#include <optional>
#include <string>

namespace calvera::docx {

struct ReadLimits {
    // The parser's bound on one part, held by all the parts of the read together.
    std::uint64_t max_elements = kMaxXmlElements;
    // Paragraphs, runs and table cells of every story; each costs about ten elements' worth of
    // memory in the model, so an eighth of the element bound keeps the model as small as the markup.
    std::uint64_t max_items = kMaxXmlElements / 8;
    // The text of every story, the size bound of one part.
    std::uint64_t max_text_bytes = base::kMaxReadTextBytes;
};

// The budget of the read running on this thread, installed for its duration by ReadBudgetScope.
class ReadBudget {
public:
    explicit ReadBudget(const ReadLimits& limits) : m_limits(limits) {}

    // Elements the next parse may still build.
    [[nodiscard]] std::uint64_t elements_left() const;
    void charge_elements(std::uint64_t count);
    void charge_items(std::uint64_t count);
    void charge_text(std::uint64_t bytes);
    [[nodiscard]] bool exceeded() const { return m_exceeded.has_value(); }
    // The sentence naming the bound that was crossed first.
    [[nodiscard]] const std::optional<std::string>& exceeded_text() const { return m_exceeded; }
    // For a parse cut short by elements_left(): the budget, not the part alone, was too small.
    void mark_elements_exceeded();

private:
    ReadLimits m_limits;
    std::uint64_t m_elements = 0;
    std::uint64_t m_items = 0;
    std::uint64_t m_text = 0;
    std::optional<std::string> m_exceeded;
};

class ReadBudgetScope {
public:
    explicit ReadBudgetScope(const ReadLimits& limits = {});
    ~ReadBudgetScope();
    ReadBudgetScope(const ReadBudgetScope&) = delete;
    ReadBudgetScope& operator=(const ReadBudgetScope&) = delete;

    ReadBudget& budget() { return m_budget; }

private:
    ReadBudget m_budget;
    ReadBudget* m_outer;
};

// Null outside a read (a part parsed on its own is bounded by the parser alone).
[[nodiscard]] ReadBudget* current_read_budget();
// True when a read is running and has crossed a bound: readers stop building.
[[nodiscard]] bool read_budget_exceeded();
// Charges records a reader built (paragraphs, runs, cells, styles, list levels, comments) and the
// bytes of their text to the running read's budget. False once the read has crossed a bound, when
// the reader stops building; always true outside a read.
bool charge_built(std::uint64_t items, std::uint64_t text_bytes);

}
