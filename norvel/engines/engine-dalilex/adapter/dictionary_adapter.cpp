/*
 * Opens an Arabic dictionary from a folder after checking what lies in it, and turns the JSON
 * answers of its word queries into typed records. open_dalilex_engine checks the paths, walks the
 * tree, digests nouns.db, loads the engine and compares the data hash. The DictionaryEngine it
 * returns is then passed to the query functions, which run a query and hand the answer to a
 * converter. Failures travel back as an AdapterError, and nothing is kept here between calls.
 */
#include "engines/engine-dalilex/adapter/dictionary_adapter.h"

#include "engines/engine-dalilex/readings/readings_query.h"

#include "engines/engine-dalilex/noun_database_pin.h"

#include "base/env.h"
#include "base/sha256.h"
#include "base/utf8.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace calvera::dalilex::adapter {

namespace {

namespace fs = std::filesystem;

// Counts files and folders together over the whole walk: entry 16384 still passes, entry 16385
// refuses the delivery.
constexpr std::size_t kEntryLimit = 16384;
// Compared with the depth of the folder being listed, the root being 0, when a subfolder turns up
// in it. A folder at depth 32 is still listed, but a folder inside it ends the walk with an error.
constexpr std::size_t kDepthLimit = 31;
constexpr std::string_view kUnexpected = "unexpected noun, names file or link";

// Relative path of `entry` below `root`, as components; empty when it is not below it.
std::vector<std::string> components_below(const fs::path& root, const fs::path& entry)
{
    std::vector<std::string> out;
    // Works on the text of the paths without touching the disk, so links are not resolved. For
    // root /a and entry /a/data/nouns the parts are data and nouns.
    const fs::path relative = entry.lexically_relative(root);
    for (const auto& part : relative)
        out.push_back(part.string());
    return out;
}

// Every entry of the delivery, depth first, without following links and without opening a file: a
// link, a names list or a noun file outside its two places refuses the delivery.
AdapterResult<void> walk_delivery(const fs::path& root, const fs::path& db_folder)
{
    std::vector<std::pair<fs::path, std::size_t>> stack{{root, 0}};
    std::size_t entries = 0;
    const fs::path nouns_db = db_folder / "nouns.db";
    while (!stack.empty()) {
        // Copied out, because pop_back destroys the element and a later emplace_back may move the
        // storage.
        auto [folder, depth] = stack.back();
        stack.pop_back();
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec)
            return tl::make_unexpected(AdapterError::layout(ec.message()));
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec)
                return tl::make_unexpected(AdapterError::layout(ec.message()));
            if (++entries > kEntryLimit)
                return tl::make_unexpected(AdapterError::layout("delivery entry limit"));
            const fs::directory_entry& entry = *it;
            // Reports a link as a link. Plain status would describe its target, so the link test
            // below could not hold and the walk could leave the delivery.
            const fs::file_status status = entry.symlink_status(ec);
            if (ec)
                return tl::make_unexpected(AdapterError::layout(ec.message()));
            // Lower-cased for the substring tests, so Names.txt is caught as well. The permitted
            // places are compared in their exact letter case, so data/Nouns is refused.
            const std::string name = base::to_ascii_lower(entry.path().filename().string());
            const std::vector<std::string> where = components_below(root, entry.path());
            const bool is_dir = fs::is_directory(status);
            if (fs::is_symlink(status) || name.find("names") != std::string::npos)
                return tl::make_unexpected(AdapterError::layout(std::string(kUnexpected)));
            // The pronouns table needs its own exception because its file name contains "noun".
            // Other entries with that substring must be the regular file nouns.db in the database
            // folder or the folder data/nouns.
            if (name.find("noun") != std::string::npos
                && where != std::vector<std::string>{"data", "bases", "pronouns_demonstratives_relatives.tsv"}) {
                if (entry.path() == nouns_db && fs::is_regular_file(status))
                    continue;
                if (!(where == std::vector<std::string>{"data", "nouns"} && is_dir))
                    return tl::make_unexpected(AdapterError::layout(std::string(kUnexpected)));
            }
            if (is_dir) {
                if (depth > kDepthLimit)
                    return tl::make_unexpected(AdapterError::layout("delivery depth limit"));
                // data/nouns gets here like other folders, so the name rules hold inside it too:
                // data/nouns/list.tsv passes, data/nouns/nouns.tsv does not.
                stack.emplace_back(entry.path(), depth + 1);
            }
        }
    }
    return {};
}

