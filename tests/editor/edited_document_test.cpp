// The edited document on its own: the states and their undo steps, the file
// names and the modified flag, the save settings with the history a VAV save
// writes, and closing, which leaves nothing behind.

#include "core/edited_document.h"

#include <gtest/gtest.h>

#include "core/historic_image.h"
#include "core/undo_redo_manager.h"
#include "editing_fixture.h"
#include "vivirovar/internal_image.h"

namespace {

class EditedDocument : public vov_test::EditingTest {
protected:
    // An opened photograph: its state, its name, its history.
    _historic_image* open(const QString& path) {
        // The state goes in first, then the file name, then restartHistory(). The pointer is
        // released from its owner and kept only to compare with current(). Afterwards the document
        // is unmodified, has one undo entry and carries the tagged image's history, as the tests
        // below expect.
        _historic_image* state = vov_test::state_of(*vov_test::tagged_ramp(4, 3)).release();
        m_doc.pushState(state);
        m_doc.setCurrentFileName(path);
        m_doc.restartHistory();
        return state;
    }

    // One undo step: the state and the operation that made it.
    _historic_image* apply(float ev) {
        // Pushes the state, then the operation that made it, then sets the modified flag; each
        // call adds one "Brightness(<ev>)" line to recipes() and one undo entry.
        _historic_image* state = vov_test::state_of(*vov_test::tagged_ramp(4, 3)).release();
        m_doc.pushState(state);
        m_doc.pushOperation(vov_test::brightness(ev));
        m_doc.setModified(true);
        return state;
    }

