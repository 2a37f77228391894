// The document tasks: errors become the task's text and never leave run(),
// results pass to the caller, copies own their pixels, pastes keep their
// colours.

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/display/bitmap_image_rgb32.h"
#include "core/document/historic_image.h"
#include "core/document/undo_redo_manager.h"
#include "editor/support/editing_fixture.h"
#include "editor/support/saved_images.h"
#include "support/error_text.h"
#include "support/temp_folder.h"
#include "task/clipboard_task.h"
#include "task/image_loader_task.h"
#include "task/image_save_task.h"
#include "task/operation_task.h"
#include "task/undoredo_task.h"
#include "task/update_images_task.h"

namespace {

using vov::configuration::_config_params;
using e_type = _operation_ui::e_operation_type;

// Fixture that adds a scratch folder to the editing fixture; the tests write their TIFF, Vav and
// swap files under its path.
class DocumentTasks : public vov_test::EditingTest {
protected:
    vov_test::TempFolder m_folder;
};

// A loader is expected to return a 10-pixel-wide state for a good TIFF, and for a missing file to
// return no state and keep the exact message that the library itself raises.
TEST_F(DocumentTasks, ALoaderGivesTheStateOrTheLibrarysText) {
    const std::string path = m_folder.path() + "/ramp.tif";
    vov_test::save_image(*vov_test::ramp_internal(10, 6), path, "tiff");
    _image_loader_task loader(QString::fromStdString(path));
    // The desktop size must already be set right after construction, before run() is called.
    EXPECT_FALSE(loader.desktop_size().isEmpty());
    loader.run();
    EXPECT_FALSE(loader.hasError());
    // The caller takes ownership of the loaded state, so it is wrapped in a unique_ptr.
    const std::unique_ptr<_historic_image> state(loader.get_image());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->get_internal_image()->get_width(), 10);

    const QString missing = QString::fromStdString(m_folder.path() + "/missing.tif");
    // The expected text is not written out here: it is caught from a direct call to
    // _historic_image::create, so the task's error must match the library's wording exactly.
    const std::string expected = vov_test::what_of(
        [&] { delete _historic_image::create(missing, vov::ui::common_types::WB_DEFAULT); });
    _image_loader_task failing(missing);
    failing.run();
    EXPECT_EQ(failing.get_image(), nullptr);
    EXPECT_EQ(failing.getError().toStdString(), expected);
    // Guards against both texts being empty or generic, which would make the equality above pass
    // for nothing.
    EXPECT_NE(expected.find("can't be opened"), std::string::npos) << expected;
}

TEST_F(DocumentTasks, AnOperationTaskOwnsItsResultUntilItIsTakenOrThrownAway) {
    auto source = vov_test::state_of(*vov_test::tagged_ramp(8, 4));
    _config_params params;
    params.set_float("brightness.EV", 1.f);
    _operation_task task;
    task.set_params(source.get(),
                    _operation_ui(_operation_lib("brightness", params), e_type::OT_NONE));
    task.run();  // a second run deletes the first result
    task.run();
    ASSERT_NE(task.get_image(), nullptr);
    EXPECT_FALSE(task.hasError());
    // Once the result is owned here, clear() must only forget it; get_image() is then expected to
    // be null, and this unique_ptr frees the state.
    const std::unique_ptr<_historic_image> taken(task.get_image());
    task.clear();
    EXPECT_EQ(task.get_image(), nullptr);

    // The same task is reused with an operation name that does not exist: run() must leave no
    // image and set the error text instead of throwing.
    task.set_params(source.get(), _operation_ui(_operation_lib("no-such-step"), e_type::OT_NONE));
    task.run();
    EXPECT_EQ(task.get_image(), nullptr);
    EXPECT_EQ(task.getError(), "Transformation not found");
    // One EV of brightness doubles the black level, so B0 of the taken state is twice the
    // source's, for example 0.25 becoming 0.5.
    EXPECT_EQ(taken->get_internal_image()->get_B0(), source->get_internal_image()->get_B0() * 2.f);
}

TEST_F(DocumentTasks, AnUndoWhoseSwapReadFailsIsReportedAndKeepsTheCurrentState) {
    std::unique_ptr<_undo_redo_manager> manager(_undo_redo_manager::create());
    const auto base = vov_test::state_of(*vov_test::tagged_ramp(4, 4));
    {
        // Only the first pushed state is created while TmpDirIn is in scope, so exactly one swap
        // file is later expected in the scratch folder.
        vov_test::TmpDirIn tmp(m_folder.path());
        manager->push_image(new _historic_image(*base));
    }
    // Two more states, each followed by an operation, give the manager an undo count of 3.
    for (int i = 0; i < 2; ++i) {
        manager->push_image(new _historic_image(*base));
        manager->push_operation(_operation_ui(e_type::OT_TINT));
    }
    _historic_image* current = manager->get_current();

    // Zero and negative step counts walk one step.
    _undoredo_task task;
    // Each of 0 and -3 should act as one step: one undo followed by one redo must return to the
    // same current state.
    for (int steps : {0, -3}) {
        task.set_params(manager.get(), _undoredo_task::UNDO, steps);
        task.run();
        EXPECT_FALSE(task.hasError());
        task.set_params(manager.get(), _undoredo_task::REDO, steps);
        task.run();
        EXPECT_EQ(manager->get_current(), current);
    }

    const auto swap = vov_test::open_swap_files(m_folder.path());
    ASSERT_EQ(swap.size(), 1u);
    // Cutting the swap file to 8 bytes makes reading the oldest state fail.
    std::filesystem::resize_file(swap[0], 8);
    // Two undo steps reach the first state, which is the one held in the damaged swap file.
    task.set_params(manager.get(), _undoredo_task::UNDO, 2);
    task.run();
    EXPECT_EQ(task.getError(), "Can't read temporary file");
    // After the failed read the manager must be unchanged: the same current state, still resident,
    // and all three undo steps still there.
    EXPECT_EQ(manager->get_current(), current);
    EXPECT_TRUE(current->is_resident());
    EXPECT_EQ(manager->get_undo_count(), 3u);
}

