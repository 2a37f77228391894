#pragma once
// Generic images and the 8-bit, 16-bit and float bitmaps.
//
// Every image owns its metadata and says whether it is the internal Vav image
// or a bitmap. A bitmap is an interleaved raster of samples whose meaning is
// given by the colour-space descriptor its metadata owns; channels come from
// that descriptor's datacount(), and rows follow each other without padding.
// Pixels travel as floats through two row interfaces, whatever the storage:
//
//   auto* meta = new _bitmap_image_meta(w, h, vov::color::_colorspace_sRGB::create(true));
//   std::unique_ptr<_bitmap_image_uint8> img(new _bitmap_image_uint8(meta));
//   vov::utils::_autobuf<float> row(int64_t(w) * 3);
//   for (int y = 0; y < h; ++y) img->write_scan(y, row);   // floats 0..1 -> bytes
//
// Integer samples are written truncated (0.5 gives 127 in 8 bits), clamped
// to the type's range; NaN gives the maximum. Float bitmaps store values as
// they come. The 8-bit bitmap serialises itself as an "rgb24" object, the
// form of thumbnails inside metadata: width and height as 4 big-endian bytes
// each, then the raster bytes.
//
// Different rows may be read and written from several threads at once.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "vivirovar/colorspace.h"
#include "vivirovar/generic_meta.h"
#include "vivirovar/meta_tag.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::image {

enum _image_type : std::int32_t {
    IMGTYPE_INTERNAL = 0,  // the internal Vav image
    IMGTYPE_BITMAP = 1,    // an 8-bit, 16-bit or float bitmap
};

// The base of every image: its metadata and its kind.
class _generic_image {
public:
    virtual ~_generic_image();
    _generic_image(const _generic_image&) = delete;
    _generic_image& operator=(const _generic_image&) = delete;

    virtual _image_type get_type() const;
    virtual const _generic_image_meta& get_meta() const;
    virtual _generic_image_meta& get_meta();
    virtual _generic_image_meta& get_image_meta();
    virtual const _generic_image_meta& get_image_meta() const;

protected:
    // Takes ownership of meta (never null), also when construction fails.
    _generic_image(_generic_image_meta* meta, _image_type type);

private:
    std::unique_ptr<_generic_image_meta> m_meta;
    _image_type m_type;
};

// Bitmap metadata: the generic tags plus the owned colour space.
class _bitmap_image_meta : public _generic_image_meta {
public:
    // Takes ownership of cs. Bitmaps need one; metadata made only to carry
    // a size may pass null, and asking it for its colour space is then a
    // logic error.
    _bitmap_image_meta(int width, int height, color::_colorspace* cs);
    ~_bitmap_image_meta() override;

    const color::_colorspace& get_colorspace() const override;
    color::_colorspace& get_colorspace();

private:
    _bitmap_image_meta(std::unique_ptr<color::_colorspace> cs, int width, int height);

    std::unique_ptr<color::_colorspace> m_colorspace;
};

// Rows out, as floats.
class _bitmap_image_source {
public:
    virtual ~_bitmap_image_source();
    // Fills buf (its size is the row length) with row `row`.
    virtual void read_scan(int row, utils::_autobuf<float>& buf) const = 0;
    virtual bool is_hdr() const = 0;
};

// Rows in, as floats.
class _bitmap_image_dest {
public:
    virtual ~_bitmap_image_dest();
    // Stores buf (its size is the row length) as row `row`.
    virtual void write_scan(int row, const utils::_autobuf<float>& buf) = 0;
};

// A bitmap of samples of type T (unsigned char, unsigned short or float).
template <class T>
class _bitmap_image_common : public _generic_image,
                             public _bitmap_image_source,
                             public _bitmap_image_dest {
public:
    // Takes ownership of meta, also when construction fails. The raster holds
    // height x width x channels samples, not initialised; a size that does
    // not fit an int count (or a negative one) is std::bad_array_new_length.
    explicit _bitmap_image_common(_bitmap_image_meta* meta);

    // A row is buf.size() samples starting at row x buf.size(); nothing
    // happens for an empty buffer. A row outside the raster is a logic error.
    void read_scan(int row, utils::_autobuf<float>& buf) const override;
    void write_scan(int row, const utils::_autobuf<float>& buf) override;
    bool is_hdr() const override;

    // The float a stored sample reads as, and the sample a float is stored
    // as: what read_scan and write_scan do to each sample.
    static float read_sample(T v);
    static T write_sample(float v);

    utils::_autobuf<T>& get_raster() { return m_raster; }
    const utils::_autobuf<T>& get_raster() const { return m_raster; }

private:
    utils::_autobuf<T> m_raster;
};

extern template class _bitmap_image_common<unsigned char>;
extern template class _bitmap_image_common<unsigned short>;
extern template class _bitmap_image_common<float>;

// The 8-bit bitmap, which also serialises as an "rgb24" record.
class _bitmap_image_uint8 : public _bitmap_image_common<unsigned char>, public _serializable {
public:
    explicit _bitmap_image_uint8(_bitmap_image_meta* meta);

    // The "rgb24" record; _brxerror_runtime "Can't serialize non-24bit image"
    // unless the colour space has 3 channels.
    std::string serial_data() const override;
    // "rgb24", whatever the colour space.
    std::string serial_type() const override;

    // A new bitmap in non-linear sRGB rebuilt from an "rgb24" record. A
    // record shorter than 8 bytes, with a negative size, or too short for
    // its pixels is _brxerror_runtime "Incorrect rgb24 data".
    static _bitmap_image_uint8* deserialize(const std::string& bytes);

    // A binary PPM file ("P6"); the raster is written as it is.
    void write_ppm(std::ostream& os);
};

}  // namespace vov::image
