// Builds the Arabic lexicon pack ("nvlex-pack-1") from the seed ORQ pack: one reading row per
// vowelled form with its lexeme's part of speech, the forms with their skeletons, and the closed
// part-of-speech codes. The seed carries no corpus counts, so every prior is 1 and the pack says
// its priors carry no information. It is a development pack: its rows are the seed's, not a
// reviewed release. Every value is bound, never pasted into SQL text. A readings table (vowelled
// form, part of speech, gloss) adds the readings of words that the seed's lexemes do not cover, most
// of all the words a bare spelling leaves open (كتب: wrote, books, was written).
#include "engines/cv-grammar/lexicon/queries.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void fail(sqlite3* db, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "out of memory");
    std::exit(1);
}

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, sql);
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        fail(db, sql);
    return st;
}

void bind_text(sqlite3_stmt* st, int i, const std::string& text) { sqlite3_bind_text(st, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT); }

std::string column(sqlite3_stmt* st, int i)
{
    const auto* p = sqlite3_column_text(st, i);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st, i))) : std::string();
}

void step_done(sqlite3* db, sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE)
        fail(db, "insert");
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

}

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s SEED.orqpack OUT.pack [READINGS.tsv]\n", argv[0]);
        return 2;
    }
    sqlite3* seed = nullptr;
    if (sqlite3_open_v2(argv[1], &seed, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        fail(seed, argv[1]);
    const std::string out_path = argv[2];
    const std::string temp = out_path + ".tmp";
    std::filesystem::remove(temp);
    sqlite3* out = nullptr;
    if (sqlite3_open_v2(temp.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        fail(out, temp.c_str());
    exec(out, "BEGIN");
    exec(out, "CREATE TABLE pack_meta (key TEXT PRIMARY KEY, value TEXT)");
    exec(out, "CREATE TABLE reading (id INTEGER PRIMARY KEY, lexeme_id INTEGER, form_id INTEGER, lang TEXT NOT NULL, skel TEXT NOT NULL, "
              "vocalized TEXT NOT NULL, pos TEXT, gloss_en TEXT, prior REAL, best_mark_pos INTEGER, best_mark TEXT, ambiguity_class TEXT, status TEXT)");
    exec(out, "CREATE INDEX reading_skel ON reading (lang, skel)");
    exec(out, "CREATE TABLE form (id INTEGER PRIMARY KEY, lexeme_id INTEGER, surface TEXT NOT NULL, skel TEXT NOT NULL)");
    exec(out, "CREATE INDEX form_skel ON form (skel)");
    exec(out, "CREATE INDEX form_surface ON form (surface)");
    exec(out, "CREATE TABLE pos (code TEXT, lang TEXT, kind TEXT)");

    sqlite3_stmt* meta = prepare(out, "INSERT INTO pack_meta (key, value) VALUES (?1, ?2)");
    const std::pair<const char*, const char*> meta_rows[] = {
        {"format", "nvlex-pack-1"}, {"profile", "ar-core"}, {"lang", "ar"}, {"schema_version", "3"}, {"skeleton_version", "nl-skeleton-1"},
        {"built_utc", ""}, {"shippable", "false"}, {"priors", "none"},
    };
    for (const auto& [k, v] : meta_rows) {
        bind_text(meta, 1, k);
        bind_text(meta, 2, v);
        step_done(out, meta);
    }

    // The hand-checked readings come first: the pack's readings are read in id order, and among
    // readings of equal prior the first one represents its form, so the checked form (written
    // without a case ending the sentence decides) and its gloss are what a reader is shown.
    std::size_t rows = 0;
    if (argc == 4) {
        std::ifstream in(argv[3]);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[3]);
            return 1;
        }
        sqlite3_stmt* extra = prepare(out, "INSERT INTO reading (lexeme_id, form_id, lang, skel, vocalized, pos, gloss_en, prior, best_mark_pos, best_mark, "
                                           "ambiguity_class, status) VALUES (NULL, NULL, 'ar', ?1, ?2, ?3, ?4, 1.0, NULL, NULL, '', 'approved')");
        std::string line;
        std::getline(in, line);  // the header
        std::size_t number = 1;
        while (std::getline(in, line)) {
            ++number;
            if (line.empty() || line.front() == '#')
                continue;
            std::vector<std::string> cells;
            for (std::size_t from = 0;;) {
                const std::size_t tab = line.find('\t', from);
                cells.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
                if (tab == std::string::npos)
                    break;
                from = tab + 1;
            }
            if (cells.size() != 3 || cells[0].empty() || !calvera::cvgrammar::is_arabic_lexicon_word(cells[0])) {
                std::fprintf(stderr, "%s:%zu: expected an Arabic form, a part of speech and a gloss\n", argv[3], number);
                return 1;
            }
            bind_text(extra, 1, calvera::cvgrammar::letter_skeleton(cells[0]));
            bind_text(extra, 2, cells[0]);
            bind_text(extra, 3, cells[1]);
            bind_text(extra, 4, cells[2]);
            step_done(out, extra);
            ++rows;
        }
        sqlite3_finalize(extra);
    }
    sqlite3_stmt* forms = prepare(seed, "SELECT f.id, f.lexeme_id, f.surface, coalesce(f.vocalized, f.surface), l.pos FROM form f JOIN lexeme l ON l.id = f.lexeme_id "
                                        "WHERE f.status <> 'rejected' ORDER BY f.id");
    sqlite3_stmt* reading = prepare(out, "INSERT INTO reading (lexeme_id, form_id, lang, skel, vocalized, pos, gloss_en, prior, best_mark_pos, best_mark, "
                                         "ambiguity_class, status) VALUES (?1, ?2, 'ar', ?3, ?4, ?5, '', 1.0, NULL, NULL, '', 'approved')");
    sqlite3_stmt* form = prepare(out, "INSERT INTO form (id, lexeme_id, surface, skel) VALUES (?1, ?2, ?3, ?4)");
    while (sqlite3_step(forms) == SQLITE_ROW) {
        const std::string surface = column(forms, 2);
        const std::string vocalized = column(forms, 3);
        sqlite3_bind_int64(form, 1, sqlite3_column_int64(forms, 0));
        sqlite3_bind_int64(form, 2, sqlite3_column_int64(forms, 1));
        bind_text(form, 3, vocalized);
        bind_text(form, 4, calvera::cvgrammar::letter_skeleton(vocalized));
        step_done(out, form);
        sqlite3_bind_int64(reading, 1, sqlite3_column_int64(forms, 1));
        sqlite3_bind_int64(reading, 2, sqlite3_column_int64(forms, 0));
        bind_text(reading, 3, calvera::cvgrammar::letter_skeleton(vocalized));
        bind_text(reading, 4, vocalized);
        bind_text(reading, 5, column(forms, 4));
        step_done(out, reading);
        ++rows;
    }
    sqlite3_finalize(forms);
    sqlite3_stmt* codes = prepare(seed, "SELECT code, kind FROM pos ORDER BY code");
    sqlite3_stmt* pos = prepare(out, "INSERT INTO pos (code, lang, kind) VALUES (?1, 'ar', ?2)");
    while (sqlite3_step(codes) == SQLITE_ROW) {
        bind_text(pos, 1, column(codes, 0));
        bind_text(pos, 2, column(codes, 1));
        step_done(out, pos);
    }
    sqlite3_finalize(codes);
    bind_text(meta, 1, "rows");
    bind_text(meta, 2, std::to_string(rows));
    step_done(out, meta);
    for (sqlite3_stmt* st : {meta, reading, form, pos})
        sqlite3_finalize(st);
    exec(out, "COMMIT");
    sqlite3_close(out);
    sqlite3_close(seed);
    std::filesystem::rename(temp, out_path);
    return 0;
}
