#pragma once

// What the readings query tests share: the seed engine the build makes, opened once for the
// process, the query against it and the readers of an answer's members. They are compiled once,
// here and in the fixture file, for the test files that hold the query's tests by subject.

#include "engines/engine-dalilex/dataset/data_set.h"
#include "engines/engine-dalilex/engine/dictionary_engine.h"
#include "engines/engine-dalilex/engine/ranking.h"

#include "json/value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::readings_test {

// The seed databases the build makes, and the names list in the source tree.
extern const std::string kSeedDb;
extern const std::string kSeedNames;

struct Seed {
    std::unique_ptr<engine::DictionaryEngine> engine;
    std::unique_ptr<engine::RankingContext> context;
    dataset::DictionaryEngineConfig config;
};

// The seed engine with the "arabize" source, its ranking context and its data set, loaded on first
// use; a failure to load fails the test that asked.
const Seed& seed();

// The answer for the word, or null after failing the test.
json::Value query(std::string_view word, const dataset::ReadingsOptions& options = {.names_table = kSeedNames});

// A member as text: a string's own text, any other value as compact JSON, "(absent)" when missing.
std::string text(const json::Value& v, std::string_view key);

// The kinds of a reading's pieces, in word order.
std::vector<std::string> piece_kinds(const json::Value& reading);

}
