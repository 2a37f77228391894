#pragma once
// Test support for the transformations: the library and its registry started
// once per process, small internal images with known samples, and image
// comparisons.

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/transform/init.h"
#include "vivirovar/zorerror.h"

namespace vov_test {

// vov::init() and the registry, once for the whole test program.
inline void start_transformations() {
    static std::once_flag once;
    std::call_once(once, [] {
        vov::init();
        vov::transformation::init();
    });
}

// A w x h image with reference brightness B0 whose samples differ from pixel
// to pixel: b runs over 0 .. 4 (both sides of 1), e and f over a small disk
// around white.
inline std::unique_ptr<vov::image::_internal_image> make_image(int w, int h, float B0 = 0.5f) {
    auto image = std::make_unique<vov::image::_internal_image>(
        new vov::image::_internal_image_meta(w, h, B0));
    for (int i = 0; i < w * h; ++i) {
        image->channelb().data()[i] = 4.f * float((i * 37) % 101) / 100.f;
        image->channele().data()[i] = 0.3f * float((i * 13) % 21 - 10) / 10.f;
        image->channelf().data()[i] = 0.3f * float((i * 7) % 17 - 8) / 8.f;
    }
    return image;
}

inline bool same_plane(const vov::image::_raster_channel<float>& a,
                       const vov::image::_raster_channel<float>& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), sizeof(float) * std::size_t(a.size())) == 0;
}

// Bit-identical planes and the same B0.
inline bool same_image(const vov::image::_internal_image& a, const vov::image::_internal_image& b) {
    const float B0a = a.get_B0();
    const float B0b = b.get_B0();
    return std::memcmp(&B0a, &B0b, sizeof B0a) == 0 && same_plane(a.channelb(), b.channelb()) &&
           same_plane(a.channele(), b.channele()) && same_plane(a.channelf(), b.channelf());
}

// A copy of the image with its B0.
inline std::unique_ptr<vov::image::_internal_image> copy_image(
    const vov::image::_internal_image& image) {
    auto copy = std::make_unique<vov::image::_internal_image>(new vov::image::_internal_image_meta(
        image.get_width(), image.get_height(), image.get_B0()));
    copy->resize_raster(image.get_width(), image.get_height(), image.channelb(),
                        image.channele(), image.channelf());
    return copy;
}

// The error the call throws as E, with its texts; "" texts when none.
struct Raised {
    std::string what;
    std::string why;
    std::string where;
};
template <class E, class F>
Raised error_of(F&& call) {
    try {
        call();
    } catch (const E& e) {
        return {e.what(), e.why(), e.where()};
    }
    return {};
}

}  // namespace vov_test
