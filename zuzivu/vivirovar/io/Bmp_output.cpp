/*
 * Writes an image as a 24-bit or 32-bit BMP. The output file collects the bit depth from the
 * original BMP block or from "bits", and the profile bytes from "profile". save converts the image
 * into a fresh _bmp_bitmap_image in sRGB or the profile's space. That bitmap's own save then
 * writes the headers and the bottom-up BGR rows through a little-endian writer. Progress is split
 * evenly between the conversion and the writing.
 */
#include "vivirovar/io/Bmp_output.h"

#include <memory>
#include <new>
#include <vector>

#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/io/Bmp_input.h"
#include "vivirovar/io/filed_string.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta_tag.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/utils/mformat.h"

namespace vov::io::bmp_output {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/Bmp_output";
constexpr unsigned kInfoHeaderSize = 40;
// A file size must fit the header's 32-bit field.
constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFu;

// Pixels per metre from "DPI", else the "BMP" block's fields, else 0.
void resolution_of(const image::_generic_image_meta& meta, int& h, int& v) {
    // Dots per inch become pixels per metre via * 1000 / 25.4, so 72 DPI gives 2834.6, truncated
    // to 2834, for both axes. A missing tag throws and falls through, as does a value that
    // truncates to 0.
    try {
        const int ppm = int(image::_meta_tag_read_float::get(meta.get_tag(image::VOV_META_DPI)) * 1000.f / 25.4f);
        if (ppm != 0) {
            h = v = ppm;
            return;
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // No usable "DPI": the recorded fields.
    }
    // Each field is looked up on its own: a missing block or tag gives 0 for that field only,
    // while memory exhaustion still propagates.
    auto field = [&](const char* name) {
        try {
            return image::_meta_tag_read_int::get(meta.get_format(bmp_input::BMP_BLOCK).get_tag(name));
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            return 0;
        }
    };
    h = field("Horizontal resolution");
    v = field("Vertical resolution");
}

}  // namespace

_bmp_output_factory::~_bmp_output_factory() = default;

_output_file_itf* _bmp_output_factory::create_file(const image::_generic_image_meta& meta, bool original) const {
    return new _bmp_output_file(meta, original);
}

configuration::_config_node _bmp_output_factory::get_schema() const {
    configuration::_config_node node(BMP_FORMAT_NAME, tr(BMP_FORMAT_DESCRIPTION), {});
    const intl::_dgettext domain(G_IO_DOMAIN);
    node.register_param(m_profile, domain);
    node.register_param(m_bits, domain);
    return node;
}

_bmp_output_file::_bmp_output_file(const image::_generic_image_meta& meta, bool original) {
    // Without original, bits_ keeps the default 24 and "bits" may change it later.
    if (!original) return;
    try {
        bits_ = image::_meta_tag_read_int::get(meta.get_format(bmp_input::BMP_BLOCK).get_tag("Depth"));
        // Set only after the depth was read; it makes set_parameters ignore "bits".
        bits_from_file_ = true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // Not from a BMP: the defaults stay.
    }
}

_bmp_output_file::~_bmp_output_file() = default;

std::string _bmp_output_file::name() const { return BMP_FORMAT_NAME; }

void _bmp_output_file::set_parameters(const configuration::_config_params& params) {
    using factory = _bmp_output_factory;
    if (params.has_string(factory::m_profile.name)) {
        std::string bytes;
        try {
            // Any failure reading the named file, other than memory exhaustion, becomes a
            // bad-argument error with BMP_PROFILE_CANTOPEN.
            bytes = _filed_string(factory::m_profile.get(params));
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            brxthrowif_impl<_brxerror_bad_argument>(kSource, __LINE__, tr(BMP_PROFILE_CANTOPEN));
        }
        // The colour space is built only to count channels and is destroyed at the end of the
        // block. profile_ keeps the raw bytes and is assigned after the check, so a refused
        // profile leaves any earlier one in place.
        const std::unique_ptr<color::_colorspace_ICC> cs(color::_colorspace_ICC::create(bytes));
        const int channels = cs->datacount();
        if (channels != 3)
            brxthrowif_impl<_brxerror_runtime>(
                kSource, __LINE__, utils::_mformat(tr("BMP output profile should have 3 channels but has {0}")) % channels,
                tr("You chould specify RGB 3-component ICC profile"));
        profile_ = std::move(bytes);
    }
    if (!bits_from_file_ && params.has_int(factory::m_bits.name)) {
        const int bits = factory::m_bits.get(params);
        if (bits != 24 && bits != 32) brxthrowif_impl<_brxerror_bad_argument>(kSource, __LINE__, tr(BMP_PARAM_BITS_ERROR));
        bits_ = bits;
    }
}

void _bmp_output_file::save(const image::_generic_image& image, std::ostream& stream, const cmss::_cmss& cmss,
                            _task_controller& ctl) const {
    const image::_generic_image_meta& source = image.get_meta();
    // The target space is built fresh from profile_ on every save; ownership goes into the meta
    // created next.
    color::_colorspace* space = profile_.empty()
                                    ? static_cast<color::_colorspace*>(color::_colorspace_sRGB::create(true))
                                    : static_cast<color::_colorspace*>(color::_colorspace_ICC::create(profile_));
    auto owned = std::make_unique<_bmp_image_meta>(source.get_width(), source.get_height(), space);
    _bmp_image_meta* const meta = owned.get();
    // The bitmap takes over the meta; the raw pointer stays usable for copy_meta because the
    // bitmap owns it from here on.
    std::unique_ptr<_bmp_bitmap_image> bitmap(new _bmp_bitmap_image(owned.release()));
    image::_generic_image_meta::copy_meta(source, *meta);
    {
        // The conversion reports over the first half of the progress range and the writing over
        // the second; the scope ends the render controller before writing starts.
        _task_controller_scaled render(ctl, 0.f, 0.5f);
        cmss.convert_from_internal(image, *bitmap, render, cmss::RI_PERCEPTUAL);
    }
    basic_types::_writer_le writer(stream);
    _task_controller_scaled write(ctl, 0.5f, 1.f);
    bitmap->save(writer, bits_, write);
}

void _bmp_bitmap_image::save(basic_types::_writer& writer, int bits, _task_controller& ctl) const {
    const image::_generic_image_meta& meta = get_meta();
    const int width = meta.get_width(), height = meta.get_height();
    VOV_ASSERT(width > 0 && height > 0 && (bits == 24 || bits == 32));
    const std::size_t bpp = std::size_t(bits) / 8;
    const std::size_t row_bytes = std::size_t(width) * bpp;
    // Rows are padded to 4 bytes: width 5 at 24 bits gives 15 + 1 = 16 bytes, and at 32 bits gives
    // 20 + 0.
    const std::size_t padding = (4 - row_bytes % 4) % 4;
    const std::uint64_t row = row_bytes + padding;
    const std::uint64_t image_size = row * std::uint64_t(height);
    // The total file size, 54 header bytes plus the rows, must fit the 32-bit size field. It is
    // computed in 64 bits and checked before anything is written.
    if (image_size + bmp_input::BMP_HEADERS_SIZE > kMaxFileSize)
        brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__, tr("Can't save BMP"),
                                           tr("The image is too large for a BMP file"));
    // Reads this bitmap's own meta, not the source image's.
    int hres = 0, vres = 0;
    resolution_of(meta, hres, vres);

