/*
 * Builds the raw merge's frames. A camera raw file is decoded by the raw input and developed into
 * a float bitmap, and its EV and as-shot white are then stored. The bitmap is held by _autoimage,
 * a reference-counted handle whose counter lives on the heap, so copies of a frame share its
 * pixels. _packed_image makes a block-averaged, reduced copy of a bitmap.
 */
#include "vivirovar/hdrimerge/raw/merge-image.h"

#include <cmath>
#include <memory>

#include "vivirovar/config_params.h"
#include "vivirovar/hdrimerge/common.h"
#include "vivirovar/hdrimerge/nonraw/merge.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/zorfstream.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/utils/charconv.h"
#include "vivirovar/zorraw.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/mformat.h"

namespace vov::hdri {

namespace {

constexpr const char* kSource = "hdrimerge/raw/merge-image";

using image::_bitmap_image_common;

// Formats the pattern with the file name, converts the message to UTF-8 and throws it as a runtime
// error tagged with the caller's line.
[[noreturn]] void refuse_file(int line, const wchar_t* pattern, const std::wstring& file) {
    brxthrowif_impl<_brxerror_runtime>(
        kSource, line, utils::_charconv::wcs2utf8((utils::_basic_mformat<wchar_t>(pattern) % file).str()));
}

void put_float(_bitmap_image_common<float>& img, const char* name, float value) {
    img.get_meta().put_tag(name, image::_meta_tag_write_float::create_tag(value));
}

}  // namespace

_merge_image_base::~_merge_image_base() = default;

// The count starts at 1. If allocating the counter throws, the image already handed over is
// deleted here so it does not leak.
_merge_image::_autoimage::_autoimage(_bitmap_image_common<float>* image)
    : m_pimage(image), m_pref(nullptr) {
    try {
        m_pref = new unsigned(1);
    } catch (...) {
        delete image;
        throw;
    }
}

_merge_image::_autoimage::_autoimage(const _autoimage& other)
    : m_pimage(other.m_pimage), m_pref(other.m_pref) {
    _addref();
}

// The self check is needed. With a count of 1, _release would delete the bitmap and null this
// handle, which is also other, before other's pointers are copied.
_merge_image::_autoimage& _merge_image::_autoimage::operator=(const _autoimage& other) {
    if (this == &other) return *this;
    _release();
    m_pimage = other.m_pimage;
    m_pref = other.m_pref;
    _addref();
    return *this;
}

_merge_image::_autoimage::~_autoimage() {
    if (m_pref) _release();
}

_bitmap_image_common<float>* _merge_image::_autoimage::image() const {
    VOV_ASSERT(0 != m_pimage);
    return m_pimage;
}

void _merge_image::_autoimage::_addref() {
    VOV_ASSERT(0 != m_pref);
    ++*m_pref;
}

// Both pointers are nulled after the decrement, so a released handle no longer refers to a bitmap
// that another copy may delete.
void _merge_image::_autoimage::_release() {
    VOV_ASSERT(0 != m_pref);
    if (--*m_pref == 0) {
        delete m_pimage;
        delete m_pref;
    }
    m_pimage = nullptr;
    m_pref = nullptr;
}

// m_image starts as a handle to no bitmap. It is replaced once development succeeds, so an error
// before that point leaves no bitmap to free.
_merge_image::_merge_image(const std::wstring& file, _task_controller& ctl) : m_image(nullptr) {
    io::_basic_zorifstream stream(file, std::ios_base::in | std::ios_base::binary);
    if (!stream.is_open() || !stream) refuse_file(__LINE__, L"Can''t open file {0}", file);
    // The raw input by name: a file it cannot read is no frame of this path
    // whatever another driver makes of it, and a file on which the raw
    // decoder crashed keeps its own error (probing by content would take it
    // for a file of unknown format).
    configuration::_config_params params;
    params.set_string("format", L"raw");
    params.set_bool("raw.libraw", false);
    std::unique_ptr<io::_input_file_itf> input(io::_input_driver().create_ifile(params, stream));
    _task_controller_scaled decoding(ctl, 0.f, 0.5f);
    std::unique_ptr<image::_generic_image> decoded(input->create_image(decoding));
    if (!decoded) refuse_file(__LINE__, L"Can''t read raster from file {0}", file);
    auto* raw_image = dynamic_cast<raw::_raw_image*>(decoded.get());
    if (!raw_image) refuse_file(__LINE__, L"File {0} is not RAW one", file);
    // The release comes only after the type check, so a decoded image that is not raw is still
    // deleted when refuse_file throws. From this point on, decoded no longer deletes the image.
    decoded.release();
    const raw::_processor processor(raw_image);
    _task_controller_scaled developing(ctl, 0.5f, 0.9f);
    // The assignment drops the placeholder's count. If the EV or a tag write throws afterwards,
    // the member handle deletes the bitmap.
    m_image = _autoimage(processor.create_bitmap(developing));
    m_width = _width();
    m_height = _height();
    m_EV = _EV();
    const color::_ef white = processor.shot_white();
    put_float(*image(), G_HDRI_MERGE_WB_E, white.values[0]);
    put_float(*image(), G_HDRI_MERGE_WB_F, white.values[1]);
}

// Taking the bitmap in the initializer means an exception from _EV still deletes it through
// m_image.
_merge_image::_merge_image(_bitmap_image_common<float>* developed) : m_image(developed) {
    m_width = _width();
    m_height = _height();
    m_EV = _EV();
}

float _merge_image::_EV() const {
    const _camera_exposure x(image()->get_meta());
    // A value that is not positive would give an EV that is not a number
    // and a frame that cannot be ordered or scaled.
    if (!x.usable())
        brxthrowif_impl<_brxerror_runtime>(
            kSource, __LINE__,
            utils::_mformat("Frame has no usable exposure (ISO {0}, shutter {1}, aperture {2})") %
                x.iso % x.shutter % x.aperture);
    const float t = photographic_to_precise(x.shutter);
    const float N = photographic_to_precise(x.aperture);
    // Dividing by log 2 gives a base-2 logarithm. If snapping gives t = 1/128 s and N = 8 at ISO
    // 100, the product is 64 x 128 = 8192 and the EV is 13; ISO 200 halves the product, giving EV
    // 12.
    return std::log(100.f / x.iso * N * N / t) / std::log(2.f);
}

int _merge_image::_width() const { return image()->get_meta().get_width(); }
int _merge_image::_height() const { return image()->get_meta().get_height(); }

bool _merge_image::is_loaded() const { return image()->get_raster().is_loaded(); }
void _merge_image::restore() { image()->get_raster().swap_in(); }
void _merge_image::unload() { image()->get_raster().swap_out(); }

_packed_image::_packed_image(const _bitmap_image_common<float>& img, int factor) : m_image(nullptr) {
    VOV_ASSERT(0 < factor);
    if (factor == 1) {
        m_image = clone_bitmap_image_float(img);
        return;
    }
    // Integer division drops partial blocks: 4000 x 3000 at factor 3 gives 1333 x 1000, and column
    // 3999 is ignored.
    const int w = img.get_meta().get_width() / factor;
    const int h = img.get_meta().get_height() / factor;
    const int in_w = img.get_meta().get_width();
    // out deletes the new bitmap if anything throws before the release.
    std::unique_ptr<_bitmap_image_common<float>> out(new _bitmap_image_common<float>(
        new image::_bitmap_image_meta(w, h, img.get_meta().get_colorspace().clone())));
    const float norm = 1.f / float(factor * factor);
    const float* in = img.get_raster().data();
    float* dst = out->get_raster().data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum[3] = {0.f, 0.f, 0.f};
            for (int j = 0; j < factor; ++j) {
                // Pixels are three interleaved floats. This points at source row y x factor + j
                // and column x x factor of the block.
                const float* p = in + (std::ptrdiff_t(y) * factor + j) * in_w * 3 +
                                 std::ptrdiff_t(x) * factor * 3;
                for (int i = 0; i < factor; ++i, p += 3)
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
            }
            for (int c = 0; c < 3; ++c) dst[(std::ptrdiff_t(y) * w + x) * 3 + c] = sum[c] * norm;
        }
    m_image = out.release();
}

_packed_image::~_packed_image() { delete m_image; }

int _packed_image::width() const { return m_image->get_meta().get_width(); }
int _packed_image::height() const { return m_image->get_meta().get_height(); }

}  // namespace vov::hdri
