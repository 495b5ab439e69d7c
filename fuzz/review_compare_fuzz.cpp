// Builds two documents from the input and compares them: the first byte picks words or
// characters, each further byte one token of a small Latin and Arabic vocabulary (spaces, case
// and punctuation variants and paragraph breaks included), and the byte 0xFF ends the original.
// Whatever the pair, the comparison must not fail, rejecting every change must give the original
// text back and accepting every change the revised one.

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 24> kTokens = {
    "the", "The", "cat", "sat", "on", "mat", " ", " ", "  ", "\n", ".", ",", "a", "A",
    "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",                 // salam
    "\xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85",         // alaykum
    "\xD8\xA8",                                         // ba
    "\xD9\x8E",                                         // fatha, a combining mark
    "caf\xC3\xA9", "e\xCC\x81", "\t", "word", "words", "!",
};
// Large enough for thousands of tokens, past the matcher's limits.
constexpr std::size_t kMaxInput = 16384;

std::string body_text(const calvera::engine::Session& session)
{
    return calvera::doc::story_plain_text(session.document, calvera::doc::StoryRef::body(),
                                          calvera::doc::PlainTextMode::Visible);
}

[[noreturn]] void fail(const char* what, const std::string& expected, const std::string& got)
{
    std::fprintf(stderr, "%s\nexpected: [%s]\ngot:      [%s]\n", what, expected.c_str(), got.c_str());
    std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera;
    if (size == 0 || size > kMaxInput)
        return 0;
    const bool characters = (data[0] & 1) != 0;
    std::string original;
    std::string revised;
    std::string* side = &original;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFF && side == &original) {
            side = &revised;
            continue;
        }
        *side += kTokens[data[i] % kTokens.size()];
    }

    auto session = engine::session_new(doc::document_from_plain_text(original));
    // The text as the model keeps it (the reader may normalise what it was given).
    const std::string original_text = body_text(session);
    const std::string revised_text = body_text(engine::session_new(doc::document_from_plain_text(revised)));
    const auto params = json::Value::object({{"text", revised}, {"level", characters ? "character" : "word"}});
    auto compared = engine::execute(session, "review.compare", params);
    if (!compared)
        fail("review.compare failed", "", compared.error().message());

    auto rejected = session;
    if (auto result = engine::execute(rejected, "review.rejectAll", json::Value::object()); !result)
        fail("review.rejectAll failed", "", result.error().message());
    if (body_text(rejected) != original_text)
        fail("rejecting every change does not give the original", original_text, body_text(rejected));

    if (auto result = engine::execute(session, "review.acceptAll", json::Value::object()); !result)
        fail("review.acceptAll failed", "", result.error().message());
    if (body_text(session) != revised_text)
        fail("accepting every change does not give the revised text", revised_text, body_text(session));
    return 0;
}