    _edited_document m_doc;
};

// A fresh document already has an undo manager; the pointer is asserted non-null before it is
// used.
TEST_F(EditedDocument, StartsEmpty) {
    EXPECT_TRUE(m_doc.isEmpty());
    EXPECT_EQ(m_doc.current(), nullptr);
    ASSERT_NE(m_doc.undoManager(), nullptr);
    EXPECT_FALSE(m_doc.undoManager()->can_undo());
    EXPECT_TRUE(m_doc.currentFileName().isEmpty());
    EXPECT_TRUE(m_doc.savedFileName().isEmpty());
    EXPECT_FALSE(m_doc.isModified());
    EXPECT_TRUE(m_doc.saveParameters().empty());
    EXPECT_TRUE(m_doc.operationsHistory().empty());
    EXPECT_TRUE(m_doc.recipes().isEmpty());
}

TEST_F(EditedDocument, PushedStatesAreUndoneAndRedoneInOrder) {
    _historic_image* opened = open("/photos/dusk.tif");
    EXPECT_FALSE(m_doc.isModified());
    _historic_image* first = apply(0.5f);
    _historic_image* second = apply(-1.f);
    EXPECT_EQ(m_doc.current(), second);
    EXPECT_TRUE(m_doc.isModified());
    EXPECT_EQ(m_doc.recipes(), QStringList({"Brightness(0.5)", "Brightness(-1)"}));

    _undo_redo_manager& undo = *m_doc.undoManager();
    // Three entries: the opened image and the two edits.
    EXPECT_EQ(undo.get_undo_count(), 3u);
    undo.undo();
    EXPECT_EQ(m_doc.current(), first);
    EXPECT_EQ(m_doc.recipes(), QStringList({"Brightness(0.5)"}));
    // undo_to_pos and redo_to_pos take a step count from the current position: from first, 1 step
    // back reaches opened, and from opened, 2 steps forward reach second. recipes() follows the
    // position and drops undone lines.
    undo.undo_to_pos(1);
    EXPECT_EQ(m_doc.current(), opened);
    EXPECT_EQ(undo.get_redo_count(), 2u);
    EXPECT_TRUE(m_doc.recipes().isEmpty());
    undo.redo_to_pos(2);
    EXPECT_EQ(m_doc.current(), second);
    EXPECT_EQ(undo.get_redo_count(), 0u);

    m_doc.releaseStates();
    EXPECT_TRUE(m_doc.isEmpty());
    // The file stays with the document until it closes.
    EXPECT_EQ(m_doc.currentFileName(), "/photos/dusk.tif");
}

// stepsBack() leaves out the opened image, so three undo entries give 2 steps back. Each case
// undoes relative to where the previous one left off, so the rows must run in order.
TEST_F(EditedDocument, CountsTheStepsUndoAndRedoCanTake) {
    EXPECT_EQ(m_doc.stepsBack(), 0u);
    EXPECT_EQ(m_doc.stepsForward(), 0u);
    open("/photos/dusk.tif");
    apply(0.5f);
    apply(-1.f);
    struct Case { const char* what; int undone; size_t back; size_t forward; };
    const Case kCases[] = {
        {"after two edits", 0, 2, 0},
        {"one undone", 1, 1, 1},
        {"back at the opened image", 1, 0, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        if (c.undone) m_doc.undoManager()->undo_to_pos(size_t(c.undone));
        EXPECT_EQ(m_doc.stepsBack(), c.back);
        EXPECT_EQ(m_doc.stepsForward(), c.forward);
    }
}

// The opened image carries one history entry of its own, whose key the check below matches.
TEST_F(EditedDocument, AnOpenedImageBringsItsHistory) {
    open("/photos/dusk.tif");
    ASSERT_EQ(m_doc.operationsHistory().size(), 1u);
    EXPECT_EQ(m_doc.operationsHistory().begin()->first, "2026-01-02 03:04:05");
}

// prepareSave() returns the save parameters with "file" set to the target and "format" kept;
// saved() then moves both file names to the target and clears the modified flag. A "vav" format
// adds the document's history entry beside the opened image's.
TEST_F(EditedDocument, ASaveToVavWritesTheDocumentsHistoryEntryOnce) {
    open("/photos/dusk.tif");
    apply(0.5f);
    vov::configuration::_config_params vav;
    vav.set_string("format", L"vav");
    m_doc.setSaveParameters(vav);

    const auto& params = m_doc.prepareSave("/photos/dusk.vav");
    EXPECT_EQ(params.get_string("file"), L"/photos/dusk.vav");
    EXPECT_EQ(params.get_string("format"), L"vav");
    m_doc.saved("/photos/dusk.vav");
    EXPECT_EQ(m_doc.currentFileName(), "/photos/dusk.vav");
    EXPECT_EQ(m_doc.savedFileName(), "/photos/dusk.vav");
    EXPECT_FALSE(m_doc.isModified());
    // The opened image's entry and this document's.
    EXPECT_EQ(m_doc.operationsHistory().size(), 2u);
    EXPECT_EQ(m_doc.saveParameters().get_string("file"), L"/photos/dusk.vav");

    // A second save replaces the document's entry rather than adding one.
    m_doc.prepareSave("/photos/dusk.vav");
    m_doc.saved("/photos/dusk.vav");
    EXPECT_EQ(m_doc.operationsHistory().size(), 2u);
}

// With "tiff", saving changes no history: only the opened image's entry remains.
TEST_F(EditedDocument, ASaveToAnotherFormatLeavesTheHistoryAlone) {
    open("/photos/dusk.tif");
    apply(0.5f);
    vov::configuration::_config_params tiff;
    tiff.set_string("format", L"tiff");
    m_doc.setSaveParameters(tiff);
    m_doc.prepareSave("/photos/dusk2.tif");
    m_doc.saved("/photos/dusk2.tif");
    EXPECT_EQ(m_doc.operationsHistory().size(), 1u);
}

// Closing after a save clears everything that the save and the edit set, including the modified
// flag set again after saving, back to the state StartsEmpty checks.
TEST_F(EditedDocument, ClosingEmptiesEverything) {
    open("/photos/dusk.tif");
    apply(0.5f);
    vov::configuration::_config_params vav;
    vav.set_string("format", L"vav");
    m_doc.setSaveParameters(vav);
    m_doc.prepareSave("/photos/dusk.vav");
    m_doc.saved("/photos/dusk.vav");
    m_doc.setModified(true);

    m_doc.close();
    EXPECT_TRUE(m_doc.isEmpty());
    EXPECT_FALSE(m_doc.undoManager()->can_undo());
    EXPECT_FALSE(m_doc.undoManager()->can_redo());
    EXPECT_TRUE(m_doc.currentFileName().isEmpty());
    EXPECT_TRUE(m_doc.savedFileName().isEmpty());
    EXPECT_FALSE(m_doc.isModified());
    EXPECT_TRUE(m_doc.saveParameters().empty());
    EXPECT_TRUE(m_doc.operationsHistory().empty());
    EXPECT_TRUE(m_doc.recipes().isEmpty());
}

}  // namespace