// Hashes in blocks of 64 KiB, so the memory used does not grow with the file.
AdapterResult<std::string> file_sha256(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return tl::make_unexpected(AdapterError::layout(std::generic_category().message(errno ? errno : ENOENT)));
    base::Sha256 digest;
    std::vector<char> block(64 * 1024);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        // The last block is usually short: read then sets eof and fail, yet gcount still gives the
        // bytes delivered. They must be hashed before the loop condition sees the failed stream,
        // or the tail of the file would be missing from the digest.
        if (in.gcount() > 0)
            digest.update(block.data(), static_cast<std::size_t>(in.gcount()));
        if (in.bad())
            return tl::make_unexpected(AdapterError::layout(std::generic_category().message(EIO)));
    }
    return digest.finish_hex();
}

const json::Value* member(const json::Value& v, std::string_view key) { return v.get(key); }

// Keeps a string as it stands, so an empty text or "n/a" comes through unchanged, unlike in
// feature_value. An absent key or a value of another type becomes "unknown".
std::string text_or_unknown(const json::Value& v, std::string_view key)
{
    const json::Value* m = member(v, key);
    return m && m->is_string() ? std::string(m->str()) : std::string("unknown");
}

bool bool_or_false(const json::Value& v, std::string_view key)
{
    const json::Value* m = member(v, key);
    return m && m->type() == json::Value::Type::Bool && m->boolean();
}

std::optional<std::uint64_t> whole(const json::Value* v)
{
    if (!v)
        return std::nullopt;
    if (v->type() == json::Value::Type::U64)
        return v->u64();
    // The range test must come before the cast, since converting a double outside the range of
    // uint64 is undefined; NaN fails the first comparison. Casting back then detects a fraction:
    // 3.0 gives 3, while 3.5 is cut to 3, differs from 3.5 and gives nothing.
    if (v->type() == json::Value::Type::F64 && v->f64() >= 0 && v->f64() < 1.8446744073709552e19
        && static_cast<double>(static_cast<std::uint64_t>(v->f64())) == v->f64())
        return static_cast<std::uint64_t>(v->f64());
    return std::nullopt;
}

// Joins two places of the reading: the value stands under the key itself, its basis under the same
// key in extras.basis. A missing or non-string basis is no error and stays empty.
BasedFeature based(const json::Value& reading, std::string_view key)
{
    BasedFeature out{feature_value(member(reading, key)), std::nullopt};
    if (const json::Value* extras = member(reading, "extras"))
        if (const json::Value* basis = member(*extras, "basis"))
            if (const json::Value* b = member(*basis, key); b && b->is_string())
                out.basis = std::string(b->str());
    return out;
}

AdapterResult<std::vector<ReadingPiece>> pieces_of(const json::Value& reading)
{
    std::vector<ReadingPiece> out;
    const json::Value* list = member(reading, "pieces");
    if (!list || !list->as_array())
        return out;
    for (const json::Value& element : *list->as_array()) {
        // An unlocated piece is dropped when an offset is missing or null, when both are equal, or
        // when neither is a whole number. Start 2 with end 2 is skipped, start 2 with end 5 is
        // kept, and start 2 with a text as end goes on to fail as malformed.
        if (const json::Value* u = member(element, "unlocated"); u && u->type() == json::Value::Type::Bool && u->boolean()) {
            const json::Value* start = member(element, "start");
            const json::Value* end = member(element, "end");
            if (!start || start->is_null() || !end || end->is_null())
                continue;
            const auto s = whole(start);
            const auto e = whole(end);
            if ((s && e && *s == *e) || (!s && !e))
                continue;
        }
        const json::Value* kind = member(element, "kind");
        const json::Value* text = member(element, "text");
        const json::Value* affix = member(element, "affix_id");
        const auto start = whole(member(element, "start"));
        const auto end = whole(member(element, "end"));
        // affix_id may be absent, but an explicit null is not a string and fails the piece, and
        // with it the whole list.
        if (!kind || !kind->is_string() || !text || !text->is_string() || !start || !end || (affix && !affix->is_string()))
            return tl::make_unexpected(AdapterError::answer("malformed piece"));
        out.push_back({std::string(kind->str()), std::string(text->str()),
                       affix ? std::optional<std::string>(std::string(affix->str())) : std::nullopt, *start, *end});
    }
    return out;
}

