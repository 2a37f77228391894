/*
 * Crops by copying the kept rectangle of planes b, e and f into new planes, with rows copied in
 * parallel, and then handing the new planes to the image.
 */
#include <algorithm>
#include <cstring>

#include "vivirovar/transform/impl/geometry.h"
#include "zuzivu/threads.h"

namespace vov::transformation {

using plane = image::_raster_channel<float>;

void crop_implementation(image::_internal_image& image, _task_controller& ctl, int left, int top,
                         int right, int bottom) {
    const int new_w = right - left;
    const int new_h = bottom - top;
    plane b(new_w, new_h, plane::_uninitialized{});
    plane e(new_w, new_h, plane::_uninitialized{});
    plane f(new_w, new_h, plane::_uninitialized{});
    // A negative width gives 0 bytes instead of converting to a huge size_t.
    const std::size_t row_bytes = std::size_t(std::max(new_w, 0)) * sizeof(float);
    const plane* src[3] = {&image.channelb(), &image.channele(), &image.channelf()};
    plane* dst[3] = {&b, &e, &f};
    threads::parallel_for_rows(ctl, new_h, [&](int y) {
        // Destination row y comes from source row y + top, starting at column left; for example,
        // crop (10, 20, 110, 70) copies 100 floats from row 20 + y, starting at column 10.
        for (int c = 0; c < 3; ++c)
            std::memcpy(dst[c]->row_begin(y), src[c]->row_begin(y + top) + left, row_bytes);
    });
    // The image changes only here, after every row has been copied.
    image.resize_raster(new_w, new_h, std::move(b), std::move(e), std::move(f));
}

}  // namespace vov::transformation
