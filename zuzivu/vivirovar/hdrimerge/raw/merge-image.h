#pragma once
// The frames of the raw merge: developed camera raw frames with their
// exposure value, shared without copying pixels and paged out to temporary
// files between uses.
//
//   _merge_image frame(L"/photos/a.dng", ctl);   // loaded, developed, EV read
//   frame.unload();                               // samples on disk
//   frame.restore();                              // back in memory
//   std::sort(frames.begin(), frames.end());      // darkest (largest EV) first
//
// A frame's pixels are a three-channel float bitmap in the camera's colour
// space whose clipping level is 1, with the raw file's metadata (the
// "LibRaw" block and "ZUZ::B0") and the float tags "HDRi.merge.wb_e" and
// "HDRi.merge.wb_f" holding the as-shot white. Copies of a _merge_image
// share one bitmap, which dies with the last copy; copies are not meant to
// cross threads (the count is a plain counter).
//
// The EV is log2(100 / ISO x N^2 / t) with the shutter time t and f-number
// N snapped to exact stops (photographic_to_precise); a larger EV is a
// darker frame. ISO speed, shutter time or aperture that are not positive
// and finite make no EV: _brxerror_runtime "Frame has no usable exposure
// (ISO {0}, shutter {1}, aperture {2})", which the merge treats as a frame
// it cannot load.

#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/task_controller.h"

namespace vov::hdri {

// A frame as the alignment sees it: a three-channel float bitmap and its size.
class _merge_image_base {
public:
    virtual ~_merge_image_base();
    virtual image::_bitmap_image_common<float>* image() = 0;
    virtual const image::_bitmap_image_common<float>* image() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

class _merge_image : public _merge_image_base {
public:
    // A bitmap shared by reference count; the last copy deletes it.
    class _autoimage {
    public:
        explicit _autoimage(image::_bitmap_image_common<float>* image);
        _autoimage(const _autoimage& other);
        _autoimage& operator=(const _autoimage& other);
        ~_autoimage();
        // _brxerror_logic "Assertion '0 != m_pimage'" when null.
        image::_bitmap_image_common<float>* image() const;

    private:
        void _addref();
        void _release();
        image::_bitmap_image_common<float>* m_pimage;
        unsigned* m_pref;
    };

    // Loads a camera raw file through the raw input without the raw
    // library's development, develops it with the raw processor and puts
    // the as-shot white into the frame's tags. Errors: "Can't open file
    // <name>", the raw input's (its _decoder_failure for a file that made
    // the raw decoder crash, naming the file, or for a camera raw file when
    // the decoder cannot run), "Can't read raster from file
    // <name>", "File <name> is not RAW one", those of development and of the
    // EV. Progress: decoding 0 to 0.5, development 0.5 to 0.9 of ctl.
    _merge_image(const std::wstring& file, _task_controller& ctl);
    // A frame developed by the caller (taken over, also when the EV cannot
    // be read), with the metadata described above.
    explicit _merge_image(image::_bitmap_image_common<float>* developed);

    float EV() const { return m_EV; }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    image::_bitmap_image_common<float>* image() override { return m_image.image(); }
    const image::_bitmap_image_common<float>* image() const override { return m_image.image(); }

    // The EV from the "LibRaw" block (metadata errors when missing).
    float _EV() const;
    int _width() const;
    int _height() const;

    // Whether the samples are in memory.
    bool is_loaded() const;
    // Reads the samples back from the swap file; a loaded frame stays.
    void restore();
    // Moves the samples to a swap file; an unloaded frame stays.
    void unload();

    // This frame is darker (larger EV) than other.
    bool operator<(const _merge_image& other) const { return m_EV > other.m_EV; }

private:
    _autoimage m_image;
    float m_EV = 0.f;
    int m_width = 0;
    int m_height = 0;
};

// A reduced copy of a frame: each pixel the mean of a factor x factor block;
// the last width mod factor columns and height mod factor rows are left
// out. Factor 1 is a deep copy; a factor below 1 is _brxerror_logic
// "Assertion '0 < factor'".
class _packed_image : public _merge_image_base {
public:
    _packed_image(const image::_bitmap_image_common<float>& img, int factor);
    ~_packed_image() override;
    _packed_image(const _packed_image&) = delete;
    _packed_image& operator=(const _packed_image&) = delete;

    image::_bitmap_image_common<float>* image() override { return m_image; }
    const image::_bitmap_image_common<float>* image() const override { return m_image; }
    int width() const override;
    int height() const override;

private:
    image::_bitmap_image_common<float>* m_image;
};

}  // namespace vov::hdri