// The error member is tested first, so an answer holding both an error and readings counts as
// failed. The result points into `answer`, which the caller must keep alive while using the list.
AdapterResult<const json::Array*> readings_list(const json::Value& answer)
{
    if (const json::Value* error = member(answer, "error"))
        return tl::make_unexpected(AdapterError::engine(error->to_compact()));
    const json::Value* readings = member(answer, "readings");
    if (!readings || !readings->as_array())
        return tl::make_unexpected(AdapterError::answer("no readings list"));
    return readings->as_array();
}

// Dereferences both pointers of the engine without a test, so it needs a DictionaryEngine that
// open_dalilex_engine has filled and that has not been moved from.
AdapterResult<json::Value> run_query(const DictionaryEngine& engine, std::string_view word)
{
    auto answer = readings::query_readings(*engine.ranker, *engine.engine, engine.config, word, engine.options);
    if (!answer)
        return tl::make_unexpected(readings_to_string(answer.error()));
    return std::move(*answer);
}

}

std::string AdapterError::text() const
{
    switch (m_kind) {
    case Kind::EnvOverride: return "DALILEX_DATA_DIR is set; unset it so the given folder is used";
    case Kind::Layout: return "dictionary folder layout: " + m_first;
    case Kind::Engine: return "dictionary: " + m_first;
    case Kind::Fingerprint: return "dictionary data fingerprint " + m_second + ", expected " + m_first;
    case Kind::Answer: return "dictionary answer: " + m_first;
    }
    return {};
}

std::string_view approved_noun_database_sha256() { return kApprovedNounDatabaseSha256; }

// A null pointer, or a value that is neither an array nor a string, becomes UnknownValue, so
// callers can pass the result of a lookup straight in. The special words are matched exactly:
// "N/A" would stay ordinary text.
FeatureValue feature_value(const json::Value* value)
{
    if (!value)
        return UnknownValue{};
    if (const json::Array* items = value->as_array()) {
        // Elements that are not strings are left out, and "n/a" inside a list stays plain text. A
        // list without strings gives an empty vector, which differs from UnknownValue.
        std::vector<std::string> out;
        for (const json::Value& item : *items)
            if (item.is_string())
                out.emplace_back(item.str());
        return out;
    }
    if (!value->is_string())
        return UnknownValue{};
    if (value->str() == "n/a")
        return NotApplicable{};
    if (value->str() == "unknown" || value->str().empty())
        return UnknownValue{};
    return std::string(value->str());
}

AdapterError readings_to_string(const DictionaryError& error) { return AdapterError::engine(error.message()); }

