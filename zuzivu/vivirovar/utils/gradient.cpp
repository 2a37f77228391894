/*
 * Builds linear gradient strips as new internal images. check_arguments runs first, so bad input
 * is rejected before anything is allocated. fill_ramp then writes each ramped quantity, either
 * straight into the image's e and f channels or into scratch channels. Those scratch channels are
 * converted row by row into the image's b, e and f using the range's B0. The image is held in a
 * unique_ptr until return, so a throw while filling deletes it.
 */
#include "vivirovar/utils/gradient.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "vivirovar/color.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::utils::_gradient {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/utils/gradient";

constexpr int kLineFillOrientation = 52;

// Each field is the value that the matching check in check_sizes or check_arguments hands to
// VOV_ASSERT_AT, with one set per range type.
struct _check_lines {
    int orientation, width, height, B0, brightness;
};
constexpr _check_lines kVavLines{65, 69, 73, 74, 75};
constexpr int kLineEbeg = 76;
constexpr int kLineFbeg = 77;
constexpr _check_lines kBchLines{132, 136, 140, 141, 142};

template <class Range>
void check_sizes(int width, int height, const Range& range,
                 const _gradient_orientation& orientation, const _check_lines& lines) {
    // These checks run first for both range types. The width and height tests accept any positive
    // extent in either orientation, so a strip one pixel long along its direction passes.
    VOV_ASSERT_AT(lines.orientation, ( orientation == HORIZONTAL ) || ( orientation == VERTICAL ));
    VOV_ASSERT_AT(lines.width, ( ( orientation == HORIZONTAL ) && ( width > 1 ) ) || ( width > 0 ));
    VOV_ASSERT_AT(lines.height, ( ( orientation == VERTICAL ) && ( height > 1 ) ) || ( height > 0 ));
    // B0 must be strictly positive; zero, a negative value or NaN fails.
    VOV_ASSERT_AT(lines.B0, range.B0 > 0.f);
}

// The ramp's value at step i of n.
float ramp(int i, int n, float beg, float end) {
    // A ramp of one sample has no slope: it holds the begin value.
    if (n < 2) return beg;
    // With n = 5, beg = 0 and end = 1, step 2 gives 2 * 1 / 4 + 0 = 0.5. The last step reaches end
    // only up to float rounding.
    return static_cast<float>(i) * (end - beg) / static_cast<float>(n - 1) + beg;
}

}  // namespace

void check_arguments(int width, int height, const _gradient_Vav_range& range,
                     const _gradient_orientation& orientation) {
    check_sizes(width, height, range, orientation, kVavLines);
    // Brightness must not be negative, and NaN fails too. Of the chromaticities only the begin
    // values are range-checked; eend and fend go unchecked.
    VOV_ASSERT_AT(kVavLines.brightness, ( range.Bbeg >= 0.f ) && ( range.Bend >= 0.f ));
    VOV_ASSERT_AT(kLineEbeg, ( range.ebeg >= -1.f ) && ( range.ebeg <= 1.f ));
    VOV_ASSERT_AT(kLineFbeg, ( range.fbeg >= -1.f ) && ( range.fbeg <= 1.f ));
}

void check_arguments(int width, int height, const _gradient_bch_range& range,
                     const _gradient_orientation& orientation) {
    check_sizes(width, height, range, orientation, kBchLines);
    // The bch range checks only brightness here; chroma and hue are not checked.
    VOV_ASSERT_AT(kBchLines.brightness, ( range.bbeg >= 0.f ) && ( range.bend >= 0.f ));
}

void fill_ramp(float* plane, int width, int height, float beg, float end,
               const _gradient_orientation& orientation) {
    // Any other orientation value fails before the plane is touched.
    if (orientation != HORIZONTAL && orientation != VERTICAL)
        VOV_ASSERT_AT(kLineFillOrientation, 0);
    // An empty plane writes nothing, which also keeps the horizontal path from sizing a vector
    // from a non-positive width.
    if (width <= 0 || height <= 0) return;
    if (orientation == VERTICAL) {
        // In the vertical case each row is one constant: the ramp's value at that row over height
        // rows.
        threads::parallel_for_rows(g_task_controller_dummy, height, [=](int y) {
            float* row = plane + static_cast<std::ptrdiff_t>(y) * width;
            std::fill(row, row + width, ramp(y, height, beg, end));
        });
        return;
    }
    // In the horizontal case every row is identical, so the ramp is computed once and copied into
    // each row. source points into first, so first must stay alive while the rows are copied.
    std::vector<float> first(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) first[x] = ramp(x, width, beg, end);
    const float* source = first.data();
    threads::parallel_for_rows(g_task_controller_dummy, height, [=](int y) {
        std::memcpy(plane + static_cast<std::ptrdiff_t>(y) * width, source,
                    static_cast<std::size_t>(width) * sizeof(float));
    });
}

void _fill_channel(image::_raster_channel<float>& channel, float beg, float end,
                   const _gradient_orientation& orientation) {
    fill_ramp(channel.data(), channel.width(), channel.height(), beg, end, orientation);
}

image::_internal_image* Vav_gradient(int width, int height, const _gradient_Vav_range& range,
                                     const _gradient_orientation& orientation) {
    check_arguments(width, height, range, orientation);
    std::unique_ptr<image::_internal_image> image(
        new image::_internal_image(new image::_internal_image_meta(width, height, range.B0)));
    image::_raster_channel<float> B(width, height);
    _fill_channel(B, range.Bbeg, range.Bend, orientation);
    // e and f are ramped straight into the image. Only brightness needs a scratch channel, because
    // the image stores it encoded.
    _fill_channel(image->channele(), range.ebeg, range.eend, orientation);
    _fill_channel(image->channelf(), range.fbeg, range.fend, orientation);
    // The encoder is built from range.B0 and turns each row of the linear ramp into the image's b
    // channel. The row offsets match because both planes are width x height.
    const color::_B2b encode(range.B0);
    const float* linear = B.data();
    float* b = image->channelb().data();
    threads::parallel_for_rows(g_task_controller_dummy, height, [=](int y) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * width;
        encode(linear + at, b + at, width);
    });
    // Ownership passes to the caller only after every channel has been filled.
    return image.release();
}

image::_internal_image* bch_gradient(int width, int height, const _gradient_bch_range& range,
                                     const _gradient_orientation& orientation) {
    check_arguments(width, height, range, orientation);
    std::unique_ptr<image::_internal_image> image(
        new image::_internal_image(new image::_internal_image_meta(width, height, range.B0)));
    image::_raster_channel<float> B(width, height), c(width, height), h(width, height);
    _fill_channel(B, range.bbeg, range.bend, orientation);
    _fill_channel(c, range.cbeg, range.cend, orientation);
    _fill_channel(h, range.hbeg, range.hend, orientation);
    // Converts from the Bch coordinates to the image's Vav coordinates, passing range.B0 with each
    // row.
    const color::_colorconverter to_vav(color::G_CCS_Bch, color::G_CCS_vav);
    const float *s0 = B.data(), *s1 = c.data(), *s2 = h.data();
    float* d0 = image->channelb().data();
    float* d1 = image->channele().data();
    float* d2 = image->channelf().data();
    const float B0 = range.B0;
    // The lambda captures by reference, so the scratch channels and the converter must outlive the
    // row calls.
    threads::parallel_for_rows(g_task_controller_dummy, height, [&, width](int y) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * width;
        to_vav.separated_to_separated(s0 + at, s1 + at, s2 + at, d0 + at, d1 + at, d2 + at, width,
                                      B0);
    });
    return image.release();
}

}  // namespace vov::utils::_gradient
