// Opens a small JPEG whose EXIF data names the input as its thumbnail (IFD1,
// JPEGInterchangeFormat): the thumbnail's header and size check, every scan
// and row of it, and the thumbnail tag it becomes. Any frame size goes: a
// thumbnail that declares more than a thumbnail may have is left out before
// anything of it is decoded, and one of too many scans is refused at the
// first scan past the limit; either way the picture opens.
//   ninja -C build-fuzz fuzz_seeds
//   ./build-fuzz/fuzz/exif_thumbnail_fuzz corpus/ build-fuzz/fuzz/seeds/exif_thumbnail_fuzz/ -rss_limit_mb=2048

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "../tests/support/crafted_files.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/io/Jpeg_input.h"
#include "vivirovar/meta/meta_adapter_object.h"
#include "vivirovar/zorerror.h"

namespace {

// An APP1 marker holds at most 65533 bytes: "Exif", the TIFF structure of
// crafted::exif_with_thumbnail and the thumbnail.
constexpr std::size_t kMaxThumbnailBytes = 65000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxThumbnailBytes) return 0;
    const std::string thumbnail(reinterpret_cast<const char*>(data), size);
    std::istringstream in(vov_test::crafted::jpeg_with_exif(vov_test::crafted::exif_with_thumbnail(thumbnail)));
    // The picture around the thumbnail is well formed: nothing about the
    // thumbnail may keep it from opening.
    std::unique_ptr<vov::io::_input_file_itf> file(vov::io::jpeg_input::_input_jpeg_factory().create_file(in));
    const std::unique_ptr<vov::image::_generic_image_meta> meta(file->create_meta());
    if (meta->get_width() != 8 || meta->get_height() != 8) std::abort();
    if (!meta->count(vov::image::VOV_META_THUMBNAIL)) return 0;
    const std::unique_ptr<vov::image::_bitmap_image_uint8> shown(
        vov::image::_meta_tag_read_object<vov::image::_bitmap_image_uint8>::get(
            meta->get_tag(vov::image::VOV_META_THUMBNAIL)));
    if (!shown || std::uint64_t(shown->get_meta().get_width()) * std::uint64_t(shown->get_meta().get_height()) >
                      vov::io::jpeg_input::G_MAX_THUMBNAIL_PIXELS)
        std::abort();
    return 0;
}
