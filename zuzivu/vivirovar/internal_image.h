#pragma once
// The internal image: a photograph in the Vav colour model, the one
// representation every editing operation works on.
//
// Three float planes of equal size: b, the brightness encoded against the
// image's reference brightness B0 (vov::color::_B2b: B / B0 up to B0,
// ln(B / B0) + 1 above), and the chromaticities e and f. B0 lives in the
// metadata as the float tag "ZUZ::B0": -1 while a row recipient is still
// collecting linear brightness, > 0 on every finished image.
//
// Pixels enter and leave as rows of linear DEF triples:
//
//   std::unique_ptr<_internal_image> image(new _internal_image(new _internal_image_meta(w, h, -1.f)));
//   {
//       _internal_image_DEF_row_recipient in(*image);   // B0 becomes -1
//       threads::parallel_for_rows(ctl, h, [&](int y) { in.set_DEF(y, row(y), 12); });
//       in.initialize_B0(ctl);        // or in.set_B0(B0, ctl): encodes plane b
//   }
//   _internal_image_DEF_row_provider out(*image);       // decodes b once
//   out.get_DEF(y, dst, 64);
//
// Rows may be written and read from several threads at once, one thread per
// row; no row call may overlap a B0 step or a resize.
//
// is_valid() checks the value ranges of a finished image (0 <= b <= b_max
// with b_max = ln(FLT_MAX / B0) + 1, |e|, |f| <= 1.01 * 0.96, each with a
// tolerance of 2^-23); fix() clamps to the bare limits (0.96, no tolerance)
// and counts the samples it changed. Both need a finite B0 > 0.

#include <cstdint>
#include <memory>
#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/color.h"
#include "vivirovar/generic_meta.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/channel.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::image {

// The name of the reference-brightness tag, "ZUZ::B0".
std::string get_meta_B0();

class _internal_image_meta : public _generic_image_meta {
public:
    // Tags "width", "height" (int) and "ZUZ::B0" = B0 (float).
    _internal_image_meta(int width, int height, float B0);
    ~_internal_image_meta() override;

    // The Vav colour space, one object shared by every internal image and
    // kept until the process ends.
    const color::_colorspace& get_colorspace() const override;
};

class _internal_image : public _generic_image {
public:
    // Tag of the constructors whose planes start unset, for makers that
    // write every sample before anyone reads one.
    using _unset = _raster_channel<float>::_uninitialized;
    // Tag of the constructor whose planes start unset in memory that may be
    // an earlier image's, for makers shown to write every sample first.
    using _overwritten = utils::_overwritten;

    // Adopts meta (also when the constructor fails) and makes the three
    // planes of its size, all 0. The size must be at least 1 x 1.
    explicit _internal_image(_internal_image_meta* meta);
    // The same with the planes unset.
    _internal_image(_internal_image_meta* meta, _unset);
    _internal_image(_internal_image_meta* meta, _overwritten);
    ~_internal_image() override;

    int get_width() const { return get_meta().get_width(); }
    int get_height() const { return get_meta().get_height(); }

    _raster_channel<float>& channelb() { return m_b; }
    _raster_channel<float>& channele() { return m_e; }
    _raster_channel<float>& channelf() { return m_f; }
    const _raster_channel<float>& channelb() const { return m_b; }
    const _raster_channel<float>& channele() const { return m_e; }
    const _raster_channel<float>& channelf() const { return m_f; }

    // Pixel (x, y) as a vav colour (b, e, f); x and y are not checked.
    color::_vav get_vav(int x, int y) const;
    // The tag "ZUZ::B0".
    float get_B0() const;

    // New size (neither 0), all samples 0; the buffers are kept when the size
    // does not change. Tags "width" and "height" follow; B0 stays.
    void resize_raster(int new_width, int new_height);
    // New size with copies of the three planes, which must have that size
    // (one of the image's own planes may be passed).
    void resize_raster(int new_width, int new_height, const _raster_channel<float>& new_chnb,
                       const _raster_channel<float>& new_chne,
                       const _raster_channel<float>& new_chnf);
    // The same, taking over the three planes instead of copying them.
    void resize_raster(int new_width, int new_height, _raster_channel<float>&& new_chnb,
                       _raster_channel<float>&& new_chne, _raster_channel<float>&& new_chnf);

    // True when no sample is out of range.
    bool is_valid() const;
    // Clamps the samples out of range; returns the number of changes.
    std::int64_t fix();

private:
    void set_size_tags(int width, int height);

    _raster_channel<float> m_b;
    _raster_channel<float> m_e;
    _raster_channel<float> m_f;
};

// ---------------------------------------------------------------------------
// Rows of linear DEF triples

