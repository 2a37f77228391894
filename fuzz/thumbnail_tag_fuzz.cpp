// Fuzzes the reading of a thumbnail object tag: the tag's type, then the
// base64 text decoded into an "rgb24" record and rebuilt as a bitmap. The
// input is the type, a newline and the tag's data. Any tag either gives a
// bitmap whose record matches the decoded bytes, or fails with the library's
// error (a type that is no object tag with std::logic_error).
//
//   ninja -C build-fuzz fuzz_seeds
//   ./build-fuzz/fuzz/thumbnail_tag_fuzz corpus/thumbnail_tag build-fuzz/fuzz/seeds/thumbnail_tag_fuzz -max_total_time=300 -malloc_limit_mb=256

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/meta/meta_adapter_object.h"
#include "vivirovar/utils/base64.h"
#include "vivirovar/zorerror.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    vov::image::_meta_tag tag;
    tag.size() = 1;
    if (newline == std::string::npos) {
        tag.type() = "meta::type::object::rgb24";
        tag.data() = input;
    } else {
        tag.type() = input.substr(0, newline);
        tag.data() = input.substr(newline + 1);
    }
    try {
        const std::unique_ptr<vov::image::_bitmap_image_uint8> img(
            vov::image::_meta_tag_read_object<vov::image::_bitmap_image_uint8>::get(tag));
        const auto& meta = img->get_meta();
        const std::int64_t count = std::int64_t(meta.get_width()) * meta.get_height() * 3;
        check(std::int64_t(img->get_raster().size()) == count);
        const std::string record = vov::utils::base64::decode(tag.data());
        check(8 + count <= std::int64_t(record.size()));
        check(img->serial_data() == record.substr(0, std::size_t(8 + count)));
    } catch (const vov::_brxerror_runtime&) {
        // Bad base64 or a record too short for its size.
    } catch (const std::logic_error&) {
        // Not an object tag.
    }
    return 0;
}
