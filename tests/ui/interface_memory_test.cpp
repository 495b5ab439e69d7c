// The interface's memory between frames: ids from keys, one value of each type under an id, the
// take-once requests, the shared handles every caller gets the same object from, and the members
// with their own rules for an absent value.

#include "ui/state/interface_memory.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace calvera::ui {
namespace {

// Ids are built from one key, from a key with further parts or a number, or from a parent id and a
// child name. Equal inputs have to give equal ids, since that is how a later frame finds its value
// again.
TEST(InterfaceMemory, IdsAreStableAndTheirFormsDoNotMeet)
{
    EXPECT_EQ(memory_id("nv_menu_navigation"), memory_id("nv_menu_navigation"));
    // The list holds pairs that would collide if the parts were simply joined: ab with c against a
    // with bc, and File with Open against FileOpen with an empty part.
    const std::vector<MemoryId> ids = {
        memory_id("nv-tashkeel-dialog"),          memory_id("nv-tashkeel-dialog", "focus"),
        memory_id("nv-tashkeel-dialog", "geometry"), memory_id("nv-tashkeel-dialogfocus"),
        memory_id("ab", "c"),                       memory_id("a", "bc"),
        memory_id("zb_keytips_menu_popup", "File", "Open"), memory_id("zb_keytips_menu_popup", "FileOpen", ""),
        memory_id("norvel-document-tabs-reveal", 0), memory_id("norvel-document-tabs-reveal", 1),
        memory_child(memory_id("ribbon-row"), "more_anchor"), memory_child(memory_id("ribbon-row"), "more_active"),
        memory_id(""),
    };
    const std::set<MemoryId> distinct(ids.begin(), ids.end());
    // Two equal ids would collapse into one set element and make the set smaller than the list.
    EXPECT_EQ(distinct.size(), ids.size());
    EXPECT_EQ(distinct.count(0), 0u) << "no id is zero";
}

TEST(InterfaceMemory, OneValueOfEachTypeUnderAnId)
{
    InterfaceMemory memory;
    const MemoryId id = memory_id("caret_glide");
    EXPECT_EQ(memory.get<bool>(id), std::nullopt) << "the store starts empty";
    memory.insert(id, true);
    memory.insert(id, 0.5f);
    EXPECT_EQ(memory.get<bool>(id), true);
    EXPECT_EQ(memory.get<float>(id), 0.5f);
    // The type is part of the lookup and is not converted, so a kept float is not found when a
    // double is asked for. A writer and a reader have to agree on the exact type.
    EXPECT_EQ(memory.get<double>(id), std::nullopt) << "an f64 is another slot";
    memory.insert<std::uint64_t>(id, 7);
    memory.insert(id, PassNumber{9});
    EXPECT_EQ(memory.get<std::uint64_t>(id), 7u) << "the two 64-bit types keep apart";
    EXPECT_EQ(memory.get<PassNumber>(id), PassNumber{9});
    memory.insert(id, false);
    EXPECT_EQ(memory.get<bool>(id), false) << "a write replaces the value of its own type only";
    // Discarding names a type too, and the bool under the same id stays.
    memory.discard<float>(id);
    EXPECT_EQ(memory.get<float>(id), std::nullopt);
    EXPECT_EQ(memory.get<bool>(id), false);

    // A take-once request is served once.
    const MemoryId request = memory_id("irab_details_open_request");
    memory.insert(request, true);
    // The first call returns the value and removes it, so the second finds nothing.
    EXPECT_EQ(mem_remove_temp_bool(memory, request), true);
    EXPECT_EQ(mem_remove_temp_bool(memory, request), std::nullopt);

    // A read hands out a copy: changing it leaves the kept list as it was.
    const MemoryId list = memory_id("scribova.recentColors");
    memory.insert(list, std::vector<std::string>{"#FF0000"});
    auto copy = *memory.get<std::vector<std::string>>(list);
    copy.push_back("#00FF00");
    EXPECT_EQ(memory.get<std::vector<std::string>>(list)->size(), 1u);

    // Load-modify-store starts from a fresh value and keeps what the step left.
    const MemoryId budget = memory_id("font_preview_budget");
    // With nothing kept, the step is handed an int of zero, so the three rounds return 1, 2 and 3.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(memory.modify<int>(budget, [](int& count) { return ++count; }), i);
    EXPECT_EQ(memory.get<int>(budget), 3);

    // Moving the store moves its values.
    InterfaceMemory moved = std::move(memory);
    EXPECT_EQ(moved.get<int>(budget), 3);
    // The source has to be empty after the move, not merely in some valid state.
    EXPECT_TRUE(memory.empty());
}

TEST(InterfaceMemory, SharedHandlesAreMadeOnceForEveryCaller)
{
    InterfaceMemory memory;
    const MemoryId id = memory_id("nv_export_sizes");
    int made = 0;
    // The maker returns a bare new object, and the store hands it out through a shared_ptr.
    const auto make = [&] {
        ++made;
        return new std::vector<int>();
    };
    // This call has to come before the threads start. The object then exists, so no worker runs
    // the maker, and the plain counter is touched by one thread only.
    const auto first = memory.get_or_create<std::vector<int>>(id, make);
    first->push_back(4);
    std::vector<std::thread> workers;
    // The vector has its full size before the threads start and each worker writes only its own
    // element, so the writes need no lock.
    std::vector<std::shared_ptr<std::vector<int>>> seen(4);
    // The index is captured by value because the loop moves on while the worker runs.
    for (std::size_t i = 0; i < seen.size(); ++i)
        workers.emplace_back([&, i] { seen[i] = memory.get_or_create<std::vector<int>>(id, make); });
    // All workers have to be joined before the handles they wrote are read.
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(made, 1);
    for (const auto& handle : seen)
        EXPECT_EQ(handle, first);
    memory.clear();
    EXPECT_EQ(first->size(), 1u) << "a holder keeps the object after the store lets go";
}

TEST(InterfaceMemory, MembersWithTheirOwnRules)
{
    InterfaceMemory memory;
    const MemoryId text = memory_id("nv_file_search");
    // A missing string differs even from the empty one.
    EXPECT_TRUE(mem_string_differs(memory, text, ""));
    memory.insert(text, std::string("rep"));
    EXPECT_FALSE(mem_string_differs(memory, text, "rep"));
    EXPECT_TRUE(mem_string_differs(memory, text, "report")) << "a kept prefix differs";
    // Putting nullopt removes the kept string instead of storing an empty one.
    mem_put_or_remove_temp_string(memory, text, std::nullopt);
    EXPECT_EQ(memory.get<std::string>(text), std::nullopt);

    const MemoryId split = memory_child(memory_id("recent-work"), "nv-recent-split");
    // With nothing kept, the split reads as 0.61.
    EXPECT_FLOAT_EQ(recent_split_get(memory, split), 0.61f);
    memory.insert<double>(split, 0.4);
    EXPECT_FLOAT_EQ(recent_split_get(memory, split), 0.61f) << "a value of another type is not the split";
    memory.insert(split, 0.4f);
    EXPECT_FLOAT_EQ(recent_split_get(memory, split), 0.4f);

    EXPECT_FALSE(document_rail_expanded_get(memory));
    // The result tells whether the stored state changed, so storing true gives true the first time
    // and false the second.
    EXPECT_FALSE(rail_expanded_store(memory, false)) << "absent counts as collapsed";
    EXPECT_TRUE(rail_expanded_store(memory, true));
    EXPECT_FALSE(rail_expanded_store(memory, true));
    EXPECT_TRUE(document_rail_expanded_get(memory));

    const MemoryId reveal = memory_id("norvel-document-tabs-reveal", 0);
    // The call compares and stores in one step: 3 is new, 3 again is unchanged, and 4 is new once
    // more.
    EXPECT_TRUE(mem_replace_changed(memory, reveal, PassNumber{3})) << "nothing kept counts as changed";
    EXPECT_FALSE(mem_replace_changed(memory, reveal, PassNumber{3}));
    EXPECT_TRUE(mem_replace_changed(memory, reveal, PassNumber{4}));

    const MemoryId list = memory_id("eq_symbol_set"), start = memory_id("eq_symbol_start");
    memory.insert<std::uint64_t>(start, 40);
    // One call sets the first id to 2 and puts the second back from 40 to 0.
    mem_insert_temp_u64_and_reset(memory, list, 2, start);
    EXPECT_EQ(memory.get<std::uint64_t>(list), 2u);
    EXPECT_EQ(memory.get<std::uint64_t>(start), 0u);

    // Every reader of one pass sees the value the first one saw, even after it was taken.
    const MemoryId pending = memory_id("smart_art_focus");
    memory.insert<std::uint64_t>(pending, 12);
    EXPECT_EQ(mem_read_once_per_pass(memory, pending, PassNumber{1}), (PassReading{true, 12}));
    // The take still finds 12, so the reading before it did not remove the value. The repeated
    // reading in pass 1 then answers from what that pass saw, and pass 2 finds nothing.
    EXPECT_EQ(memory.take<std::uint64_t>(pending), 12u);
    EXPECT_EQ(mem_read_once_per_pass(memory, pending, PassNumber{1}), (PassReading{true, 12}));
    EXPECT_EQ(mem_read_once_per_pass(memory, pending, PassNumber{2}), (PassReading{false, 0}));
}

}
}