// Rows are read from it. Interleaved rows: pixel k's D, E, F at byte offset
// k * stride from dst. Rows of colour values: one _DEF (16 bytes) a pixel.
class _DEF_row_provider {
public:
    virtual ~_DEF_row_provider();
    // out must hold at least a row's width of values.
    virtual void get_DEF_row(int row, utils::_autobuf<color::_DEF>& out) const = 0;
    virtual void get_DEF(int row, float* dst, long stride) const = 0;
};

// Rows are written into it, in the forms of _DEF_row_provider.
class _DEF_row_recipient {
public:
    virtual ~_DEF_row_recipient();
    // in must hold at least a row's width of values.
    virtual void set_DEF_row(int row, const utils::_autobuf<color::_DEF>& in) = 0;
    virtual void set_DEF(int row, const float* src, long stride) = 0;
};

// Linear brightness B of an image with B0 > 0, decoded from plane b when the
// provider is made; e and f are read from the image live.
class _internal_image_Vav_provider {
public:
    explicit _internal_image_Vav_provider(const _internal_image& image);

    const _raster_channel<float>& channelB() const { return m_B; }
    const _raster_channel<float>& channele() const { return m_image->channele(); }
    const _raster_channel<float>& channelf() const { return m_image->channelf(); }
    int get_width() const { return m_image->get_width(); }
    int get_height() const { return m_image->get_height(); }

private:
    const _internal_image* m_image;
    _raster_channel<float> m_B;
};

// Collects linear brightness in a plane of its own while e and f go straight
// into the image; plane b is encoded by the B0 steps.
class _internal_image_Vav_recipient {
public:
    // Plane B of the image's size, all 0; the image's B0 becomes -1.
    explicit _internal_image_Vav_recipient(_internal_image& image);
    // For makers that write every row and take one B0 step: linear
    // brightness is collected in plane b itself (unset until written), and
    // the B0 step encodes it in place. A second B0 step is then a logic
    // error, the linear values being gone.
    _internal_image_Vav_recipient(_internal_image& image, _internal_image::_unset);

    _raster_channel<float>& channelB() { return m_in_place ? m_image->channelb() : m_B; }
    _raster_channel<float>& channele() { return m_image->channele(); }
    _raster_channel<float>& channelf() { return m_image->channelf(); }
    int get_width() const { return m_image->get_width(); }
    int get_height() const { return m_image->get_height(); }
    float get_B0() const { return m_image->get_B0(); }
    float _get_B0_meta() const { return m_image->get_B0(); }

    // Stores B0 (finite, > 0; checked before anything changes) and encodes
    // plane b from plane B.
    void set_B0(float B0, _task_controller& ctl);
    // Chooses B0 from the data (progress 0 to 0.5), stores it and encodes
    // plane b (0.5 to 1).
    void initialize_B0(_task_controller& ctl);

    // The smallest normal, finite value of the Gaussian average of plane B
    // (radius min(width, height) / 100, clamped to 3..10), or 0.0885232463
    // when there is none.
    float _heuristic_B0(_task_controller& ctl) const;
    void _update_B0_meta(float B0);
    void _refresh_vav_data(_task_controller& ctl);

private:
    _internal_image* m_image;
    _raster_channel<float> m_B;
    bool m_in_place = false;
    bool m_encoded = false;
};

class _internal_image_DEF_row_provider : public _DEF_row_provider {
public:
    // Makes and owns the Vav provider of image (which needs B0 > 0).
    explicit _internal_image_DEF_row_provider(const _internal_image& image);
    // Serves the rows of provider, which must outlive this object.
    explicit _internal_image_DEF_row_provider(const _internal_image_Vav_provider& provider);
    ~_internal_image_DEF_row_provider() override;

    void get_DEF_row(int row, utils::_autobuf<color::_DEF>& out) const override;
    void get_DEF(int row, float* dst, long stride) const override;

private:
    std::unique_ptr<const _internal_image_Vav_provider> m_owned;
    const _internal_image_Vav_provider* m_pVav;
};

class _internal_image_DEF_row_recipient : public _DEF_row_recipient {
public:
    // Attaches to image: its B0 becomes -1 until set_B0 or initialize_B0.
    explicit _internal_image_DEF_row_recipient(_internal_image& image);
    // The same for a maker that writes every row and takes one B0 step:
    // linear brightness is collected in plane b and encoded in place (see
    // _internal_image_Vav_recipient).
    _internal_image_DEF_row_recipient(_internal_image& image, _internal_image::_unset);

    void set_DEF_row(int row, const utils::_autobuf<color::_DEF>& in) override;
    void set_DEF(int row, const float* src, long stride) override;

    float get_B0() const { return m_recipient.get_B0(); }
    void set_B0(float B0, _task_controller& ctl) { m_recipient.set_B0(B0, ctl); }
    void initialize_B0(_task_controller& ctl) { m_recipient.initialize_B0(ctl); }

private:
    _internal_image_Vav_recipient m_recipient;
    // DEF to Vav, made once for every row.
    color::_colorconverter m_DEF2Vav;
    int m_width;
    int m_height;
};

}  // namespace vov::image
