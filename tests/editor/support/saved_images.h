#pragma once
// Test support of the editor's tests: small image files written by the
// library's own output drivers, and the size of an image file read back.

#include <memory>
#include <string>

#include <QSize>
#include <QString>

#include "core/facade/doraravovoz.h"

#include "vivirovar/cmss/cms.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/output_driver.h"
#include "vivirovar/task_controller.h"

namespace vov_test {

// A w x h internal image with a horizontal ramp of brightness and a tint.
inline std::unique_ptr<vov::image::_internal_image> ramp_internal(int w, int h) {
    auto image = std::make_unique<vov::image::_internal_image>(
        new vov::image::_internal_image_meta(w, h, 0.5f));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            image->channelb().data()[y * w + x] = 0.1f + 0.8f * float(x) / float(w);
            image->channele().data()[y * w + x] = 0.05f;
            image->channelf().data()[y * w + x] = -0.03f;
        }
    return image;
}

// The output parameters that save as `path` in the named format ("tiff",
// "vav", "jpeg", ...).
inline vov::configuration::_config_params output_params(const std::string& path, const char* format) {
    vov::configuration::_config_params params;
    params.set_string("file", QString::fromStdString(path).toStdWString());
    params.set_string("format", std::wstring(format, format + std::char_traits<char>::length(format)));
    return params;
}

// Saves the image as `path` in the named format.
inline void save_image(vov::image::_internal_image& image, const std::string& path,
                       const char* format) {
    vov::io::_output_driver().save_image(vov::cmss::_cmss(true), image, output_params(path, format),
                                         vov::g_task_controller_dummy);
}

// The width and height of the image file `path` as the editor reads them;
// 0 x 0 when it cannot.
inline QSize image_size(const QString& path) {
    int w = 0, h = 0;
    _doraravovoz::instance()->get_image_dimension(path, w, h);
    return {w, h};
}

}  // namespace vov_test
