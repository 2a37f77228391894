// Runs a transformation named by text with parameters read from text, as a
// recipe line would give them: the first line is the name, every further
// line "key=value". Masks never come from text, so the set loses them first.
// A run either refuses with one of the library's errors or leaves an image
// whose B0 is a finite, positive float and whose planes hold no NaN.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "vivirovar/config_params.h"
#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/transform/init.h"
#include "vivirovar/transformbase/transform_driver.h"
#include "vivirovar/transformbase/transform_mask.h"
#include "vivirovar/utils/charconv.h"
#include "vivirovar/zorerror.h"

namespace {

constexpr int kSide = 8;

std::unique_ptr<vov::image::_internal_image> make_image() {
    auto image = std::make_unique<vov::image::_internal_image>(
        new vov::image::_internal_image_meta(kSide, kSide, 0.5f));
    for (int i = 0; i < kSide * kSide; ++i) {
        image->channelb().data()[i] = float(i % 13) * 0.4f;
        image->channele().data()[i] = float(i % 7 - 3) * 0.05f;
        image->channelf().data()[i] = float(i % 5 - 2) * 0.05f;
    }
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::once_flag once;
    std::call_once(once, [] {
        vov::init();
        vov::transformation::init();
    });
    auto image = make_image();
    try {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        std::string name;
        std::getline(in, name);
        vov::configuration::_config_params params;
        for (std::string line; std::getline(in, line);) {
            const std::size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            params[line.substr(0, eq)] = vov::utils::_charconv::utf82wcs(line.substr(eq + 1));
        }
        vov::transformation::_transform_driver().run(
            name, *image, vov::transformation::without_masks(params), vov::g_task_controller_dummy);
    } catch (const vov::_brxerror&) {
        return 0;  // refused: the expected outcome for bad names, texts and values
    }
    const float B0 = image->get_B0();
    if (!(B0 > 0.f) || !std::isfinite(B0)) std::abort();
    for (const auto* plane : {&image->channelb(), &image->channele(), &image->channelf()})
        for (int i = 0; i < plane->size(); ++i)
            if (std::isnan(plane->data()[i])) std::abort();
    return 0;
}
