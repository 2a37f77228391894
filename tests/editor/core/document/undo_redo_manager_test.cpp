// The undo/redo manager: bounded histories, only the current state
// resident, walks that read back one state, and a failed read that keeps the
// history as it was.

#include "core/document/undo_redo_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/document/historic_image.h"
#include "editor/support/editing_fixture.h"
#include "support/error_text.h"
#include "support/small_file_limit.h"
#include "support/temp_folder.h"

namespace {

using e_type = _operation_ui::e_operation_type;

// A state that counts its destruction.
class CountedState : public _historic_image {
public:
    CountedState(const _historic_image& from, int* destroyed)
        : _historic_image(from), m_destroyed(destroyed) {}
    ~CountedState() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

_operation_ui op(int n, e_type type = e_type::OT_TINT) {
    _operation_ui o(type);
    o.setRecipe(QString("op %1").arg(n));
    return o;
}

class UndoRedoManager : public vov_test::EditingTest {
protected:
    // A new resident state; the manager takes it when pushed.
    _historic_image* make() { return new CountedState(*m_base, &m_destroyed); }
    // The same with its swap file in folder (see vov_test::open_swap_files).
    _historic_image* make_in(const vov_test::TempFolder& folder) {
        vov_test::TmpDirIn tmp(folder.path());
        return make();
    }

    // S1 .. Sn pushed with their operations 1 .. n-1.
    std::vector<_historic_image*> push_states(int n) {
        std::vector<_historic_image*> states;
        for (int i = 1; i <= n; ++i) {
            states.push_back(make());
            m_manager->push_image(states.back());
            if (i > 1) m_manager->push_operation(op(i - 1));
        }
        return states;
    }

