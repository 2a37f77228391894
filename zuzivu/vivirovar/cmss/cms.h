#pragma once
// Image colour conversion: bitmaps into and out of the internal Vav image.
//
// _cmss is the small facade every user holds by value; it builds a
// temporary _converter for each call:
//
//   _cmss cms(true);
//   _internal_image* img = cms.convert_to_internal(bitmap, ctl, RI_PERCEPTUAL);
//   cms.convert_from_internal(*img, *jpeg_bitmap, ctl, RI_PERCEPTUAL);
//
// _converter is the reusable form for one pair of colour spaces: it owns the
// optimised _transformation and runs it over image rows in parallel on the
// library's pool, one tick of progress per row. A Vav space in state 0 on
// either side stands for "the other side's space in its DEF state" (the b,
// e, f encoding is done by the row adapters), so a converter from S to Vav
// runs S -> S in state 2, and one from Vav to S runs S in state 2 -> S.
//
// Ownership: convert_to_internal consumes a bitmap source (deleted when it
// returns or fails) and returns a new internal image owned by the caller; an
// internal source comes back unchanged. convert_from_internal and
// bitmap_to_bitmap never take their arguments over.
//
// Refusals are _brxerror_logic ("Illegal image passed" at the facade,
// "Assertion '...'" inside the converter); builder errors, cancellation
// (_brxerror_cancelled) and std::bad_alloc pass through. A failed
// conversion leaves no new image behind.

#include <functional>
#include <memory>
#include <utility>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/rendering_intent.h"
#include "vivirovar/cmss/transform.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"

namespace vov::cmss {

// The format block in which convert_to_internal keeps the colour space an
// internal image came in (read back by the outputs' "original" mode).
inline constexpr const char* G_EXTERNAL_COLORSPACE_BLOCK = "External Colorspace";

// Makes rows [first, first + rows) of a bitmap source ready to be read.
using _band_fill = std::function<void(int first, int rows)>;

// Rows of one internal image rendered into one bitmap, the sample tables
// made once for all of them: for a caller that fills the image itself in
// pieces of rows on the pool and renders each piece while it is still in the
// cache, and for a writer that renders its file band by band. Made by
// _converter::row_renderer, before or after the rows are filled; the
// converter, the source and the destination must outlive it. Pieces of
// different rows may be rendered on several threads at once.
class _row_renderer {
public:
    // Rows [first, first + rows) of the source into the destination on the
    // calling thread; no progress is reported. Rows outside the image are a
    // logic error.
    void render(int first, int rows) const;
    // The same on the library's pool, one tick a row: ctl's progress goes
    // from first / height to (first + rows) / height of the image, so that a
    // caller rendering the image in pieces passes the same ctl to each.
    void render(int first, int rows, _task_controller& ctl) const;

private:
    friend class _converter;
    _row_renderer(std::function<void(int, int)> rows, int height)
        : m_rows(std::move(rows)), m_height(height) {}

    std::function<void(int, int)> m_rows;
    int m_height;
};

class _converter {
public:
    // Clones both spaces and builds the transformation at once, so every
    // builder error surfaces here. A space in state 3 (unknown) is a logic
    // error.
    _converter(const color::_colorspace& from, const color::_colorspace& to,
               _rendering_intent intent, bool allow_rgb_rendering);
    virtual ~_converter();

    _converter(const _converter&) = delete;
    _converter& operator=(const _converter&) = delete;

    // The spaces after the Vav substitution; the converter keeps them.
    const color::_colorspace& get_from() const;
    const color::_colorspace& get_to() const;
    const _transformation& get_transformation() const;

    // A bitmap in get_from() becomes a new internal image: rows with
    // progress 0 to 0.8, then B0 from the source's "ZUZ::B0" tag or from the
    // data (0.8 to 1). An HDR source's B0 is then rescaled so that its mean
    // log brightness stands for linear brightness 0.25494695. src is deleted.
    image::_internal_image* convert_to_internal(image::_generic_image* src,
                                                _task_controller& ctl) const;
    // The same for a source whose rows are made ready band by band on the
    // calling thread: fill(first, rows) for bands of band_rows rows, top
    // down, each while the pool converts the band before it. An error in
    // fill or in a row ends the conversion once the band in flight is done
    // and passes through. An empty fill converts the rows at once.
    image::_internal_image* convert_to_internal(image::_generic_image* src, _task_controller& ctl,
                                                int band_rows, const _band_fill& fill) const;

    // Renders an internal image into a bitmap in get_to() of the same size
    // (its pixel buffer exists), or copies it into an internal image of the
    // same size. Metadata of a bitmap destination is left to the caller.
    void convert_from_internal(const image::_generic_image& src, image::_generic_image& dest,
                               _task_controller& ctl) const;
    // What convert_from_internal does to a bitmap destination, row by row
    // on the caller's threads; the same refusals. Only the source's size and
    // B0 are read here, so its rows may be filled afterwards.
    _row_renderer row_renderer(const image::_generic_image& src, image::_generic_image& dest) const;

    // A new float bitmap in get_to() holding src converted.
    image::_bitmap_image_common<float>* bitmap_to_bitmap(const image::_generic_image& src,
                                                         _task_controller& ctl) const;

private:
    struct _impl;
    std::unique_ptr<_impl> m_impl;
};

class _cmss {
public:
    explicit _cmss(bool allow_rendering) : m_allow_rendering(allow_rendering) {}

    // Stored and returned only: every conversion allows RGB rendering.
    void allow_rendering(bool allow) { m_allow_rendering = allow; }
    bool allow_rendering() const { return m_allow_rendering; }

    // src (owned by the call) into a new internal image in the Vav space; an
    // internal src is returned as it is, after a progress report of 1. A
    // source space in state 3 is read as state 0.
    image::_internal_image* convert_to_internal(image::_generic_image* src, _task_controller& ctl,
                                                _rendering_intent intent) const;
    image::_internal_image* convert_to_internal(image::_generic_image* src,
                                                _rendering_intent intent) const;
    // The same with the source's rows made ready band by band (see
    // _converter::convert_to_internal).
    image::_internal_image* convert_to_internal(image::_generic_image* src, _task_controller& ctl,
                                                _rendering_intent intent, int band_rows,
                                                const _band_fill& fill) const;

    // An internal src rendered into dest: an internal image (copied) or a
    // bitmap in its own colour space (state 3 there is set to 0).
    void convert_from_internal(const image::_generic_image& src, image::_generic_image& dest,
                               _task_controller& ctl, _rendering_intent intent) const;
    void convert_from_internal(const image::_generic_image& src, image::_generic_image& dest,
                               _rendering_intent intent) const;
    // The converter that convert_from_internal uses for a bitmap in `space`
    // (state 3 there is set to 0), for rendering an image in parts.
    std::unique_ptr<_converter> converter_from_internal(color::_colorspace& space,
                                                        _rendering_intent intent) const;

    // A new float bitmap: src converted to the given state of its own space.
    image::_bitmap_image_common<float>* bitmap_to_bitmap(const image::_generic_image& src,
                                                         const color::_colorspace::_state& state,
                                                         _task_controller& ctl,
                                                         _rendering_intent intent) const;
    image::_bitmap_image_common<float>* bitmap_to_bitmap(const image::_generic_image& src,
                                                         const color::_colorspace::_state& state,
                                                         _rendering_intent intent) const;

private:
    bool m_allow_rendering;
};

}  // namespace vov::cmss
