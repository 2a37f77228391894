// Opens arbitrary bytes with the OpenEXR input driver and decodes the image:
// headers, previews, scanline and tiled files of every compression.
//
//   ./build-fuzz/fuzz/openexr_input_fuzz corpus/ build-fuzz/fuzz/seeds/openexr_input_fuzz/ -rss_limit_mb=2048

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <sstream>
#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/io/OpenEXR_input.h"
#include "vivirovar/task_controller.h"

// Pictures larger than this are opened but not decoded: a few bytes of
// run-length data can legitimately describe an image of gigabytes.
constexpr std::int64_t kMaxDecodedPixels = std::int64_t(1) << 22;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        vov::io::openexr_input::_input_openexr_factory factory;
        std::unique_ptr<vov::io::_input_file_itf> file(factory.create_file(in));
        std::unique_ptr<vov::image::_generic_image_meta> meta(file->create_meta());
        if (std::int64_t(meta->get_width()) * meta->get_height() > kMaxDecodedPixels) return 0;
        std::unique_ptr<vov::image::_generic_image> img(file->create_image(vov::g_task_controller_dummy));
        (void)img->get_meta().get_width();
    } catch (const std::exception&) {
    }
    return 0;
}