    std::unique_ptr<_historic_image> m_base = vov_test::state_of(*vov_test::ramp_internal(3, 2));
    std::unique_ptr<_undo_redo_manager> m_manager{_undo_redo_manager::create()};
    int m_destroyed = 0;
};

TEST_F(UndoRedoManager, KeepsTheLast257StatesAndOperations) {
    const auto states = push_states(301);  // an opened image and 300 operations
    EXPECT_EQ(m_manager->get_undo_count(), 257u);
    EXPECT_EQ(m_destroyed, 44);
    // 257 of the 300 operations are kept (the 43 dropped ones were deleted,
    // or the leak check would say so); the oldest kept one made the oldest
    // kept state.
    size_t kept = 0;
    while (!m_manager->get_operation_recipe(kept).isEmpty()) ++kept;
    EXPECT_EQ(kept, 257u);
    EXPECT_EQ(300 - int(kept), 43);
    EXPECT_EQ(m_manager->get_operation_recipe(0), "op 44");
    EXPECT_EQ(m_manager->get_operation_recipe(256), "op 300");
    EXPECT_EQ(m_manager->get_operation_recipe(257), "");
    EXPECT_EQ(vov_test::what_of([&] { m_manager->get_undo_tip(257); }), "Can't find at pos");
    EXPECT_TRUE(m_manager->find(states[44]));

    // Only the current state is in memory.
    EXPECT_EQ(m_manager->get_current(), states.back());
    EXPECT_TRUE(states.back()->is_resident());
    for (size_t i = 44; i + 1 < states.size(); ++i) ASSERT_FALSE(states[i]->is_resident()) << i;

    m_manager.reset();
    EXPECT_EQ(m_destroyed, 301);
}

TEST_F(UndoRedoManager, WalksSeveralStepsReadingBackOnlyTheNewCurrentState) {
    const auto s = push_states(5);
    m_manager->undo_to_pos(3);
    EXPECT_EQ(m_manager->get_current(), s[1]);
    EXPECT_TRUE(s[1]->is_resident());
    for (int i : {0, 2, 3, 4}) EXPECT_FALSE(s[i]->is_resident()) << i;
    EXPECT_EQ(m_manager->get_undo_count(), 2u);
    EXPECT_EQ(m_manager->get_redo_count(), 3u);
    // The redo list ends with the next state to redo.
    EXPECT_EQ(m_manager->get_redo_operation_description(0), "Tint");
    EXPECT_EQ(m_manager->get_operation_recipe(0), "op 1");
    EXPECT_EQ(m_manager->get_operation_recipe(1), "");

    m_manager->redo_to_pos(1);
    EXPECT_EQ(m_manager->get_current(), s[2]);
    EXPECT_TRUE(s[2]->is_resident());
    EXPECT_FALSE(s[1]->is_resident());
    EXPECT_EQ(m_manager->get_operation_recipe(1), "op 2");

    m_manager->undo();
    EXPECT_EQ(m_manager->get_current(), s[1]);
    m_manager->redo();
    m_manager->redo();
    EXPECT_EQ(m_manager->get_current(), s[3]);
    EXPECT_EQ(m_manager->get_redo_count(), 1u);
    EXPECT_EQ(m_destroyed, 0);
}

TEST_F(UndoRedoManager, APushAfterUndoingDropsTheUndoneStatesAndOperations) {
    const auto s = push_states(4);
    m_manager->undo_to_pos(2);
    auto* next = make();
    m_manager->push_image(next);
    m_manager->push_operation(op(9, e_type::OT_CROP));
    EXPECT_EQ(m_destroyed, 2);
    EXPECT_FALSE(m_manager->can_redo());
    EXPECT_EQ(m_manager->get_redo_operation(), e_type(0));
    EXPECT_EQ(m_manager->get_undo_operation(), e_type::OT_CROP);
    EXPECT_EQ(m_manager->get_undo_tip(), "Crop");
    EXPECT_EQ(m_manager->get_undo_operation(0), e_type::OT_TINT);
    EXPECT_EQ(m_manager->get_undo_count(), 3u);

    // Pushing the current state again changes nothing.
    m_manager->push_image(next);
    EXPECT_EQ(m_manager->get_undo_count(), 3u);
    EXPECT_TRUE(next->is_resident());
    EXPECT_FALSE(s[1]->is_resident());
}

TEST_F(UndoRedoManager, QueriesOutOfRangeAndAFreshHistory) {
    EXPECT_EQ(m_manager->get_current(), nullptr);
    EXPECT_FALSE(m_manager->can_undo());
    EXPECT_EQ(m_manager->get_undo_operation(), e_type(0));
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"undo description", [&] { m_manager->get_undo_operation_description(); }},
        {"redo description", [&] { m_manager->get_redo_operation_description(); }},
        {"undo type at 0", [&] { m_manager->get_undo_operation(0); }},
        {"redo tip at 0", [&] { m_manager->get_redo_tip(0); }},
        {"redo description at 0", [&] { m_manager->get_redo_operation_description(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vov_test::what_of(c.call), "Can't find at pos");
    }

    push_states(3);
    m_manager->release();
    EXPECT_EQ(m_destroyed, 3);
    EXPECT_EQ(m_manager->get_current(), nullptr);
    auto* x = make();
    m_manager->push_image(x);
    EXPECT_EQ(m_manager->get_current(), x);
    EXPECT_EQ(m_manager->get_undo_count(), 1u);
    EXPECT_FALSE(m_manager->can_undo());
    // A redo with nothing to redo keeps the current state as it is.
    m_manager->redo();
    EXPECT_EQ(m_manager->get_current(), x);
    EXPECT_TRUE(x->is_resident());
}

TEST_F(UndoRedoManager, AStateThatCannotBeReadBackLeavesTheHistoryAsItWas) {
    vov_test::TempFolder folder;
    _historic_image* first = make_in(folder);
    m_manager->push_image(first);
    auto* second = make();
    m_manager->push_image(second);
    m_manager->push_operation(op(1));
    const auto swap = vov_test::open_swap_files(folder.path());
    ASSERT_EQ(swap.size(), 1u);
    std::filesystem::resize_file(swap[0], 20);

    EXPECT_EQ(vov_test::what_of([&] { m_manager->undo(); }), "Can't read temporary file");
    EXPECT_EQ(m_manager->get_current(), second);
    EXPECT_TRUE(second->is_resident());
    EXPECT_EQ(m_manager->get_undo_count(), 2u);
    EXPECT_EQ(m_manager->get_operation_recipe(0), "op 1");
    EXPECT_FALSE(m_manager->can_redo());
}

// A pushed state's swap file is written while it is shown, without a
// further call.
TEST_F(UndoRedoManager, APushedStateIsWrittenBehindIt) {
    vov_test::TempFolder folder;
    _historic_image* state = make_in(folder);
    m_manager->push_image(state);
    const auto swap = vov_test::open_swap_files(folder.path());
    ASSERT_EQ(swap.size(), 1u);
    const std::uintmax_t record = 12 + 3 * 3 * 2 * sizeof(float);  // header, 3 planes of 3 x 2
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::filesystem::file_size(swap[0]) < record && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(std::filesystem::file_size(swap[0]), record);
    EXPECT_TRUE(state->is_resident());
}

// A pushed state is written while it is shown. On a full disk that write
// fails unseen; the next push, which would release the state, writes it
// again, fails and changes nothing. With room again the push goes through,
// and the walk back reads the state as it was.
TEST_F(UndoRedoManager, AStateWhoseSwapFileCannotBeWrittenStopsTheNextPush) {
    _historic_image* first = make();
    std::unique_ptr<_historic_image> second(make());
    {
        vov_test::SmallFileLimit full(40);  // not all three planes of the 3 x 2 state
        m_manager->push_image(first);
        EXPECT_EQ(vov_test::what_of([&] { m_manager->push_image(second.get()); }),
                  "Error writing bytes to file");
    }
    EXPECT_EQ(m_manager->get_current(), first);
    EXPECT_TRUE(first->is_resident());
    EXPECT_EQ(m_manager->get_undo_count(), 1u);
    EXPECT_EQ(m_destroyed, 0);

    m_manager->push_image(second.release());
    m_manager->push_operation(op(1));
    EXPECT_FALSE(first->is_resident());
    m_manager->undo();
    ASSERT_EQ(m_manager->get_current(), first);
    vov_test::expect_same_image(*first->get_internal_image(), *m_base->get_internal_image());
}

}  // namespace