// The order matters: links are ruled out before nouns.db is opened, and its digest is checked
// before the engine loads the databases. The first failed step returns its error.
AdapterResult<DictionaryEngine> open_dalilex_engine(const std::string& db_folder, std::string_view expected_data_hash)
{
    const fs::path folder(db_folder);
    const fs::path root = folder.parent_path();
    // For /a/d/db the root is /a/d. A bare db has no parent and is refused here, while /a/d/db/
    // with its trailing slash has an empty filename and fails the test for "db" below.
    if (root.empty() || folder == folder.root_path())
        return tl::make_unexpected(AdapterError::layout("missing delivery root"));
    // The walk tests the entries it finds but not its own starting point, so the root has to be
    // tested for being a link here.
    for (const fs::path& p : {root, folder}) {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(p, ec);
        if (ec)
            return tl::make_unexpected(AdapterError::layout(ec.message()));
        if (!fs::is_directory(status))
            return tl::make_unexpected(AdapterError::layout("delivery directory must not be a link"));
    }
    if (folder.filename() != "db")
        return tl::make_unexpected(AdapterError::layout("delivery database directory must be db"));
    if (auto walked = walk_delivery(root, folder); !walked)
        return tl::make_unexpected(walked.error());
    // The walk accepts a delivery that has no nouns.db; its absence shows here, when the file
    // cannot be opened.
    auto digest = file_sha256(folder / "nouns.db");
    if (!digest)
        return tl::make_unexpected(digest.error());
    // Compared exactly, unlike the data hash below, so the pinned digest must use the letter case
    // that finish_hex writes.
    if (*digest != approved_noun_database_sha256())
        return tl::make_unexpected(AdapterError::layout("unapproved noun database SHA256"));

    engine::EngineOptions options;
    options.main_db_path = (folder / "verbs.db").string();
    options.derived_db_path = (folder / "derived.db").string();
    options.rules_db_path = (folder / "rules.db").string();
    options.nouns_db_path = (folder / "nouns.db").string();
    options.sources = {"arabize", "rule-draft"};

    // Refused before the load, since the variable would take the place of the given folder. A
    // variable set to an empty text does not count.
    if (const auto override = base::env::get(dataset::kDataDirVar); override && !override->empty())
        return tl::make_unexpected(AdapterError::env_override());
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return tl::make_unexpected(AdapterError::layout(db_folder + " is not a folder"));
    const fs::path data = folder / ".." / "data";
    if (!fs::is_directory(data, ec))
        return tl::make_unexpected(AdapterError::layout(data.string() + " is missing"));

    auto compiled = engine::load_dictionary_engine(options);
    if (!compiled)
        return tl::make_unexpected(readings_to_string(compiled.error()));
    auto ranker = engine::open_ranking_context(**compiled);
    if (!ranker)
        return tl::make_unexpected(readings_to_string(ranker.error()));
    DictionaryEngine out;
    out.config = readings::engine_config(**compiled);
    out.options.skip_names = true;  // the adapter reads no names list of its own
    // skip_names must be set before this call: the validation gets the same options that later
    // queries take from the returned record.
    auto manifest = dataset::validate_readings_data_set(out.config, out.options);
    if (!manifest)
        return tl::make_unexpected(readings_to_string(manifest.error()));
    const json::Value* data_hash = manifest->get("data_hash");
    if (!data_hash || !data_hash->is_string())
        return tl::make_unexpected(AdapterError::answer("manifest has no data_hash"));
    // AB12 matches ab12. On a mismatch the error shows the expected hash in lower case and the
    // found one as the manifest writes it.
    if (!base::equals_ignore_ascii_case(data_hash->str(), expected_data_hash))
        return tl::make_unexpected(AdapterError::fingerprint(base::to_ascii_lower(expected_data_hash), std::string(data_hash->str())));
    const json::Value* manifest_hash = manifest->get("manifest_hash");
    if (!manifest_hash || !manifest_hash->is_string())
        return tl::make_unexpected(AdapterError::answer("manifest has no manifest_hash"));
    // Moving the unique_ptr leaves the engine object at its address, so the ranker opened from it
    // above still belongs to the same object.
    out.engine = std::move(*compiled);
    out.ranker = std::make_unique<engine::RankingContext>(std::move(*ranker));
    out.data_hash = std::string(data_hash->str());
    out.manifest_hash = std::string(manifest_hash->str());
    return out;
}

// The order of `folders` is the order of preference, and a folder that fails late has already cost
// an engine load. While DALILEX_DATA_DIR is set to a non-empty text no folder opens, so the result
// is empty.
std::optional<DictionaryEngine> first_pinned_dictionary(std::vector<std::string> folders, std::string_view pinned_data_hash)
{
    for (const std::string& folder : folders) {
        auto opened = open_dalilex_engine(folder, pinned_data_hash);
        if (opened)
            return std::move(*opened);
    }
    return std::nullopt;
}

