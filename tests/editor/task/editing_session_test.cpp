// A whole editing session without a window: open a JPEG into a state, apply
// an operation, undo, redo, save as Vav and as TIFF, read the files back;
// the metadata travels through every step.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/document/historic_image.h"
#include "core/document/undo_redo_manager.h"
#include "editor/support/editing_fixture.h"
#include "editor/support/saved_images.h"
#include "support/temp_folder.h"
#include "task/image_loader_task.h"
#include "task/image_save_task.h"
#include "task/operation_task.h"
#include "task/undoredo_task.h"

namespace {

using vov::configuration::_config_params;
using e_type = _operation_ui::e_operation_type;

// Fixture that gives each test a scratch folder and an undo/redo manager.
class EditingSession : public vov_test::EditingTest {
protected:
    // Saves the current state through a task and opens the file again.
    std::unique_ptr<_historic_image> save_and_reopen(const char* format) {
        // The file name depends only on the format, so a second save in the same format overwrites
        // the first.
        const std::string path = m_folder.path() + "/out." + format;
        imageSaveTask save;
        save.set_params(m_manager->get_current(), vov_test::output_params(path, format));
        save.run();
        EXPECT_FALSE(save.hasError()) << save.getError().toStdString();
        _image_loader_task loader(QString::fromStdString(path));
        loader.run();
        EXPECT_FALSE(loader.hasError()) << loader.getError().toStdString();
        // The caller owns the reloaded state; it is null if loading failed, which the callers then
        // assert on.
        return std::unique_ptr<_historic_image>(loader.get_image());
    }

    vov_test::TempFolder m_folder;
    std::unique_ptr<_undo_redo_manager> m_manager{_undo_redo_manager::create()};
};

TEST_F(EditingSession, OpenEditUndoRedoAndSave) {
    // A tagged photograph, written as Vav (which keeps the blocks), opened
    // from a JPEG of the same picture for the pixels.
    const std::string vav = m_folder.path() + "/source.vav";
    const std::string jpeg = m_folder.path() + "/source.jpg";
    const auto source = vov_test::tagged_ramp(96, 64);
    vov_test::save_image(*source, vav, "vav");
    vov_test::save_image(*source, jpeg, "jpeg");

    // The JPEG is loaded first and the Vav second, and each pass runs the same edit, undo, redo
    // and save steps.
    for (const std::string& path : {jpeg, vav}) {
        SCOPED_TRACE(path);
        m_manager->release();
        _image_loader_task loader(QString::fromStdString(path));
        loader.run();
        ASSERT_FALSE(loader.hasError()) << loader.getError().toStdString();
        // The manager takes the loaded state as the first entry of its history.
        m_manager->push_image(loader.get_image());
        const auto blocks =
            m_manager->get_current()->get_internal_image()->get_meta().get_format_blocks();
        // B0 is kept so that the undo can be checked to restore it and the redo to double it,
        // since one EV doubles it.
        const float B0 = m_manager->get_current()->get_internal_image()->get_B0();

        _config_params params;
        params.set_float("brightness.EV", 1.f);
        const _operation_ui brighter(_operation_lib("brightness", params),
                                     e_type::OT_BRIGHTNESS_CONTRAST);
        _operation_task apply;
        apply.set_params(m_manager->get_current(), brighter);
        apply.run();
        ASSERT_NE(apply.get_image(), nullptr) << apply.getError().toStdString();
        // The manager takes the brightened state together with its operation; clear() then drops
        // the task's hold on the result, so nothing is freed twice.
        m_manager->push_image(apply.get_image());
        m_manager->push_operation(brighter);
        apply.clear();

        _undoredo_task walk;
        walk.set_params(m_manager.get(), _undoredo_task::UNDO, 1);
        walk.run();
        ASSERT_FALSE(walk.hasError());
        EXPECT_EQ(m_manager->get_current()->get_internal_image()->get_B0(), B0);
        EXPECT_EQ(m_manager->get_current()->get_internal_image()->get_meta().get_format_blocks(),
                  blocks);
        // A save after the undo carries the metadata.
        const auto undone = save_and_reopen("vav");
        ASSERT_NE(undone, nullptr);
        // Every format block except "External Colorspace" must appear exactly once in the reloaded
        // Vav file.
        for (const auto& [name, block] : blocks)
            if (name != "External Colorspace") {
                EXPECT_EQ(undone->get_internal_image()->get_meta().get_format_blocks().count(name),
                          1u)
                    << name;
            }

        walk.set_params(m_manager.get(), _undoredo_task::REDO, 1);
        walk.run();
        ASSERT_FALSE(walk.hasError());
        // The redo must bring back the brightened state, whose B0 is twice the original.
        EXPECT_EQ(m_manager->get_current()->get_internal_image()->get_B0(), B0 * 2.f);

        for (const char* format : {"vav", "tiff"}) {
            SCOPED_TRACE(format);
            const auto back = save_and_reopen(format);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->get_internal_image()->get_width(), 96);
            EXPECT_EQ(back->get_internal_image()->get_height(), 64);
        }
    }
}

}  // namespace
