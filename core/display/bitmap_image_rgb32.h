#pragma once
// The display image: an internal image rendered for the screen.
//
// Four bytes a pixel, rows top-down without padding, the fourth byte always
// 0. The colour type fixes the order of the other three:
//
//   type 0  R, G, B, 0   the view's textures
//   type 1  B, G, R, 0   a QImage of format RGB32 on a little-endian machine
//                        (clipboard, thumbnails, dialog swatches)
//   type 2  B, R, G, 0   declared only
//
// The display converter (core/display/image_converter.h) renders rows of float R, G, B
// into it through write_scan, on the library's pool, one row a thread; a
// float v becomes the byte 255 v truncated toward zero, clamped to 0..255,
// NaN giving 0 (f2b).
//
//   std::unique_ptr<_bitmap_image_rgb32> shown(
//       _bitmap_image_rgb32::create(internal, _bitmap_image_rgb32::COLOR_RGB, ctl));
//   upload(shown->rgba(), shown->width(), shown->height());
//
// The buffer holds 4 x width x height bytes counted in size_t. A size whose
// pixel count does not fit an int (the limit of every image of the library)
// or that cannot be allocated is the library error "Out of memory"; a
// negative size is a logic error.
//
// The image can also keep itself in its own temporary file (store, restore),
// native byte order from position 0: int32 width, int32 height, float
// highlight, then the pixel bytes. The colour type stays in the object. The
// file is opened at the first store.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <QImage>
#include <QString>

#include "core/files/file_serializer.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/bitmap_sample_rows.h"
#include "vivirovar/color.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::image {
class _internal_image;
}
namespace vov::cmss {
class _converter;
}

// A float on the 0..255 scale as a byte: truncated, clamped, NaN as 0.
inline unsigned char f2b(float v) {
    v = v > 255.f ? 255.f : v;
    v = v >= 0.f ? v : 0.f;  // also NaN
    return static_cast<unsigned char>(static_cast<int>(v));
}

class _bitmap_image_rgb32 : public vov::image::_generic_image,
                            public vov::image::_bitmap_image_dest,
                            public vov::image::_bitmap_image_sample_rows,
                            public _file_serializer {
public:
    enum enumColorType : int {
        COLOR_RGB = 0,
        COLOR_BGR = 1,
        COLOR_BRG = 2,
    };

    // An image of meta's size (meta is taken over), pixels not cleared,
    // highlight 0.
    static _bitmap_image_rgb32* create(vov::image::_bitmap_image_meta* meta, enumColorType type);
    // The same for a caller that writes every pixel before any is read: the
    // memory may be an earlier image's, old pixels and all.
    static _bitmap_image_rgb32* create(vov::image::_bitmap_image_meta* meta, enumColorType type,
                                       vov::utils::_overwritten);
    // src rendered through the facade's display converter: the metadata
    // holds a clone of the display's colour space and src's B0 as
    // "ZUZ::B0", the highlight is the converter's. Cancellation and every
    // other error leave nothing behind.
    static _bitmap_image_rgb32* create(const vov::image::_internal_image& src, enumColorType type,
                                       vov::_task_controller& ctl);
    // The file loaded as an internal image (format by the suffix) and
    // rendered, with the progress reporter counting two tasks: loading and
    // rendering. The internal image goes to *internal when it is not null
    // and is freed otherwise. "Unsupported file type", the input driver's
    // errors and cancellation pass on.
    static _bitmap_image_rgb32* create(const QString& path, vov::image::_internal_image** internal,
                                       enumColorType type);
    // A 1 x 1 image (type 0) of one colour (log brightness b, e, f) with
    // reference brightness B0.
    static _bitmap_image_rgb32* create(const vov::color::_vav& colour, float B0);
    // The chroma-hue gamut disc, size x size, type 1; the internal picture
    // it was rendered from goes to *internal (not null).
    static _bitmap_image_rgb32* create_locus_ch(int size, vov::image::_internal_image** internal,
                                                float B0);

    // A deep copy: size, highlight, colour type and pixels, with metadata of
    // the same size holding a clone of the colour space (no other tags).
    _bitmap_image_rgb32(const _bitmap_image_rgb32& other);
    _bitmap_image_rgb32& operator=(const _bitmap_image_rgb32&) = delete;
    ~_bitmap_image_rgb32() override;

    const unsigned char* rgba() const;
    int width() const { return m_width; }
    int height() const { return m_height; }
    // The same through a display image that may be absent: null, 0 and 0.
    static const unsigned char* rgba(const _bitmap_image_rgb32* image);
    static int width(const _bitmap_image_rgb32* image);
    static int height(const _bitmap_image_rgb32* image);

    // Float samples a pixel write_scan takes (3), bytes a pixel (4).
    int get_chn_num() const { return 3; }
    int _rgba_chn_num() const { return 4; }
    float highlight() const { return m_highlight; }
    enumColorType get_color_type() const { return m_type; }

    // Pixel (x, y) as red, green, blue; outside the image the outputs are
    // left as they are.
    void get_rgb(int x, int y, unsigned char& r, unsigned char& g, unsigned char& b) const;
    // The byte positions (o0, o1, o2) of this image's colour type: byte k of
    // a pixel holds source sample ok (R 0, G 1, B 2). The first argument is
    // not consulted.
    void _get_color_type(enumColorType, unsigned char& o0, unsigned char& o1,
                         unsigned char& o2) const;

    // Row `row` from 3 x width floats R, G, B (0..1). A row outside the
    // image is a logic error; a short buffer fills only the pixels it holds.
    void write_scan(int row, const vov::utils::_autobuf<float>& samples) override;

    // While create() renders an internal image, the colour conversion may
    // fill rows of three 8-bit samples itself (its tables, and its one-pass
    // kernel where the display's chain allows), each f2b(255 v) as
    // write_scan stores it; they become the pixels afterwards. Otherwise
    // there are none (0 bits): write_scan is the only way in.
    int sample_bits() const override;
    void* sample_row(int row) override;
    unsigned encode_sample(float v) const override;

    // Fills the pixels from an 8-bit bitmap of exactly 3 channels and
    // 3 x width x height samples (a thumbnail); anything else is
    // _brxerror_runtime "Incorrect thumbnail data" and changes nothing.
    void set_rgb_data(const vov::image::_bitmap_image_common<unsigned char>& bitmap);

    // Gives up the pixels: 0 x 0 afterwards. Nothing happens without any.
    void release_pixels();

    // Writes the record above; the temporary file's errors pass on.
    void store() override;
    // Reads the record back in place of the pixels, size and highlight; a
    // record that does not hold the pixels it announces changes nothing.
    void restore() override;

    // A deep copy of the pixels as a QImage of format RGB32, for the
    // system clipboard, which outlives the display image. A type 1 image is
    // copied as it is; the other types are reordered.
    QImage toQImage() const;

private:
    _bitmap_image_rgb32(vov::image::_bitmap_image_meta* meta, enumColorType type,
                        bool overwritten = false);
    // src through converter into the pixels (see sample_bits()).
    void render(const vov::image::_internal_image& src, const vov::cmss::_converter& converter,
                vov::_task_controller& ctl);
    // The pixels from rows of three 8-bit samples R, G, B, width x height.
    void set_pixels(const unsigned char* samples);

    int m_width = 0;
    int m_height = 0;
    vov::utils::_autobuf<std::uint32_t> m_pixels;  // bytes in memory order
    float m_highlight = 0.f;
    enumColorType m_type;
    // The rows of three samples a rendering fills, and whether it took them.
    vov::utils::_autobuf<unsigned char> m_rows;
    std::atomic<bool> m_rows_taken{false};
};