// A reading without a whole rank or with a malformed piece ends the conversion, and the readings
// built so far are dropped. The other fields are lenient: texts fall back to "unknown", flags to
// false and features to UnknownValue.
AdapterResult<std::vector<DictionaryReading>> readings_from_answer(const json::Value& answer)
{
    auto list = readings_list(answer);
    if (!list)
        return tl::make_unexpected(list.error());
    std::vector<DictionaryReading> out;
    for (const json::Value& r : **list) {
        const auto rank = whole(member(r, "rank"));
        if (!r.is_object() || !rank)
            return tl::make_unexpected(AdapterError::answer("reading without rank"));
        auto pieces = pieces_of(r);
        if (!pieces)
            return tl::make_unexpected(pieces.error());
        DictionaryReading d;
        d.rank = *rank;
        d.pieces = std::move(*pieces);
        d.vocalized = text_or_unknown(r, "vocalized");
        d.stem = text_or_unknown(r, "stem");
        d.pos = text_or_unknown(r, "pos");
        d.pos_fine = text_or_unknown(r, "pos_fine");
        d.rank_tier = text_or_unknown(r, "rank_tier");
        // Stays unset when absent or not an object, so a caller can tell that apart from an empty
        // object.
        if (const json::Value* forms = member(r, "case_forms"); forms && forms->as_object())
            d.case_forms = *forms->as_object();
        d.reading_id = text_or_unknown(r, "reading_id");
        d.lexeme_id = text_or_unknown(r, "lexeme_id");
        d.origin_id = text_or_unknown(r, "origin_id");
        d.source = text_or_unknown(r, "source");
        if (const json::Value* sources = member(r, "sources"); sources && sources->as_array())
            for (const json::Value& s : *sources->as_array())
                if (s.is_string())
                    d.sources.emplace_back(s.str());
        d.candidate = bool_or_false(r, "candidate");
        d.via_variant = bool_or_false(r, "via_variant");
        d.lemma = feature_value(member(r, "lemma"));
        d.root = feature_value(member(r, "root"));
        d.state = based(r, "state");
        d.gender = based(r, "gender");
        d.number = based(r, "number");
        d.declension = based(r, "declension");
        d.case_kind = based(r, "case_kind");
        d.person = feature_value(member(r, "person"));
        d.tense = feature_value(member(r, "tense"));
        d.mood = feature_value(member(r, "mood"));
        const json::Value* extras = member(r, "extras");
        d.voice = feature_value(extras ? member(*extras, "voice") : nullptr);
        out.push_back(std::move(d));
    }
    return out;
}

AdapterResult<WordKnowledge> knowledge_from_answer(const json::Value& answer)
{
    WordKnowledge out;
    // Pairing a key with the address of its flag lets one check serve all three. A missing flag
    // fails the answer instead of passing as false.
    for (auto [key, flag] : {std::pair{"known", &out.known}, std::pair{"via_variant", &out.via_variant},
                             std::pair{"candidate_only", &out.candidate_only}}) {
        const json::Value* v = member(answer, key);
        if (!v || v->type() != json::Value::Type::Bool)
            return tl::make_unexpected(AdapterError::answer(std::string("has_reading has no boolean ") + key));
        *flag = v->boolean();
    }
    return out;
}

AdapterResult<std::vector<DictionaryReading>> readings_json(const DictionaryEngine& engine, std::string_view word)
{
    auto answer = run_query(engine, word);
    if (!answer)
        return tl::make_unexpected(answer.error());
    return readings_from_answer(*answer);
}

// Looks at rank_tier but not at rank or pieces, so an answer can succeed here and still fail in
// readings_json. An empty list gives false.
AdapterResult<bool> readings_json_for_query(const DictionaryEngine& engine, std::string_view word)
{
    auto answer = run_query(engine, word);
    if (!answer)
        return tl::make_unexpected(answer.error());
    auto list = readings_list(*answer);
    if (!list)
        return tl::make_unexpected(list.error());
    bool held = false;
    for (const json::Value& r : **list) {
        const json::Value* tier = member(r, "rank_tier");
        if (!tier || !tier->is_string() || tier->str().empty() || tier->str() == "unknown")
            return tl::make_unexpected(AdapterError::answer("reading has no readable rank_tier"));
        // There is no early return on a hit, so an unreadable tier later in the list still fails
        // the answer.
        held = held || (tier->str() != "generated" && tier->str() != "candidate");
    }
    return held;
}

AdapterResult<WordKnowledge> word_knowledge_json(const DictionaryEngine& engine, std::string_view word)
{
    auto answer = readings::query_word_knowledge(*engine.ranker, *engine.engine, word, engine.options);
    if (!answer)
        return tl::make_unexpected(readings_to_string(answer.error()));
    return knowledge_from_answer(*answer);
}

}
