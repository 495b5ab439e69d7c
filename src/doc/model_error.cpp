/*
 * Builds the text of a model error from whichever payload variant it holds; only the free-form
 * message passes through unformatted.
 */
#include "doc/model_error.h"

#include "base/overloaded.h"

#include <fmt/format.h>

namespace calvera::doc {

std::string ModelError::message() const
{
    // No generic fallback here: a new payload variant won't compile until it gets its own lambda.
    return std::visit(base::overloaded{
                          [](const NotCharBoundary& e) {
                              return fmt::format("offset {} is not a character boundary in the paragraph", e.offset);
                          },
                          [](const NoParagraph& e) { return fmt::format("no paragraph at {}", e.position); },
                          [](const NoStory& e) { return fmt::format("no story {}", e.story); },
                          [](const Message& e) { return e.text; },
                      },
                      m_payload);
}

}
