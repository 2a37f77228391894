/*
 * Runs one clipboard step, chosen by the mode set beforehand, inside runGuarded: COPY renders
 * m_image into m_qimage, PASTE builds a new state from m_qimage, and NONE does nothing.
 */
#include "task/clipboard_task.h"

#include <memory>

#include "core/clipboard/bitmap_clibpoard.h"
#include "core/clipboard/clipboard_helper.h"
#include "core/document/historic_image.h"
#include "vivirovar/internal_image.h"

clipboardTask::clipboardTask() = default;

clipboardTask::~clipboardTask() = default;

void clipboardTask::run() {
    runGuarded([&] {
        if (m_mode == COPY)
            copy();
        else if (m_mode == PASTE)
            paste();
    });
}

void clipboardTask::copy() { m_qimage = clipboardHelper::renderingOf(m_image); }

void clipboardTask::paste() {
    std::unique_ptr<vov::image::_internal_image> pasted(_bitmap_clibpoard::create(m_qimage));
    // The pasted image moves into the new state, and that state replaces whatever pointer setImage
    // stored.
    m_image = _historic_image::create(std::move(pasted), vov::g_task_controller_dummy);
}
