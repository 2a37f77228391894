/*
 * Loads a file into a new image state: the constructor reads the primary screen's virtual size on
 * the calling thread, and run() passes the path, the white-balance type and that size to a fresh
 * image processor.
 */
#include "task/image_loader_task.h"

#include <memory>

#include <QGuiApplication>
#include <QScreen>

#include "core/document/image_processor.h"

_image_loader_task::_image_loader_task(const QString& path) : m_path(path) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) m_desktop = screen->virtualSize();
}

_image_loader_task::~_image_loader_task() = default;

void _image_loader_task::run() {
    const std::unique_ptr<_image_processor> processor(_image_processor::create());
    runGuarded([&] { m_image = processor->create_image(m_path, m_wb, m_desktop); });
}
