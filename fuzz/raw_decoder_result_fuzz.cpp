// Reads arbitrary bytes as the result file of the camera raw decoder
// program, the way the raw input reads what the program hands back: the
// record's checks, then the probe's sizes, the metadata and its thumbnail,
// or the picture.
//   ./build-fuzz/fuzz/raw_decoder_result_fuzz corpus/ build-fuzz/fuzz/seeds/raw_decoder_result_fuzz/ -max_total_time=300 -rss_limit_mb=2048
// The first byte chooses the reading: bit 2 the probe's sizes (create_file,
// image_size, sensor_size), else bit 0 the picture (create_image) rather
// than the metadata (create_meta), bit 1 the camera-RGB path ("libraw"
// false). The rest is the result file, read from a file in memory as the
// output of a run; no program runs. The seeds are results the real decoder
// wrote for synthetic DNG files, for each reading. Sizes that the probe's
// checks let through and that are negative or past the library's pixel
// limit abort.
//
// The raw file itself is an empty stream here: the EXIF, CRW and maker-note
// blocks made from it have fuzz targets of their own.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <sstream>

#include <sys/mman.h>
#include <unistd.h>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/config_params.h"
#include "vivirovar/io/RAW_input.h"
#include "vivirovar/io/raw_decoder_process.h"
#include "vivirovar/iobase/image_limits.h"

namespace {

// A file in memory holding the bytes; -1 when the system gives none.
int file_of(const uint8_t* data, size_t size) {
    const int fd = ::memfd_create("raw-decoder-result", MFD_CLOEXEC);
    if (fd < 0) return -1;
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put <= 0) {
            ::close(fd);
            return -1;
        }
        data += put;
        size -= size_t(put);
    }
    return fd;
}

// A size the checks let through: both sides 0, or a positive picture
// within the library's pixel limit.
void expect_checked(const vov::io::_image_size& size) {
    const bool unknown = size.width == 0 && size.height == 0;
    const bool within = size.width > 0 && size.height > 0 &&
                        !vov::io::image_too_large(std::uint64_t(size.width), std::uint64_t(size.height));
    if (!unknown && !within) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vov::io::raw_input;
    if (size < 1) return 0;
    const bool picture = (data[0] & 1) != 0;
    const bool camera_rgb = (data[0] & 2) != 0;
    const bool probe = (data[0] & 4) != 0;
    const int fd = file_of(data + 1, size - 1);
    if (fd < 0) return 0;
    try {
        const _decoder_output out(fd, "");
        std::istringstream raw;
        if (probe) {
            // As the factory makes the file of its probe.
            _input_raw_file file(raw, out.result().raw_count, std::make_unique<_decoder_input>(raw),
                                 _input_raw_file::sizes_of(out));
            expect_checked(file.image_size());
            expect_checked(file.sensor_size());
            return 0;
        }
        _input_raw_file file(raw, 1, std::make_unique<_decoder_input>(raw));
        vov::configuration::_config_params params;
        params.set_bool(RAW_LIBRAW.name, !camera_rgb);
        file.set_parameters(params);
        if (picture) {
            std::unique_ptr<vov::image::_generic_image> img(file.image_of(out));
            (void)img->get_meta().get_width();
        } else {
            std::unique_ptr<vov::image::_generic_image_meta> meta(file.meta_of(out));
            (void)meta->get_width();
        }
    } catch (const std::exception&) {
    }
    return 0;
}
