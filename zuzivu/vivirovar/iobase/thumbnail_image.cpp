/*
 * Makes 256-pixel thumbnails by nearest-pixel sampling. size() fixes the reduced size, and
 * source_index() maps each thumbnail row and column to a source one. Both create_thumbnail
 * overloads copy the sampled pixels row by row on the thread pool. The bitmap overload copies
 * bytes as they are; the internal-image overload samples the three float planes into a small
 * internal image and has the colour management render it to 8-bit sRGB.
 */
#include "vivirovar/iobase/thumbnail_image.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "vivirovar/cmss/cms.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/threads.h"

namespace vov::io {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/iobase/thumbnail_image";
constexpr int kInvalidImageLine = 118;
// The longer side of every thumbnail that reduces its image.
constexpr std::int64_t kSide = 256;

[[noreturn]] void invalid_image() {
    fail(kSource, kInvalidImageLine, tr("Invalid image in thumbnail computing"));
}

}  // namespace

// 64-bit throughout: W * 256 overflows 32 bits from a width of 8,388,608.
thumbnail::_size thumbnail::size(int width, int height) {
    if (width <= 0 || height <= 0) invalid_image();
    const std::int64_t w = width, h = height;
    std::int64_t tw = kSide, th = kSide;
    // Traced: 4000 x 3000 gives th = 3000 * 256 / 4000 = 192; 600 x 2 gives 2 * 256 / 600 = 0,
    // raised to 1. A square image takes the else branch and gets 256 x 256 when it is large
    // enough.
    if (w > h) {
        th = h * kSide / w;
        if (th == 0) th = 1;
    } else {
        tw = w * kSide / h;
        if (tw == 0) tw = 1;
    }
    // A computed side larger than the source means no reduction: 200 x 100 gives tw = 256 > 200,
    // so the image keeps its size.
    if (tw > w || th > h) return {width, height};
    return {int(tw), int(th)};
}

int thumbnail::source_index(int i, int extent, int reduced) {
    // The product is formed in 64 bits before dividing; column 1 of a 4000-wide image reduced to
    // 256 samples 1 * 4000 / 256 = 15.
    return int(std::int64_t(i) * extent / reduced);
}

namespace {

// A new 8-bit bitmap of the size, labelled as non-linear sRGB.
std::unique_ptr<image::_bitmap_image_uint8> srgb_bitmap(thumbnail::_size size) {
    // The bitmap's memory is had before its metadata is made.
    return std::unique_ptr<image::_bitmap_image_uint8>(new image::_bitmap_image_uint8(
        new image::_bitmap_image_meta(size.width, size.height, color::_colorspace_sRGB::create(true))));
}

}  // namespace

image::_bitmap_image_uint8* create_thumbnail(const image::_bitmap_image_uint8& source) {
    const int w = source.get_meta().get_width(), h = source.get_meta().get_height();
    const thumbnail::_size size = thumbnail::size(w, h);
    // Three bytes per pixel are read: a raster of another layout has no
    // thumbnail rather than one read past its end.
    if (std::int64_t(source.get_raster().size()) != std::int64_t(w) * h * 3) invalid_image();
    auto thumb = srgb_bitmap(size);
    const unsigned char* from = source.get_raster().data();
    unsigned char* to = thumb->get_raster().data();
    // Each call writes only thumbnail row y, so rows need no locking.
    threads::parallel_for_rows(g_task_controller_dummy, size.height, [&](int y) {
        const unsigned char* row =
            from + std::int64_t(thumbnail::source_index(y, h, size.height)) * w * 3;
        unsigned char* out = to + std::int64_t(y) * size.width * 3;
        for (int x = 0; x < size.width; ++x)
            std::memcpy(out + 3 * x,
                        row + std::int64_t(thumbnail::source_index(x, w, size.width)) * 3, 3);
    });
    return thumb.release();
}

image::_bitmap_image_uint8* create_thumbnail(const cmss::_cmss& cmss,
                                             const image::_generic_image& source) {
    const auto* src = dynamic_cast<const image::_internal_image*>(&source);
    // Only an internal image has the three float planes read below.
    if (!src) invalid_image();
    const int w = src->get_width(), h = src->get_height();
    const thumbnail::_size size = thumbnail::size(w, h);

    // The sampled planes keep the source's B0, so they render as the full
    // image does.
    auto meta = std::make_unique<image::_internal_image_meta>(size.width, size.height, -1.f);
    meta->put_tag(image::get_meta_B0(), image::_meta_tag_write_float::create_tag(src->get_B0()));
    image::_internal_image small(meta.release());
    const float* planes[] = {src->channelb().data(), src->channele().data(),
                             src->channelf().data()};
    float* outs[] = {small.channelb().data(), small.channele().data(), small.channelf().data()};
    // Each row reads source row y * h / th in all three planes and writes only its own output row.
    threads::parallel_for_rows(g_task_controller_dummy, size.height, [&](int y) {
        const std::int64_t row = std::int64_t(thumbnail::source_index(y, h, size.height)) * w;
        const std::int64_t out = std::int64_t(y) * size.width;
        for (int p = 0; p < 3; ++p)
            for (int x = 0; x < size.width; ++x)
                outs[p][out + x] = planes[p][row + thumbnail::source_index(x, w, size.width)];
    });

    auto thumb = srgb_bitmap(size);
    cmss.convert_from_internal(small, *thumb, cmss::RI_PERCEPTUAL);
    return thumb.release();
}

}  // namespace vov::io
