#include "core/clipboard/clipboard_helper.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QMimeData>
#include <QVariant>

#include <memory>

#include "core/display/bitmap_image_rgb32.h"
#include "core/document/historic_image.h"
#include "vivirovar/internal_image.h"

clipboardHelper::clipboardHelper() : m_clipboard(QGuiApplication::clipboard()) {}

clipboardHelper::~clipboardHelper() {
    // Only what the editor put there: anything another program copied since
    // stays for the user.
    if (m_clipboard && m_clipboard->ownsClipboard()) m_clipboard->clear(QClipboard::Clipboard);
}

void clipboardHelper::copyImage(const QImage& image) {
    // A QImage may wrap a buffer it does not own; the clipboard gets its own.
    copyRendering(image.copy());
}

void clipboardHelper::copyRendering(const QImage& owned) {
    if (m_clipboard) m_clipboard->setImage(owned, QClipboard::Clipboard);
}

void clipboardHelper::copyImage(const _historic_image* state) {
    const QImage rendering = renderingOf(state);
    if (!rendering.isNull()) copyRendering(rendering);
}

QImage clipboardHelper::renderingOf(const _historic_image* state) {
    if (!state) return {};
    const _bitmap_image_rgb32* shown = state->get_rgb_image();
    if (shown && shown->get_color_type() == _bitmap_image_rgb32::COLOR_BGR && shown->rgba())
        return shown->toQImage();
    const vov::image::_internal_image* internal = state->get_internal_image();
    if (!internal) return {};
    const std::unique_ptr<_bitmap_image_rgb32> rendered(_bitmap_image_rgb32::create(
        *internal, _bitmap_image_rgb32::COLOR_BGR, vov::g_task_controller_dummy));
    return rendered->toQImage();
}

QImage clipboardHelper::pasteImage() const {
    if (!m_clipboard) return {};
    const QMimeData* mime = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!mime) return {};
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    if (image.isNull()) return {};
    // Readers take four bytes a pixel, B, G, R and an ignored fourth: colours
    // with alpha are un-premultiplied first, then the alpha is dropped.
    if (image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
    return image.convertToFormat(QImage::Format_RGB32);
}

bool clipboardHelper::hasImage() const {
    if (!m_clipboard) return false;
    const QMimeData* mime = m_clipboard->mimeData(QClipboard::Clipboard);
    return mime && mime->hasImage();
}
