// Fuzzes the colour-space descriptors' readers of untrusted bytes: the ICC
// header check (profiles embedded in users' files) and the "rgb24" records
// of thumbnails. Any input either gives a consistent object or fails with
// the library's error.
//
//   mkdir -p corpus && cp /usr/share/color/icc/*.icc /usr/share/color/icc/*/*.icc corpus/
//   ./build-fuzz/fuzz/colorspace_block_fuzz corpus -max_total_time=300 -malloc_limit_mb=64

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/zorerror.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const std::unique_ptr<vov::color::_colorspace_ICC> cs(
            vov::color::_colorspace_ICC::create(bytes));
        const int space = cs->get_dataspace();
        check(space >= 1 && space <= 25);
        check(cs->datacount() >= 1 && cs->datacount() <= 15);
        check(cs->get_profile() == bytes);
    } catch (const vov::_brxerror_runtime&) {
    }
    try {
        const std::unique_ptr<vov::image::_bitmap_image_uint8> img(
            vov::image::_bitmap_image_uint8::deserialize(bytes));
        const auto& meta = img->get_meta();
        const std::int64_t count = std::int64_t(meta.get_width()) * meta.get_height() * 3;
        check(img->get_raster().size() == count);
        check(8 + count <= std::int64_t(size));
        check(img->serial_data() == bytes.substr(0, std::size_t(8 + count)));
    } catch (const vov::_brxerror_runtime&) {
    }
    return 0;
}