TEST_F(DocumentTasks, ACancelledUndoKeepsOneResidentStateAndNoError) {
    std::unique_ptr<_undo_redo_manager> manager(_undo_redo_manager::create());
    const auto base = vov_test::state_of(*vov_test::tagged_ramp(4, 4));
    auto* first = new _historic_image(*base);
    manager->push_image(first);
    auto* second = new _historic_image(*base);
    manager->push_image(second);
    // The abort flag is global and is set before run(), so the undo stops before the first state
    // is brought back; it must be cleared again, or the second run would also stop.
    _progress_reporter::get()->abort();
    _undoredo_task task;
    task.set_params(manager.get(), _undoredo_task::UNDO, 1);
    task.run();
    EXPECT_FALSE(task.hasError());
    EXPECT_EQ(manager->get_current(), second);
    EXPECT_TRUE(second->is_resident());
    EXPECT_FALSE(first->is_resident());
    _progress_reporter::get()->clear_abort();
    task.run();
    EXPECT_EQ(manager->get_current(), first);
}

TEST_F(DocumentTasks, SavesAndRendersThroughTheirTasks) {
    auto state = vov_test::state_of(*vov_test::tagged_ramp(6, 6));
    imageSaveTask save;
    // The same task object is reused for each format, so set_params must fully replace the
    // previous output settings.
    for (const char* format : {"vav", "tiff"}) {
        SCOPED_TRACE(format);
        const std::string path = m_folder.path() + "/saved." + format;
        save.set_params(state.get(), vov_test::output_params(path, format));
        save.run();
        EXPECT_FALSE(save.hasError()) << save.getError().toStdString();
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    // The folder "no/dir" does not exist, so saving there must set an error.
    save.set_params(state.get(), vov_test::output_params(m_folder.path() + "/no/dir/x.vav", "vav"));
    save.run();
    EXPECT_TRUE(save.hasError());

    // The displayed pixels are released first, so the update task must rebuild them; a non-null
    // rgba() afterwards shows that it did.
    state->get_rgb_image()->release_pixels();
    updateImagesTask update;
    update.set_params(state.get());
    update.run();
    EXPECT_FALSE(update.hasError());
    EXPECT_NE(state->get_rgb_image()->rgba(), nullptr);
}

TEST_F(DocumentTasks, ACopiedPictureOutlivesItsState) {
    auto state = vov_test::state_of(*vov_test::ramp_internal(7, 3));
    const _bitmap_image_rgb32& shown = *state->get_rgb_image();  // type 0: R, G, B
    unsigned char r, g, b;
    // The pixel is sampled before the state is destroyed, for comparison with the copy.
    shown.get_rgb(5, 1, r, g, b);

    clipboardTask task;
    task.setMode(clipboardTask::COPY);
    task.setImage(state.get());
    task.run();
    EXPECT_FALSE(task.hasError());
    // The state is destroyed before the QImage is read, so the copied picture must own its pixels.
    state.reset();
    const QImage copied = task.getQImage();
    ASSERT_EQ(copied.format(), QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), QSize(7, 3));
    EXPECT_EQ(copied.pixel(5, 1), qRgb(r, g, b));

    // A task given no mode and no image is expected to run without error and produce neither a
    // picture nor a state.
    clipboardTask idle;
    idle.run();
    EXPECT_FALSE(idle.hasError());
    EXPECT_TRUE(idle.getQImage().isNull());
    EXPECT_EQ(idle.getHistoricImage(), nullptr);
}

TEST_F(DocumentTasks, PastedPicturesKeepTheirColours) {
    const QRgb colour = qRgb(200, 100, 50);
    QImage argb(4, 2, QImage::Format_ARGB32);
    // With alpha 128, premultiplying turns red 200 into about 200*128/255 = 100, and restoring it
    // gives about 100*255/128 = 199; the tolerance of 2 allows for that rounding.
    argb.fill(qRgba(200, 100, 50, 128));
    QImage indexed(4, 2, QImage::Format_Indexed8);
    // Index 1 of the colour table is the test colour, and fill(1) sets every pixel to that index.
    indexed.setColorTable({qRgb(0, 0, 0), colour});
    indexed.fill(1);
    QImage rgb888(4, 2, QImage::Format_RGB888);
    rgb888.fill(colour);
    struct Case {
        const char* name;
        QImage picture;
    };
    const Case cases[] = {
        {"Indexed8", indexed},
        {"RGB888", rgb888},
        {"premultiplied ARGB", argb.convertToFormat(QImage::Format_ARGB32_Premultiplied)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clipboardTask task;
        task.setMode(clipboardTask::PASTE);
        task.setImage(c.picture);
        task.run();
        ASSERT_FALSE(task.hasError()) << task.getError().toStdString();
        // The pasted state is handed to the caller and freed here.
        const std::unique_ptr<_historic_image> pasted(task.getHistoricImage());
        ASSERT_NE(pasted, nullptr);
        unsigned char r, g, b;
        pasted->get_rgb_image()->get_rgb(2, 1, r, g, b);
        EXPECT_NEAR(r, 200, 2);
        EXPECT_NEAR(g, 100, 2);
        EXPECT_NEAR(b, 50, 2);
    }
}

}  // namespace
