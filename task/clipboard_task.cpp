#include "task/clipboard_task.h"

#include <memory>

#include "core/historic_image.h"
#include "ui/bitmap_clibpoard.h"
#include "ui/bitmap_image_rgb32.h"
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

void clipboardTask::copy() {
    const _bitmap_image_rgb32* shown = _historic_image::get_rgb_image(m_image);
    if (shown && shown->get_color_type() == _bitmap_image_rgb32::COLOR_BGR && shown->rgba()) {
        m_qimage = shown->toQImage();
        return;
    }
    const vov::image::_internal_image* internal = _historic_image::get_internal_image(m_image);
    if (!internal) return;
    const std::unique_ptr<_bitmap_image_rgb32> converted(_bitmap_image_rgb32::create(
        *internal, _bitmap_image_rgb32::COLOR_BGR, vov::g_task_controller_dummy));
    m_qimage = converted->toQImage();
}

void clipboardTask::paste() {
    std::unique_ptr<vov::image::_internal_image> pasted(_bitmap_clibpoard::create(m_qimage));
    m_image = _historic_image::create(std::move(pasted), vov::g_task_controller_dummy);
}
