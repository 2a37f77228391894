#pragma once
// The body of the fuzz targets of input drivers: the bytes are opened with
// the driver's factory, the metadata is built and, when the picture it
// declares has at most max_pixels, the image is decoded. Every library
// error is an expected outcome; anything else (a crash, a sanitizer report,
// an exception outside std::exception) is a finding, and so is a size
// stated before decoding (image_size) that is neither unknown nor the size
// of the metadata and of the decoded image.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/iobase/input_factories.h"
#include "vivirovar/task_controller.h"

// A limit for drivers whose few bytes of run-length data can legitimately
// describe an image of gigabytes: larger pictures are opened, not decoded.
constexpr std::int64_t kFuzzMaxDecodedPixels = std::int64_t(1) << 22;

template <class Factory>
int fuzz_input_driver(const uint8_t* data, size_t size,
                      std::int64_t max_pixels = std::numeric_limits<std::int64_t>::max()) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        Factory factory;
        std::unique_ptr<vov::io::_input_file_itf> file(factory.create_file(in));
        const vov::io::_image_size stated = file->image_size();
        const auto differs = [&](const vov::image::_generic_image_meta& m) {
            return stated != vov::io::_image_size{} && stated != vov::io::_image_size{m.get_width(), m.get_height()};
        };
        std::unique_ptr<vov::image::_generic_image_meta> meta(file->create_meta());
        if (differs(*meta)) std::abort();
        if (std::int64_t(meta->get_width()) * meta->get_height() > max_pixels) return 0;
        std::unique_ptr<vov::image::_generic_image> img(file->create_image(vov::g_task_controller_dummy));
        if (differs(img->get_meta())) std::abort();
    } catch (const std::exception&) {
    }
    return 0;
}