    // Every write is checked (the writer throws on a failing stream); the
    // stream's own exceptions are on as well, as callers may expect them.
    std::ostream& s = writer.get();
    // The caller's mask is saved, and the restorer's destructor puts it back on every exit,
    // including a throw. Restoring the mask on a failed stream can itself throw, so that is
    // swallowed to keep the save's own error.
    const std::ios::iostate mask = s.exceptions();
    s.exceptions(std::ios::failbit | std::ios::badbit);
    struct restore {
        std::ostream& s;
        std::ios::iostate mask;
        ~restore() {
            try {
                s.exceptions(mask);
            } catch (...) {
                // The stream is failed already; the save's error is on its way.
            }
        }
    } restorer{s, mask};

    // File header: signature, total size, two zero reserved words, and the pixel offset right
    // after the 54 header bytes.
    writer.put_byte('B').put_byte('M');
    writer.put_dword(unsigned(image_size + bmp_input::BMP_HEADERS_SIZE));
    writer.put_word(0).put_word(0).put_dword(bmp_input::BMP_HEADERS_SIZE);
    // Info header: its size, width, a positive height for bottom-up rows, one plane, the depth, no
    // compression, the image size, the resolutions and two zero palette counts.
    writer.put_dword(kInfoHeaderSize).put_long(width).put_long(height);
    writer.put_word(1).put_word(static_cast<unsigned short>(bits)).put_dword(0);
    writer.put_dword(unsigned(image_size)).put_long(hres).put_long(vres).put_dword(0).put_dword(0);

    // The buffer starts at 255 and the loop below writes only bytes 0 to 2 of each pixel, so a
    // 32-bit pixel's fourth byte stays 255. Padding bytes are zeroed once and never overwritten.
    std::vector<unsigned char> buffer(row, 255);
    for (std::size_t k = row_bytes; k < row; ++k) buffer[k] = 0;
    const unsigned char* raster = get_raster().data();
    _task_controller_tickable ticks(ctl, height);
    // The last raster row goes out first, for BMP's bottom-up order, and each pixel is swapped
    // from RGB to BGR.
    for (int y = height - 1; y >= 0; --y) {
        ticks.tick();
        const unsigned char* in = raster + std::size_t(y) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            unsigned char* out = buffer.data() + std::size_t(x) * bpp;
            out[0] = in[3 * x + 2];
            out[1] = in[3 * x + 1];
            out[2] = in[3 * x];
        }
        writer.put_bytes(buffer.data(), buffer.size());
    }
    // Flushing while the exception mask is on makes a failing flush throw instead of passing
    // unnoticed.
    s.flush();
}

}  // namespace vov::io::bmp_output
