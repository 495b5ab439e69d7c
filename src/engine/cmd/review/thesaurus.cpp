/*
 * Checks the word in a request, asks the proofing thesaurus for its synonyms and answers with the
 * word and the list; the table at the end ties this handler to the command and its shortcut.
 */
#include "engine/cmd/review/thesaurus.h"

#include "engine/availability.h"
#include "engine/session.h"
#include "proof/thesaurus.h"

#include <array>

namespace calvera::engine {
namespace {

constexpr std::size_t kMaxWordBytes = 512;

[[nodiscard]] Result<json::Value> thesaurus_lookup(Session&, const json::Value& params)
{
    const json::Value* word = params.get("word");
    // The limit counts bytes, so a word in a script with longer UTF-8 letters reaches it sooner.
    // Finding no synonyms is not an error: the answer then has an empty array.
    if (!word || !word->is_string() || word->str().empty() || word->str().size() > kMaxWordBytes)
        return tl::make_unexpected(CommandError::bad_params("`word` (text, 1 to 512 bytes) is required"));
    json::Value synonyms = json::Value::array();
    for (std::string& synonym : proof::thesaurus_synonyms(word->str()))
        synonyms.push(json::Value(std::move(synonym)));
    return json::Value::object({{"word", std::string(word->str())}, {"synonyms", std::move(synonyms)}});
}

constexpr ParamSpec kThesaurusParams[] = {
    {.name = "word", .type = ParamType::String, .required = true, .hint = "text, 1 to 512 bytes", .description = "the word to look up"}};

constexpr std::array kThesaurusCommands = {
    CommandSpec{"review.thesaurus", "Thesaurus", "Review › Proofing", "Shift+F7", R"({"word": text})",
                always_available, thesaurus_lookup, false, {}, declare_params(kThesaurusParams)},
};

}

std::span<const CommandSpec> thesaurus_commands() { return kThesaurusCommands; }

}
