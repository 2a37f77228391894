#pragma once
// Test support for the plug-in run by the stand-in host: Vav files written
// by the editor's library, and what the editor's library makes of them.

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "stand_in_host.h"
#include "support/files.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/Vav_input.h"
#include "vivirovar/io/Vav_output.h"
#include "vivirovar/task_controller.h"

namespace vov_test {

using vov::image::_internal_image;

// Gradients, an edge and a light source; B0 0.5.
inline std::unique_ptr<_internal_image> scene_image(int width, int height) {
    auto image = std::make_unique<_internal_image>(
        new vov::image::_internal_image_meta(width, height, 0.5f));
    float* b = image->channelb().data();
    float* e = image->channele().data();
    float* f = image->channelf().data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            const float u = float(x) / float(width), v = float(y) / float(height);
            b[i] = 1.5f + std::sin(u * 9.0f) * std::cos(v * 7.0f) + (u > 0.5f ? 0.8f : 0.0f) +
                   3.0f * std::exp(-((u - 0.3f) * (u - 0.3f) + (v - 0.3f) * (v - 0.3f)) * 60.0f);
            e[i] = 0.25f * std::sin((u + v) * 5.0f);
            f[i] = 0.2f * std::cos(u * 6.0f) - 0.05f;
        }
    return image;
}

// A Vav file of the image written by the editor's library.
inline void write_vav(const std::string& path, const _internal_image& image,
                      const wchar_t* precision = L"0.5") {
    const vov::cmss::_cmss cmss(true);
    vov::io::vav_output::_vav_output_factory factory;
    std::unique_ptr<vov::io::_output_file_itf> file(factory.create_file(image.get_meta(), false));
    vov::configuration::_config_params params;
    params.set_string("precision", precision);
    file->set_parameters(params);
    std::ostringstream out;
    file->save(image, out, cmss, vov::g_task_controller_dummy);
    write_bytes(path, out.str());
}

// The Vav file read by the editor's library.
inline std::unique_ptr<_internal_image> read_vav(const std::string& path) {
    std::istringstream in(read_file(path));
    vov::io::vav_input::_input_vav_factory factory;
    std::unique_ptr<vov::io::_input_file_itf> file(factory.create_file(in));
    std::unique_ptr<vov::image::_generic_image> image(
        file->create_image(vov::g_task_controller_dummy));
    auto* internal = dynamic_cast<_internal_image*>(image.get());
    if (internal) image.release();
    return std::unique_ptr<_internal_image>(internal);
}

// The editor's library's rendering of the image into the profile: three
// floats a pixel.
inline std::unique_ptr<vov::image::_bitmap_image_common<float>> rendered(
    const _internal_image& image, const std::string& profile) {
    auto* meta = new vov::image::_bitmap_image_meta(image.get_width(), image.get_height(),
                                                    vov::color::_colorspace_ICC::create(profile));
    auto bitmap = std::make_unique<vov::image::_bitmap_image_common<float>>(meta);
    vov::cmss::_cmss(true).convert_from_internal(image, *bitmap, vov::cmss::_rendering_intent(0));
    return bitmap;
}

// The plug-in built beside the tests.
inline std::string plugin_path() { return VAV_PLUGIN_PATH; }

}  // namespace vov_test
