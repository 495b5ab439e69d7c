/*
 * Counts the XML elements, built items and text bytes of a read against its limits. The budget in
 * force is found through a thread-local pointer set by a scope object, so the readers need no
 * extra argument. Passing a limit throws nothing: it leaves a message, and readers have to ask and
 * stop.
 */
#include "docx/read/read_budget.h"

namespace calvera::docx {

namespace {
thread_local ReadBudget* t_budget = nullptr;
}

std::uint64_t ReadBudget::elements_left() const
{
    // The count can go past the limit, and the unsigned subtraction would then wrap around.
    return m_elements >= m_limits.max_elements ? 0 : m_limits.max_elements - m_elements;
}

void ReadBudget::mark_elements_exceeded()
{
    // The first message is kept, whichever limit is passed later.
    if (!m_exceeded)
        m_exceeded = "the document's parts hold more than " + std::to_string(m_limits.max_elements) +
                     " XML elements";
}

void ReadBudget::charge_elements(std::uint64_t count)
{
    m_elements += count;
    if (m_elements > m_limits.max_elements)
        mark_elements_exceeded();
}

void ReadBudget::charge_items(std::uint64_t count)
{
    m_items += count;
    if (m_items > m_limits.max_items && !m_exceeded)
        m_exceeded = "the document holds more than " + std::to_string(m_limits.max_items) +
                     " paragraphs, runs and table cells";
}

void ReadBudget::charge_text(std::uint64_t bytes)
{
    m_text += bytes;
    if (m_text > m_limits.max_text_bytes && !m_exceeded)
        m_exceeded = "the document holds more than " + std::to_string(m_limits.max_text_bytes) + " bytes of text";
}

ReadBudgetScope::ReadBudgetScope(const ReadLimits& limits) : m_budget(limits), m_outer(t_budget)
{
    t_budget = &m_budget;
}

// Restores the enclosing budget, so nested scopes must end in reverse order on their own thread.
ReadBudgetScope::~ReadBudgetScope() { t_budget = m_outer; }

ReadBudget* current_read_budget() { return t_budget; }

bool read_budget_exceeded() { return t_budget && t_budget->exceeded(); }

bool charge_built(std::uint64_t items, std::uint64_t text_bytes)
{
    // Without a scope nothing is counted or limited.
    if (!t_budget)
        return true;
    t_budget->charge_items(items);
    t_budget->charge_text(text_bytes);
    return !t_budget->exceeded();
}

}
