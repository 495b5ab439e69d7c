// Random typing, deleting and formatting on small Arabic and Latin documents, once with changes
// tracked and once without: rejecting every change gives back the starting document, and accepting
// every change gives what the untracked run made.

#include "doc/construct.h"
#include "doc/format_revisions.h"
#include "doc/props/overlay.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <random>

namespace calvera::engine {
namespace {

const std::vector<std::string> kLatin = {"alpha", "beta", "gamma", "delta", "echo"};
const std::vector<std::string> kArabic = {"سلام", "كتاب", "قلم", "مدرسة", "بيت"};

// Byte offsets of the characters a reader sees: tracked deletions left out.
struct Visible {
    std::vector<std::uint64_t> starts;  // of each visible character, in the paragraph's text
    std::vector<std::uint64_t> ends;
};

Visible visible_chars(const doc::Paragraph& paragraph)
{
    Visible out;
    const std::string& text = paragraph.text();
    std::uint64_t start = 0;
    for (const auto& run : paragraph.runs()) {
        if (!run.props->del) {
            for (std::uint64_t i = start; i < start + run.len;) {
                std::uint64_t next = i + 1;
                while (next < start + run.len && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
                    ++next;
                out.starts.push_back(i);
                out.ends.push_back(next);
                i = next;
            }
        }
        start += run.len;
    }
    return out;
}

// The position after visible character `n` (0: the paragraph's start).
doc::Pos after_char(const Session& session, std::uint32_t block, std::size_t n)
{
    const auto* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {block});
    const auto chars = visible_chars(*paragraph);
    return doc::body_pos(block, n == 0 ? 0 : chars.ends[n - 1]);
}

std::size_t visible_count(const Session& session, std::uint32_t block)
{
    return visible_chars(*doc::paragraph_at(session.document, doc::StoryRef::body(), {block})).starts.size();
}

struct Step {
    std::string id;
    json::Value params;
    std::uint32_t block = 0;
    std::size_t from = 0;  // visible characters
    std::size_t to = 0;
};

void apply(Session& session, const Step& step)
{
    session.selection = Selection{after_char(session, step.block, step.from), after_char(session, step.block, step.to)};
    auto result = execute(session, step.id, step.params);
    ASSERT_TRUE(result.has_value()) << step.id << ": " << result.error().message();
}

// A step valid for the untracked session; the tracked one sees the same visible text.
Step random_step(std::mt19937& random, const Session& session, const std::vector<std::string>& words)
{
    const auto blocks = static_cast<std::uint32_t>(session.document.body.size());
    Step step;
    step.block = std::uniform_int_distribution<std::uint32_t>(0, blocks - 1)(random);
    const std::size_t count = visible_count(session, step.block);
    auto pick = [&](std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, std::max(low, high))(random);
    };
    switch (std::uniform_int_distribution<int>(0, 5)(random)) {
    case 0:
    case 1:
        step.id = "text.insert";
        step.params = json::Value::object({{"text", words[pick(0, words.size() - 1)] + " "}});
        step.from = step.to = count == 0 ? 0 : pick(1, count);
        break;
    case 2:
        if (count < 2)
            return random_step(random, session, words);
        step.id = "text.delete";
        step.from = pick(0, count - 1);
        step.to = pick(step.from + 1, count);
        break;
    case 3:
        step.id = "text.newParagraph";
        step.from = step.to = count == 0 ? 0 : pick(1, count);
        break;
    default: {
        if (count < 2)
            return random_step(random, session, words);
        const char* ids[] = {"format.bold", "format.italic", "format.underline"};
        step.id = ids[pick(0, 2)];
        step.params = json::Value::object({{"value", pick(0, 1) == 1}});
        step.from = pick(0, count - 1);
        step.to = pick(step.from + 1, count);
        break;
    }
    }
    return step;
}

std::string describe(const std::vector<Step>& steps)
{
    std::string out;
    for (const auto& s : steps)
        out += s.id + " " + s.params.to_compact() + " @" + std::to_string(s.block) + ":" + std::to_string(s.from) + "-" +
               std::to_string(s.to) + "\n";
    return out;
}

// Text and formatting of every character and mark, bookkeeping aside.
void expect_same_formatting(const doc::Document& a, const doc::Document& b)
{
    ASSERT_EQ(a.body.size(), b.body.size());
    for (std::size_t i = 0; i < a.body.size(); ++i) {
        const auto& pa = *a.body[i]->paragraph();
        const auto& pb = *b.body[i]->paragraph();
        ASSERT_EQ(pa.text(), pb.text()) << "paragraph " << i;
        for (std::uint64_t off = 0; off < pa.text().size(); ++off)
            EXPECT_EQ(doc::char_props_formatting(doc::char_props_at(pa, off)), doc::char_props_formatting(doc::char_props_at(pb, off)))
                << "paragraph " << i << " byte " << off;
        // Typing into a paragraph that looks empty sets its direction; with its deleted text still
        // there, the tracked one is not empty, so the direction is left out.
        auto direction_aside = [](const doc::ParaProps& props) {
            auto copy = doc::para_props_formatting(props);
            copy.bidi.reset();
            return copy;
        };
        EXPECT_EQ(direction_aside(pa.props()), direction_aside(pb.props())) << "paragraph " << i;
    }
}

// Everything as at the start, the revision list aside. The paragraph marks are compared by their
// tracking state only: the model lets a mark take the formatting of the text an edit leaves
// before it, and a text edit is not a formatting change that could be rejected.
void expect_back_at_start(const doc::Document& now, const doc::Document& start)
{
    doc::Document rest = now;
    rest.revisions = start.revisions;
    rest.body = start.body;
    EXPECT_EQ(rest, start);
    ASSERT_EQ(now.body.size(), start.body.size());
    for (std::size_t i = 0; i < start.body.size(); ++i) {
        const auto& p = *now.body[i]->paragraph();
        const auto& q = *start.body[i]->paragraph();
        EXPECT_EQ(p.text(), q.text()) << "paragraph " << i;
        EXPECT_EQ(p.runs(), q.runs()) << "paragraph " << i;
        EXPECT_EQ(p.props(), q.props()) << "paragraph " << i;
        EXPECT_EQ(p.objects(), q.objects()) << "paragraph " << i;
        EXPECT_FALSE(p.mark().ins || p.mark().del || p.mark().fmtChange) << "paragraph " << i;
    }
}

TEST(ReviewOracle, RejectGivesBackTheStartAndAcceptTheUntrackedResult)
{
    for (unsigned seed = 1; seed <= 80; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto& words = seed % 2 ? kLatin : kArabic;
        std::string text;
        for (int p = 0; p < 2; ++p) {
            if (p > 0)
                text += "\n";
            for (int w = 0; w < 3; ++w)
                text += words[random() % words.size()] + (w < 2 ? " " : "");
        }
        auto plain = session_new(doc::document_from_plain_text(text));
        auto tracked = session_new(doc::document_from_plain_text(text));
        tracked.document.settings.make_mut().trackChanges = true;
        // Corrections while typing are another feature's business; they would blur the comparison.
        plain.options.autocorrect.enabled = false;
        tracked.options.autocorrect.enabled = false;
        const doc::Document start = tracked.document;

        std::vector<Step> steps;
        for (int n = 0; n < 14; ++n) {
            const Step step = random_step(random, plain, words);
            steps.push_back(step);
            apply(plain, step);
            apply(tracked, step);
            ASSERT_FALSE(::testing::Test::HasFatalFailure()) << describe(steps);
        }
        SCOPED_TRACE(describe(steps));

        auto rejected = tracked;
        ASSERT_TRUE(execute(rejected, "review.rejectAll", json::Value::object()).has_value());
        expect_back_at_start(rejected.document, start);

        ASSERT_TRUE(execute(tracked, "review.acceptAll", json::Value::object()).has_value());
        EXPECT_TRUE(tracked.document.revisions->empty());
        expect_same_formatting(tracked.document, plain.document);
    }
}

}
}
