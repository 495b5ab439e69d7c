// Builds the ORQ pack (a SQLite file in the pack schema) from the hand-written TSV sources: the
// seed nouns, verb forms and closed words of the Arabic data set, and the pack's own lists of extra
// words, valences, affixes, alternations, tatweel lexemes and part-of-speech codes. Every value is
// bound, never pasted into SQL text.
#include "engines/engine-orq/text/token.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using calvera::orq::text::lookup_skeleton;
using calvera::orq::text::normalize_token;
using Row = std::map<std::string, std::string>;

std::vector<Row> read_tsv(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A source that cannot be opened stops the build, since a pack made without it would look
    // complete.
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::vector<Row> rows;
    std::vector<std::string> header;
    std::string line;
    auto split = [](const std::string& l) {
        std::vector<std::string> fields;
        std::string cur;
        for (char c : l) {
            if (c == '\t') {
                fields.push_back(cur);
                cur.clear();
            } else if (c != '\r') {
                cur += c;
            }
        }
        // The last field has no tab after it. Empty fields are kept, so n tabs give n + 1 fields
        // and the columns stay aligned.
        fields.push_back(cur);
        return fields;
    };
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        auto fields = split(line);
        if (header.empty()) {
            header = fields;
            continue;
        }
        Row row;
        for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i)
            row[header[i]] = fields[i];
        rows.push_back(std::move(row));
    }
    return rows;
}

// The one connection, opened by main. It must be open, with the tables created, before an Insert
// is constructed, because preparing a statement reads both.
sqlite3* g_db = nullptr;

// Runs SQL that takes no values, such as the schema and transaction statements, and ends the
// program on failure.
void exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(g_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
        std::exit(1);
    }
}

