#include "ui/files/c_image_preview_loader.h"

#include <exception>
#include <memory>

#include "core/display/bitmap_image_rgb32.h"
#include "core/facade/doraravovoz.h"

namespace {

cImagePreviewLoader::thumbnailReader& installedReader() {
    static cImagePreviewLoader::thumbnailReader reader;
    return reader;
}

}  // namespace

cImagePreviewLoader::cImagePreviewLoader(QObject* parent) : QThread(parent) {}

cImagePreviewLoader::~cImagePreviewLoader() { wait(); }

void cImagePreviewLoader::load(const QString& path) {
    m_path = path;
    m_result = QImage();
    start();
}

QImage cImagePreviewLoader::readThumbnail(const QString& path) {
    _bitmap_image_rgb32* read = nullptr;
    try {
        _doraravovoz::instance()->get_thumbnail(path, &read);
    } catch (const std::exception&) {
        // No readable thumbnail (nothing was handed out): the preview stays empty.
        return QImage();
    }
    const std::unique_ptr<_bitmap_image_rgb32> thumbnail(read);
    if (!thumbnail || thumbnail->width() <= 0 || thumbnail->height() <= 0) return QImage();
    // Blue, green, red, 0 a pixel: a 32-bit RGB image's own layout. The copy
    // outlives the display image.
    return QImage(thumbnail->rgba(), thumbnail->width(), thumbnail->height(), thumbnail->width() * 4,
                  QImage::Format_RGB32)
        .copy();
}

void cImagePreviewLoader::setThumbnailReader(thumbnailReader reader) { installedReader() = std::move(reader); }

void cImagePreviewLoader::run() {
    const thumbnailReader& reader = installedReader();
    m_result = reader ? reader(m_path) : readThumbnail(m_path);
}
