/*
 * Saves an image state on the worker thread: set_params() keeps the unowned state and moves in the
 * parameters, and run() hands both to a fresh image processor, keeping a thrown error's text.
 */
#include "task/image_save_task.h"

#include <memory>

#include "core/document/image_processor.h"

imageSaveTask::imageSaveTask() = default;

imageSaveTask::~imageSaveTask() = default;

void imageSaveTask::set_params(_historic_image* image, vov::configuration::_config_params params) {
    m_image = image;
    m_params = std::move(params);
}

void imageSaveTask::run() {
    const std::unique_ptr<_image_processor> processor(_image_processor::create());
    runGuarded([&] { processor->save_image(m_image, m_params); });
}