// One prepared insert; arguments are bound in order, an absent value as NULL.
class Insert {
public:
    // Compiles the statement once so that many rows can reuse it; a wrong table or column name
    // therefore shows here and not at the first row.
    explicit Insert(const char* sql)
    {
        if (sqlite3_prepare_v2(g_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(g_db));
            std::exit(1);
        }
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    // A copy would finalize the same statement a second time.
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;
    // Expects one value per placeholder. Bindings survive sqlite3_reset, so a shorter list would
    // leave the previous row's values in the remaining columns.
    sqlite3_int64 run(const std::vector<std::optional<std::string>>& values)
    {
        for (std::size_t i = 0; i < values.size(); ++i) {
            // SQLite numbers placeholders from 1.
            const int at = static_cast<int>(i + 1);
            if (values[i])
                sqlite3_bind_text(m_stmt, at, values[i]->c_str(), static_cast<int>(values[i]->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(m_stmt, at);
        }
        if (sqlite3_step(m_stmt) != SQLITE_DONE) {
            std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(g_db));
            std::exit(1);
        }
        // A statement that has been stepped must be reset before it can be bound again.
        sqlite3_reset(m_stmt);
        // For lexeme this is the new id, which the word's forms then refer to.
        return sqlite3_last_insert_rowid(g_db);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

using Opt = std::optional<std::string>;
// An empty TSV field is stored as NULL, so "not given" stays distinct from an empty text.
Opt opt(const std::string& s) { return s.empty() ? Opt() : Opt(s); }

// UTF-8 strings for building words by concatenation; the constants of the same names in the text
// namespace are single scalars.
const std::string kDamma = "\u064F", kFatha = "\u064E", kKasra = "\u0650", kSukun = "\u0652", kShadda = "\u0651";
const std::string kDammatan = "\u064C", kFathatan = "\u064B", kKasratan = "\u064D";

// Compares bytes, so a mark typed after the final letter prevents the match.
bool ends_with(const std::string& s, const std::string& t) { return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0; }

// The same fourteen letters as the sun letter table in stem_keys.
bool sun_letter(char32_t c)
{
    switch (c) {
    case 0x062A: case 0x062B: case 0x062F: case 0x0630: case 0x0631: case 0x0632: case 0x0633:
    case 0x0634: case 0x0635: case 0x0636: case 0x0637: case 0x0638: case 0x0644: case 0x0646:
        return true;
    default:
        return false;
    }
}

// The stem with the article written as it is pronounced: a shadda on a sun letter, a sukun on the lam.
std::string with_article(const std::string& stem)
{
    auto s = calvera::orq::text::scalars(stem);
    if (s.empty())
        return stem;
    if (sun_letter(s.front())) {
        // The shadda goes directly after the first letter, ahead of that letter's own vowel, and
        // normalize_token then puts the two in canonical order. So شَمْس becomes الشَّمْس.
        std::vector<char32_t> out{0x0627, 0x0644, s.front(), 0x0651};
        out.insert(out.end(), s.begin() + 1, s.end());
        return normalize_token(calvera::orq::text::from_scalars(out));
    }
    // Other letters leave the lam audible, so قَمَر becomes الْقَمَر.
    return "ال" + kSukun + stem;
}

// The last base letter of a text, folded.
char32_t last_letter(const std::string& text)
{
    const auto cells = calvera::orq::text::split_cells(text);
    // Zero stands for text without a letter, and it equals none of the letters the callers test
    // for.
    return cells.empty() ? 0 : cells.back().letter;
}

// Holds the two inserts that nearly all words go through, and keeps their column order in one
// place. Its members prepare their statements on construction, so a Pack can be made only after
// the tables exist.
struct Pack {
    Insert lexeme{"INSERT INTO lexeme (lemma, pos, root, wazn, verb_form, declension, source_id, status, evidence, number_class, transitivity) VALUES (?,?,?,?,?,?,?,?,?,?,?)"};
    Insert form{"INSERT INTO form (lexeme_id, skel, surface, vocalized, stem_vocalized, enclitics, f_case, f_state, f_number, f_gender, f_person, f_tense, f_mood, f_voice, stem_class, status) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"};

    sqlite3_int64 add_lexeme(const std::string& lemma, const std::string& pos, const Opt& root, const Opt& declension,
                             const Opt& number_class, const Opt& transitivity, const Opt& evidence = {}, const Opt& verb_form = {})
    {
        // The lemma is stored normalised because broken plurals look their singular up by
        // comparing normalised strings. The values follow the SQL column order, which differs from
        // the parameter order: verb_form is the last parameter but the fifth column. The wazn
        // column stays NULL.
        return lexeme.run({normalize_token(lemma), pos, root, Opt(), verb_form, declension, std::string("norvel-authored"),
                           std::string("approved"), evidence, number_class, transitivity});
    }
    void add_form(sqlite3_int64 id, const std::string& vocalized, const Opt& stem, const Opt& stem_class, const Opt& fcase,
                  const Opt& state, const Opt& number, const Opt& gender, const Opt& person = {}, const Opt& tense = {},
                  const Opt& mood = {}, const Opt& voice = {})
    {
        // The skeleton is taken from the same normalised text that is stored, so `skel` and
        // `surface` cannot drift apart.
        const std::string v = normalize_token(vocalized);
        // The id is bound as text like the other values; the column's INTEGER affinity turns it
        // back into a number. Surface and vocalized receive the same string.
        form.run({std::to_string(id), lookup_skeleton(v), v, v, stem ? Opt(normalize_token(*stem)) : Opt(), Opt(), fcase, state,
                  number, gender, person, tense, mood, voice, stem_class, std::string("approved")});
    }
};

// A noun, adjective or numeral: indefinite and construct singular in three cases (the definite forms
// are derived when the pack is opened), and for a masculine adjective or participle its sound plural.
void add_nominal(Pack& pack, const std::string& lemma, const std::string& pos, const std::string& gender,
                 const std::string& declension, const Opt& root, bool sound_plural)
{
    const auto cells = calvera::orq::text::split_cells(lemma);
    const char32_t last = cells.empty() ? 0 : cells.back().letter;
    // A shadda on the last letter makes a final waw or yeh an ordinary consonant, as in نَبِيّ,
    // which can carry case endings.
    const bool doubled = !cells.empty() && std::find(cells.back().marks.begin(), cells.back().marks.end(), 0x0651) != cells.back().marks.end();
    // The letter is folded, so a final alif maqsura is caught by the yeh test. Words like these do
    // not show the regular endings appended below.
    const bool weak = ((last == 0x0627 || last == 0x064A || last == 0x0648) && !doubled) || declension == "manqus";
    // A weak word is stored as "defective" whatever the source says, which is a value
    // has_weak_declension recognises.
    const auto id = pack.add_lexeme(lemma, pos, root, weak ? Opt("defective") : Opt(declension), Opt("singular"), Opt());
    if (weak) {
        // One form without case or state, since the spelling does not tell them apart here.
        pack.add_form(id, lemma, Opt(), Opt(), Opt(), Opt(), Opt("singular"), Opt(gender));
        return;
    }
    const bool diptote = declension == "diptote";
    // Teh marbuta and a hamza after alif take tanwin without a support alif: مَدْرَسَةً and مَاءً,
    // but كِتَابًا.
    const bool no_alif = ends_with(lemma, "ة") || ends_with(lemma, "اء");
    // The tanwin precedes the alif, which is the order typed_tanwin looks for.
    const std::string acc_t = kFathatan + (no_alif ? "" : "ا");
    // The bare lemma is passed as the stem with class N in these three rows. A diptote takes damma
    // here and fatha in both other cases, without tanwin; a triptote takes the three tanwin marks.
    pack.add_form(id, lemma + (diptote ? kDamma : kDammatan), lemma, Opt("N"), Opt("nominative"), Opt("indefinite"), Opt("singular"), Opt(gender));
    pack.add_form(id, lemma + (diptote ? kFatha : acc_t), lemma, Opt("N"), Opt("accusative"), Opt("indefinite"), Opt("singular"), Opt(gender));
    pack.add_form(id, lemma + (diptote ? kFatha : kKasratan), lemma, Opt("N"), Opt("genitive"), Opt("indefinite"), Opt("singular"), Opt(gender));
    // Names get neither article nor construct forms.
    if (pos == "proper-noun")
        return;
    // The article is not derived on a final hamza or a doubled waw or yeh when the pack opens, so those forms are listed.
    if (last == 0x0621 || last == 0x0624 || last == 0x0626 || ((last == 0x0648 || last == 0x064A) && doubled)) {
        const std::string def = with_article(lemma);
        pack.add_form(id, def + kDamma, Opt(), Opt(), Opt("nominative"), Opt("definite"), Opt("singular"), Opt(gender));
        pack.add_form(id, def + kFatha, Opt(), Opt(), Opt("accusative"), Opt("definite"), Opt("singular"), Opt(gender));
        pack.add_form(id, def + kKasra, Opt(), Opt(), Opt("genitive"), Opt("definite"), Opt("singular"), Opt(gender));
    }
    // In the construct state the tanwin falls away and the plain vowel remains: كِتَابُ, كِتَابَ,
    // كِتَابِ. No stem is given for these rows.
    pack.add_form(id, lemma + kDamma, Opt(), Opt(), Opt("nominative"), Opt("construct"), Opt("singular"), Opt(gender));
    pack.add_form(id, lemma + kFatha, Opt(), Opt(), Opt("accusative"), Opt("construct"), Opt("singular"), Opt(gender));
    pack.add_form(id, lemma + kKasra, Opt(), Opt(), Opt("genitive"), Opt("construct"), Opt("singular"), Opt(gender));
    // The feminine is built by adding fatha and teh marbuta, so كَبِير gives كَبِيرَة. An
    // adjective already ending in teh marbuta is left out because it would receive a second one.
    if (pos == "adjective" && gender == "masculine" && !ends_with(lemma, "ة")) {
        const std::string fem = lemma + kFatha + "ة";
        pack.add_form(id, fem + kDammatan, fem, Opt("N"), Opt("nominative"), Opt("indefinite"), Opt("singular"), Opt("feminine"));
        // No support alif is needed, since the form ends in teh marbuta.
        pack.add_form(id, fem + kFathatan, fem, Opt("N"), Opt("accusative"), Opt("indefinite"), Opt("singular"), Opt("feminine"));
        pack.add_form(id, fem + kKasratan, fem, Opt("N"), Opt("genitive"), Opt("indefinite"), Opt("singular"), Opt("feminine"));
    }
    if (sound_plural && gender == "masculine" && !ends_with(lemma, "ة")) {
        // From مُسْلِم this makes مُسْلِمُونَ and مُسْلِمِينَ, then the same with the article.
        for (const bool definite : {false, true}) {
            const std::string stem = definite ? with_article(lemma) : lemma;
            const Opt state = definite ? Opt("definite") : Opt("indefinite");
            pack.add_form(id, stem + kDamma + "ونَ", Opt(), Opt(), Opt("nominative"), state, Opt("plural"), Opt(gender));
            pack.add_form(id, stem + kKasra + "ينَ", Opt(), Opt(), Opt("accusative"), state, Opt("plural"), Opt(gender));
            // Accusative and genitive are spelled alike but stored as two rows, so that each row
            // names a single case.
            pack.add_form(id, stem + kKasra + "ينَ", Opt(), Opt(), Opt("genitive"), state, Opt("plural"), Opt(gender));
        }
    }
}

// A broken plural, filed under the singular's lexeme as its own forms.
void add_broken_plural(Pack& pack, sqlite3_int64 id, const std::string& plural, const std::string& gender)
{
    const char32_t last = last_letter(plural);
    // Plurals with a weak or hamza ending, or already carrying kasratan, do not take the endings
    // below and are skipped without a message.
    if (last == 0x0627 || last == 0x064A || last == 0x0648 || last == 0x0621 || plural.find("\u064D") != std::string::npos)
        return;
    const auto cells = calvera::orq::text::split_cells(plural);
    // Five or more letters with alif as the third is treated as the diptote pattern: مَدَارِس gets
    // مَدَارِسُ, while كُتُب gets كُتُبٌ. Marks do not count, because the test runs on cells.
    const bool diptote = cells.size() >= 5 && cells[2].letter == 0x0627;
    // The hamza ending that add_nominal also checks has already been turned away above.
    const bool no_alif = ends_with(plural, "ة");
    pack.add_form(id, plural + (diptote ? kDamma : kDammatan), plural, Opt("N"), Opt("nominative"), Opt("indefinite"), Opt("plural"), Opt(gender));
    pack.add_form(id, plural + (diptote ? kFatha : kFathatan + (no_alif ? "" : "ا")), plural, Opt("N"), Opt("accusative"), Opt("indefinite"), Opt("plural"), Opt(gender));
    pack.add_form(id, plural + (diptote ? kFatha : kKasratan), plural, Opt("N"), Opt("genitive"), Opt("indefinite"), Opt("plural"), Opt(gender));
    pack.add_form(id, plural + kDamma, Opt(), Opt(), Opt("nominative"), Opt("construct"), Opt("plural"), Opt(gender));
    pack.add_form(id, plural + kFatha, Opt(), Opt(), Opt("accusative"), Opt("construct"), Opt("plural"), Opt(gender));
    pack.add_form(id, plural + kKasra, Opt(), Opt(), Opt("genitive"), Opt("construct"), Opt("plural"), Opt(gender));
}

// Removes one scalar at most, turning كَتَبَ into كَتَب. The vowel to be removed must therefore be
// the last thing typed, after a shadda on the same letter.
std::string drop_last_mark(const std::string& text)
{
    auto s = calvera::orq::text::scalars(text);
    if (!s.empty() && calvera::orq::text::is_mark(s.back()))
        s.pop_back();
    return calvera::orq::text::from_scalars(s);
}

// Swaps the first letter and keeps its vowel, so the person prefix can change: يَكْتُبُ becomes
// تَكْتُبُ.
std::string replace_first(const std::string& text, const std::string& letter)
{
    auto s = calvera::orq::text::scalars(text);
    if (s.empty())
        return text;
    return letter + calvera::orq::text::from_scalars(std::vector<char32_t>(s.begin() + 1, s.end()));
}

// The stem without the long vowel letter before its last radical, with that letter's marks.
std::string without_long_vowel(const std::string& stem)
{
    auto clusters = calvera::orq::text::mark_clusters(stem);
    // With fewer than three letters, removing one would leave no recognisable stem. For يَقُول the
    // second letter from the end is waw, and the result is يَقُل.
    if (clusters.size() >= 3) {
        const char32_t l = clusters[clusters.size() - 2].letter;
        if (l == 0x0627 || l == 0x0648 || l == 0x064A)
            clusters.erase(clusters.end() - 2);
    }
    std::string out;
    for (const auto& c : clusters)
        out += c.text;
    return out;
}

// Adds a verb's lexeme and the active forms that follow by rule from its two given spellings. The
// root class decides how far the rules are trusted: the fewer regular endings a class takes, the
// fewer forms are made.
void add_verb(Pack& pack, const std::string& past, const std::string& present, const std::string& root_class, const Opt& root,
              const Opt& form, const Opt& transitivity)
{
    const auto id = pack.add_lexeme(past, "verb", root, Opt(), Opt(), transitivity, Opt(), form);
    // Fills the case, state and stem columns with NULL and the voice with active, so the lines
    // below name just what varies.
    auto add = [&](const std::string& v, const char* person, const char* gender, const char* number, const char* tense, const Opt& mood) {
        pack.add_form(id, v, Opt(), Opt(), Opt(), Opt(), Opt(number), Opt(gender), Opt(person), Opt(tense), mood, Opt("active"));
    };
    const std::string past_stem = drop_last_mark(past);
    // Doubled, hollow and defective verbs change their stem before an ending that starts with a
    // consonant, so the first person past is not built for them.
    const bool regular = root_class == "sound" || root_class == "hamzated" || root_class == "assimilated";
    // The given past is stored as it stands for each class, so even a defective verb has one form.
    add(past, "3", "masculine", "singular", "past", Opt());
    if (root_class != "defective") {
        // The bare stem takes a vowel first and then the ending: كَتَبَتْ and كَتَبُوا.
        add(past_stem + kFatha + "تْ", "3", "feminine", "singular", "past", Opt());
        add(past_stem + kDamma + "وا", "3", "masculine", "plural", "past", Opt());
    }
    if (regular) {
        // Here the last radical takes sukun instead, giving كَتَبْتُ and كَتَبْنَا.
        add(past_stem + kSukun + "تُ", "1", "common", "singular", "past", Opt());
        add(past_stem + kSukun + "نَا", "1", "common", "plural", "past", Opt());
    }
    // Without a given present nothing can be derived, and a defective verb's present would need
    // endings these rules do not cover.
    if (present.empty() || root_class == "defective")
        return;
    const std::string present_stem = drop_last_mark(present);
    add(present, "3", "masculine", "singular", "present", Opt("indicative"));
    // Replacing the prefix gives the other persons, in the indicative alone. Subjunctive and
    // jussive are made for the third person masculine singular.
    add(replace_first(present, "ت"), "3", "feminine", "singular", "present", Opt("indicative"));
    add(replace_first(present, "أ"), "1", "common", "singular", "present", Opt("indicative"));
    add(replace_first(present, "ن"), "1", "common", "plural", "present", Opt("indicative"));
    // The indicative's final damma was dropped with present_stem, so يَكْتُبُ gives يَكْتُبَ here
    // and يَكْتُبْ below.
    add(present_stem + kFatha, "3", "masculine", "singular", "present", Opt("subjunctive"));
    // A hollow verb shortens its long vowel before the jussive's sukun (يَقُولُ, يَقُلْ); in the forms
    // that make the weak radical a consonant (تَعَاوَنَ, يَتَعَاوَنْ) nothing is dropped.
    const bool shortens = root_class == "hollow" && !(form && (*form == "II" || *form == "III" || *form == "V" || *form == "VI"));
    add((shortens ? without_long_vowel(present_stem) : present_stem) + kSukun, "3", "masculine", "singular", "present", Opt("jussive"));
}

}

namespace {

// A particle's evidence: its group, and what it does to the word after it in the words the
// pack's readers know (a preposition's genitive, the accusative of inna's noun, a verb's mood).
std::string particle_evidence(const std::string& group, const std::string& effect)
{
    // The group is always written. An effect that matches none of the branches adds nothing, so
    // the particle is stored without a governed case.
    std::string out = "group=" + group;
    if (effect == "genitive")
        out += "; governs_case=genitive";
    else if (effect.starts_with("accusative_ism"))
        out += "; governs_case=ism:accusative";
    else if (effect == "jussive" || effect == "subjunctive")
        out += "; governs_case=" + effect;
    return out;
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: orq_build_pack <data/arabic folder> <pack file>\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string out = argv[2];
    // The build always begins with a new file; the CREATE TABLE statements would fail on one that
    // already has the tables.
    std::remove(out.c_str());
    if (sqlite3_open(out.c_str(), &g_db) != SQLITE_OK) {
        std::fprintf(stderr, "cannot create %s\n", out.c_str());
        return 1;
    }
    // The file can be rebuilt from its sources at any time, so no rollback journal is kept.
    exec("PRAGMA journal_mode=OFF");
    // One transaction covers the whole build; otherwise each insert would be committed on its own,
    // which is far slower.
    exec("BEGIN");
    exec("CREATE TABLE pack_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    exec("CREATE TABLE lexeme (id INTEGER PRIMARY KEY, lemma TEXT NOT NULL, pos TEXT NOT NULL, root TEXT, wazn TEXT, verb_form TEXT, "
         "declension TEXT, source_id TEXT, status TEXT NOT NULL, evidence TEXT, number_class TEXT, transitivity TEXT)");
    exec("CREATE TABLE form (id INTEGER PRIMARY KEY, lexeme_id INTEGER NOT NULL REFERENCES lexeme(id), skel TEXT NOT NULL, "
         "surface TEXT NOT NULL, vocalized TEXT, stem_vocalized TEXT, enclitics TEXT, f_case TEXT, f_state TEXT, f_number TEXT, "
         "f_gender TEXT, f_person TEXT, f_tense TEXT, f_mood TEXT, f_voice TEXT, stem_class TEXT, status TEXT NOT NULL)");
    exec("CREATE TABLE reading (id INTEGER PRIMARY KEY, lexeme_id INTEGER REFERENCES lexeme(id), form_id INTEGER REFERENCES form(id), "
         "skel TEXT NOT NULL, vocalized TEXT NOT NULL, status TEXT NOT NULL)");
    exec("CREATE TABLE pos (code TEXT PRIMARY KEY, kind TEXT NOT NULL)");
    exec("CREATE TABLE alternation (id INTEGER PRIMARY KEY, class TEXT NOT NULL, f_case_mood TEXT NOT NULL, f_state TEXT NOT NULL, "
         "f_number TEXT, ending TEXT NOT NULL, status TEXT NOT NULL)");
    exec("CREATE TABLE affix (id INTEGER PRIMARY KEY, kind TEXT NOT NULL, class TEXT NOT NULL, surface TEXT, f_case TEXT, f_state TEXT, "
         "f_number TEXT, f_gender TEXT, f_person TEXT, f_tense TEXT, f_mood TEXT, f_voice TEXT, features_json TEXT, status TEXT NOT NULL)");
    exec("CREATE TABLE affix_compat (kind TEXT NOT NULL, class_a TEXT NOT NULL, class_b TEXT NOT NULL, status TEXT NOT NULL)");
    exec("CREATE INDEX form_skel ON form (skel)");

    {
        // The metadata a grammar checker reads before it uses the pack (format, language, profile).
        Insert meta("INSERT INTO pack_meta (key, value) VALUES (?, ?)");
        for (const auto& row : read_tsv(dir + "/orq/pack_meta.tsv"))
            meta.run({row.at("key"), row.at("value")});
    }
    // Constructed after the CREATE statements, because its two inserts are prepared at this point.
    Pack pack;
    std::map<std::string, std::string> valence;
    // Keyed by the normalised past, so verb_forms.tsv may type its marks in a different order and
    // still find the entry. A repeated verb keeps the last value.
    for (const auto& row : read_tsv(dir + "/orq/valence.tsv"))
        valence[normalize_token(row.at("past"))] = row.at("transitivity");

    for (const auto& row : read_tsv(dir + "/lexicon.tsv")) {
        const std::string& types = row.at("type_ids");
        // The type must be exactly ADJ, while AP may appear anywhere in the field. A participle is
        // stored as a noun but still gets the sound plural when its gender is masculine.
        const bool adjective = types == "ADJ";
        const bool participle = types.find("AP") != std::string::npos;
        const std::string lemma = row.at("lemma_vocalized");
        // Nouns from this file are all declined as triptotes; words.tsv names the declension row
        // by row.
        add_nominal(pack, lemma, adjective ? "adjective" : "noun", row.at("gender"), "triptote", opt(row.at("root")), adjective || participle);
    }
    // Broken plurals go under the lexeme of their singular, found again by its normal lemma.
    {
        sqlite3_stmt* find = nullptr;
        // Proper nouns and other parts of speech are not searched, so a plural listed for one of
        // them is left out.
        sqlite3_prepare_v2(g_db, "SELECT id FROM lexeme WHERE lemma = ? AND pos IN ('noun', 'adjective')", -1, &find, nullptr);
        auto plurals = [&](const std::string& lemma, const std::string& list, const std::string& gender) {
            const std::string normal = normalize_token(lemma);
            sqlite3_bind_text(find, 1, normal.c_str(), static_cast<int>(normal.size()), SQLITE_TRANSIENT);
            // Zero means not found, as SQLite numbers these rows from 1. If several lexemes share
            // the lemma, the first row returned is used.
            sqlite3_int64 id = 0;
            if (sqlite3_step(find) == SQLITE_ROW)
                id = sqlite3_column_int64(find, 0);
            // Reset before the early return, so that the next call can bind the statement again.
            sqlite3_reset(find);
            if (id == 0)
                return;
            std::stringstream parts(list);
            std::string plural;
            // Several plurals are separated by a bar, and empty pieces are ignored. They are filed
            // with the gender given for the singular.
            while (std::getline(parts, plural, '|'))
                if (!plural.empty())
                    add_broken_plural(pack, id, plural, gender);
        };
        // A second reading of the same file: each singular must already be in the table before its
        // plurals are looked up.
        for (const auto& row : read_tsv(dir + "/lexicon.tsv"))
            plurals(row.at("lemma_vocalized"), row.at("plurals"), row.at("gender"));
        for (const auto& row : read_tsv(dir + "/orq/words.tsv")) {
            // The word is added first, so the lookup on the next line can find it.
            add_nominal(pack, row.at("lemma"), row.at("pos"), row.at("gender"), row.at("declension"), Opt(), row.at("pos") == "adjective");
            plurals(row.at("lemma"), row.at("plural"), row.at("gender"));
        }
        sqlite3_finalize(find);
    }
    for (const auto& row : read_tsv(dir + "/verb_forms.tsv")) {
        const auto it = valence.find(normalize_token(row.at("past")));
        // A verb without a valence entry gets NULL and not a guessed transitivity.
        add_verb(pack, row.at("past"), row.at("present"), row.at("root_class"), opt(row.at("root")), opt(row.at("form")),
                 it == valence.end() ? Opt() : Opt(it->second));
    }
    // These rows carry their own transitivity, so the valence table is not consulted.
    for (const auto& row : read_tsv(dir + "/orq/verbs.tsv"))
        add_verb(pack, row.at("past"), row.at("present"), row.at("root_class"), opt(row.at("root")), opt(row.at("form")), opt(row.at("transitivity")));

    for (const auto& row : read_tsv(dir + "/particles.tsv")) {
        // Only particles written as separate words become lexemes.
        if (row.at("attached") == "proclitic")
            continue;
        const auto id = pack.add_lexeme(row.at("form_vowelized"), "particle", Opt(), Opt("indeclinable"), Opt(), Opt(),
                                        Opt(particle_evidence(row.at("group"), row.at("effect_on_next"))));
        pack.add_form(id, row.at("form_vowelized"), Opt(), Opt(), Opt(), Opt(), Opt(), Opt());
    }
    // Particles in the spellings they take before the article (min-a l-, 'an-i l-).
    for (const auto& row : read_tsv(dir + "/orq/particles.tsv")) {
        const auto id = pack.add_lexeme(row.at("form_vowelized"), "particle", Opt(), Opt("indeclinable"), Opt(), Opt(),
                                        Opt(particle_evidence(row.at("group"), row.at("group") == "jarr" ? "genitive" : "none")));
        pack.add_form(id, row.at("form_vowelized"), Opt(), Opt(), Opt(), Opt(), Opt(), Opt());
    }
    for (const auto& row : read_tsv(dir + "/pronouns_demonstratives_relatives.tsv")) {
        const std::string& set = row.at("set");
        // Attached pronouns are skipped here and come from tatweel.tsv below, where their possible
        // cases are listed.
        if (set.starts_with("attached"))
            continue;
        // The set name is tested by its beginning, and a name that fits neither prefix is stored
        // as a pronoun.
        const std::string pos = set.starts_with("demonstrative") ? "demonstrative" : set.starts_with("relative") ? "relative" : "pronoun";
        const auto id = pack.add_lexeme(row.at("form_vowelized"), pos, Opt(), Opt("indeclinable"), Opt(), Opt());
        // All of these words are definite by nature, so the state is fixed and not read from the
        // file.
        pack.add_form(id, row.at("form_vowelized"), Opt(), Opt(), Opt(), Opt("definite"), opt(row.at("number")), opt(row.at("gender")),
                      opt(row.at("person")));
    }
    // Attached pronouns as tatweel-initial lexemes, with one form per case they can stand in.
    for (const auto& row : read_tsv(dir + "/orq/tatweel.tsv")) {
        const auto id = pack.add_lexeme(row.at("lemma"), "pronoun", Opt(), Opt("indeclinable"), Opt(), Opt(), opt(row.at("evidence")));
        std::stringstream cases(row.at("cases"));
        std::string c;
        // The spelling is the same in each row and just the case differs. The skeleton drops the
        // leading tatweel while the surface keeps it. An empty list of cases leaves the lexeme
        // without forms.
        while (std::getline(cases, c, '|'))
            pack.add_form(id, row.at("lemma"), Opt(), Opt(), Opt(c), Opt(), Opt(), Opt());
    }
    {
        Insert pos("INSERT INTO pos (code, kind) VALUES (?, ?)");
        for (const auto& row : read_tsv(dir + "/orq/pos.tsv"))
            pos.run({row.at("code"), row.at("kind")});
        Insert alt("INSERT INTO alternation (class, f_case_mood, f_state, f_number, ending, status) VALUES (?,?,?,?,?,?)");
        for (const auto& row : read_tsv(dir + "/orq/alternations.tsv"))
            alt.run({row.at("class"), row.at("f_case_mood"), row.at("f_state"), opt(row.at("f_number")), row.at("ending"), std::string("approved")});
        // Person, tense, mood and voice are not named in this insert, so they stay NULL.
        Insert affix("INSERT INTO affix (kind, class, surface, f_case, f_state, f_number, f_gender, features_json, status) VALUES (?,?,?,?,?,?,?,?,?)");
        for (const auto& row : read_tsv(dir + "/orq/affixes.tsv"))
            affix.run({row.at("kind"), row.at("class"), opt(row.at("surface")), opt(row.at("f_case")), opt(row.at("f_state")),
                       opt(row.at("f_number")), opt(row.at("f_gender")), opt(row.at("features_json")), std::string("approved")});
        Insert compat("INSERT INTO affix_compat (kind, class_a, class_b, status) VALUES (?,?,?,?)");
        // These columns are NOT NULL, so the values are bound as they are and an empty field is
        // stored as empty text.
        for (const auto& row : read_tsv(dir + "/orq/affix_compat.tsv"))
            compat.run({row.at("kind"), row.at("class_a"), row.at("class_b"), std::string("approved")});
    }
    // The rows become permanent here; an earlier exit leaves the transaction unfinished, and the
    // next run removes the file.
    exec("COMMIT");
    sqlite3_close(g_db);
    return 0;
}
