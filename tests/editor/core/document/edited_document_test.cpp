// The edited document on its own: the states and their undo steps, the file
// names and the modified flag, the save settings with the history a VAV save
// writes, and closing, which leaves nothing behind.

#include "core/document/edited_document.h"

#include <gtest/gtest.h>

#include "core/document/historic_image.h"
#include "core/document/undo_redo_manager.h"
#include "editor/support/editing_fixture.h"
#include "vivirovar/internal_image.h"

namespace {

class EditedDocument : public vov_test::EditingTest {
protected:
    // An opened photograph: its state, its name, its history.
    _historic_image* open(const QString& path) {
        _historic_image* state = vov_test::state_of(*vov_test::tagged_ramp(4, 3)).release();
        m_doc.pushState(state);
        m_doc.setCurrentFileName(path);
        m_doc.setModified(false);  // the file holds this state
        m_doc.restartHistory();
        return state;
    }

    // One undo step: the state and the operation that made it.
    _historic_image* apply(float ev) {
        _historic_image* state = vov_test::state_of(*vov_test::tagged_ramp(4, 3)).release();
        m_doc.pushState(state);
        m_doc.pushOperation(vov_test::brightness(ev));
        m_doc.setModified(true);
        return state;
    }

    // The parameters of a save as the window makes one: the format's
    // settings with the file.
    vov::configuration::_config_params prepare(const wchar_t* format, const QString& path) {
        vov::configuration::_config_params settings;
        settings.set_string("format", format);
        const auto used = m_doc.prepareSave(path, settings);
        EXPECT_EQ(used.get_string("file"), path.toStdWString());
        EXPECT_EQ(used.get_string("format"), format);
        return used;
    }
    // A save that wrote its file.
    void save(const wchar_t* format, const QString& path) { m_doc.saved(path, prepare(format, path)); }

    _edited_document m_doc;
};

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
    EXPECT_EQ(undo.get_undo_count(), 3u);
    undo.undo();
    EXPECT_EQ(m_doc.current(), first);
    EXPECT_EQ(m_doc.recipes(), QStringList({"Brightness(0.5)"}));
    EXPECT_TRUE(m_doc.isModified());
    undo.undo_to_pos(1);
    EXPECT_EQ(m_doc.current(), opened);
    EXPECT_EQ(undo.get_redo_count(), 2u);
    EXPECT_TRUE(m_doc.recipes().isEmpty());
    EXPECT_FALSE(m_doc.isModified()) << "back at the opened state";
    undo.redo_to_pos(2);
    EXPECT_EQ(m_doc.current(), second);
    EXPECT_EQ(undo.get_redo_count(), 0u);
    EXPECT_TRUE(m_doc.isModified());

    m_doc.releaseStates();
    EXPECT_TRUE(m_doc.isEmpty());
    // The file stays with the document until it closes.
    EXPECT_EQ(m_doc.currentFileName(), "/photos/dusk.tif");
}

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

TEST_F(EditedDocument, AnOpenedImageBringsItsHistory) {
    open("/photos/dusk.tif");
    ASSERT_EQ(m_doc.operationsHistory().size(), 1u);
    EXPECT_EQ(m_doc.operationsHistory().begin()->first, "2026-01-02 03:04:05");
}

// Only a VAV save writes the document's own entry into the history, and a
// second save replaces that entry rather than adding one.
TEST_F(EditedDocument, ASaveWritesTheDocumentsHistoryEntryOnlyIntoVav) {
    struct Case { const wchar_t* format; const char* path; size_t history; };
    const Case kCases[] = {
        {L"vav", "/photos/dusk.vav", 2u},   // the opened image's entry and this document's
        {L"tiff", "/photos/dusk2.tif", 1u},  // the opened image's entry only
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        m_doc.close();
        open("/photos/dusk.tif");
        apply(0.5f);

        save(c.format, c.path);
        EXPECT_EQ(m_doc.currentFileName(), c.path);
        EXPECT_EQ(m_doc.savedFileName(), c.path);
        EXPECT_FALSE(m_doc.isModified());
        EXPECT_EQ(m_doc.operationsHistory().size(), c.history);
        EXPECT_EQ(m_doc.saveParameters().get_string("file"), QString(c.path).toStdWString());

        save(c.format, c.path);
        EXPECT_EQ(m_doc.operationsHistory().size(), c.history);
    }
}

// Only a save that wrote its file changes what the document is saved as:
// one that did not leaves the name, the format and the modified mark.
TEST_F(EditedDocument, AFailedSaveLeavesTheSaveSettings) {
    open("/photos/dusk.tif");
    save(L"vav", "/photos/dusk.vav");
    const auto settings = m_doc.saveParameters();
    apply(0.5f);

    prepare(L"jpeg", "/elsewhere/copy.jpg");

    EXPECT_EQ(m_doc.saveParameters(), settings);
    EXPECT_EQ(m_doc.currentFileName(), "/photos/dusk.vav");
    EXPECT_EQ(m_doc.savedFileName(), "/photos/dusk.vav");
    EXPECT_TRUE(m_doc.isModified());
}

TEST_F(EditedDocument, ClosingEmptiesEverything) {
    open("/photos/dusk.tif");
    apply(0.5f);
    save(L"vav", "/photos/dusk.vav");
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
