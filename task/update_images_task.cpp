/*
 * Re-renders an image state's display image from its internal data; a null image leaves run()
 * nothing to do.
 */
#include "task/update_images_task.h"

#include "core/document/historic_image.h"

updateImagesTask::updateImagesTask() = default;

updateImagesTask::~updateImagesTask() = default;

void updateImagesTask::run() {
    runGuarded([&] {
        if (m_image) m_image->recreate_image_rgb32_from_internal();
    });
}
