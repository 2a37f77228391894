// Opens arbitrary bytes with the TIFF input driver and decodes the image:
// metadata, strips of every codec, differencing and extra samples.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <sstream>
#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/io/TIFF32_input.h"
#include "vivirovar/task_controller.h"

using namespace vov::io::tiff32_input;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        _input_tiff32_factory factory;
        std::unique_ptr<vov::io::_input_file_itf> file(factory.create_file(in));
        std::unique_ptr<vov::image::_generic_image_meta> meta(file->create_meta());
        std::unique_ptr<vov::image::_generic_image> img(file->create_image(vov::g_task_controller_dummy));
        (void)img->get_meta().get_width();
    } catch (const std::exception&) {
    }
    return 0;
}
