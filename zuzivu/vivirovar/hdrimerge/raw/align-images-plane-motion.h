#pragma once
// Alignment of the raw merge: how a source frame moved against the base
// frame between two shots, and the source resampled into the base's
// geometry.
//
//   std::unique_ptr<_align_images> motion(
//       align ? _align_images_plane_motion::create(base, source, k, ctl)
//             : _align_images::create());
//   motion->resample(source);                           // in place
//   motion->update_bbox(left, top, right, bottom);      // area still covered
//
// The plane motion is a rotation about the origin plus a translation: the
// output (base) position (x, y) reads the source at
// (cos phi x + sin phi y + tx, -sin phi x + cos phi y + ty). It is found from
// up to 20 keypoints of the source (_find_all_keypoints): around each, a
// 33 x 33 window of the source is compared with base windows shifted by up
// to 32 pixels each way (_shift_error), and the shifts of all points are
// fitted by least squares (_optimal_plane_motion). A rotation above about
// 1.43 degrees is _brxerror_runtime "Camera motion compensation is too big"
// ("Try to use a tripod or hold your camera more steadily"). Output pixels
// whose source position lies outside the frame become (-1, -1, -1), which
// the blend treats as no data.
//
// Keypoints: the brightness of the source reduced 4 times, one level of the
// lifting wavelet, the diagonal details reduced twice more; isolated strong
// responses are picked one after another, each damping its surroundings, and
// points inside clipped highlights are dropped. One step of the keypoint
// grid is 16 pixels of the frame. Frames narrower or lower than 44 pixels
// (wavelet lines shorter than 11 samples) have no keypoints, and so the
// identity motion.
//
// The pure integer shift (_align_images_shift), found on reduced copies,
// belongs to the same family; the merge does not use it.
//
// The per-pixel work runs row-parallel on the library's pool and each
// window's search in parallel over its shifts; the results do not depend on
// the number of threads.

#include <list>
#include <utility>

#include "vivirovar/hdrimerge/raw/merge-image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/channel.h"

namespace vov::hdri {

// The identity motion and the base of the family.
class _align_images {
public:
    virtual ~_align_images();
    // A new identity motion, owned by the caller.
    static _align_images* create();
    // Moves the frame's pixels into the base's geometry (in memory).
    virtual void resample(_merge_image& frame) const;
    // Narrows the half-open rectangle to the area the moved frame covers.
    virtual void update_bbox(int& left, int& top, int& right, int& bottom) const;
    virtual _align_images* clone() const;
};

class _align_images_plane_motion : public _align_images {
public:
    // Estimates the motion of source against base; saturation is the
    // source's clipping level after its exposure scaling. Progress:
    // keypoints 0 to 0.5, the window searches 0.5 to 0.9 of ctl.
    static _align_images_plane_motion* create(const _merge_image& base, const _merge_image& source,
                                              float saturation, _task_controller& ctl);
    _align_images_plane_motion(float tx, float ty, float phi, int width, int height);

    void resample(_merge_image& frame) const override;
    void update_bbox(int& left, int& top, int& right, int& bottom) const override;
    _align_images* clone() const override;

    float tx() const { return m_tx; }
    float ty() const { return m_ty; }
    float phi() const { return m_phi; }

private:
    float m_tx, m_ty, m_phi;
    int m_width, m_height;
};

// The output (x, y) reads the source at (x - dx, y - dy).
class _align_images_shift : public _align_images {
public:
    // The shift of b against a: searched 15 steps each way on copies
    // reduced by max(ceil(width / 1000), ceil(height / 1000)), then refined
    // on the full frames. Progress 0.1 to 0.5 and 0.5 to 1 of ctl.
    static _align_images_shift* create(const _merge_image& a, const _merge_image& b,
                                       _task_controller& ctl);
    _align_images_shift(int dx, int dy, int width, int height);

    void resample(_merge_image& frame) const override;
    void update_bbox(int& left, int& top, int& right, int& bottom) const override;
    _align_images* clone() const override;

    int dx() const { return m_dx; }
    int dy() const { return m_dy; }

private:
    int m_dx, m_dy, m_width, m_height;
};

// A point (x, y) of the source frame and the shift (dx, dy) that moves the
// source window there onto the best base window, at (x + dx, y + dy).
struct _keypoint_and_shift {
    int x;
    int y;
    int dx;
    int dy;
};

// The mismatch of the base window a at (x + dx, y + dy) and the source
// window b at (x, y), both (2r + 1) square: over the pixel pairs that both
// lie inside the frame, samples clamped to 0.95 saturation and divided by
// their window's mean, the mean over pairs of the summed squared channel
// differences. The largest float for r < 0, when no pair is inside, or when
// the pairs are fewer than half the source window's pixels inside its frame.
float _shift_error(const _merge_image& a, const _merge_image& b, float saturation, int x, int y,
                   int dx, int dy, int r);
// The (dx, dy) in [-2r, 2r]^2 of the smallest _shift_error (dy outer, dx
// inner, both ascending, the first strict minimum; (0, 0) when none is
// below the largest float).
std::pair<int, int> _find_optimal_shift(const _merge_image& a, const _merge_image& b,
                                        float saturation, int x, int y, int r);
// The rotation and translation that fit the points' shifts: identity for no
// point, the negated shift for one, least squares for more (the error
// above for too large a rotation).
void _optimal_plane_motion(const std::list<_keypoint_and_shift>& points, float& tx, float& ty,
                           float& phi);

// Appends up to 20 keypoints of frame, on the grid of 16 pixels, in pick
// order; returns the grid step 16. Progress through ctl.
int _find_all_keypoints(const _merge_image& frame, std::list<std::pair<int, int>>& points,
                        _task_controller& ctl);
// dst = the (width / factor) x (height / factor) block means of src (dst is
// resized when its size differs). One tick per output row.
void _pack_raster_channel(const image::_raster_channel<float>& src,
                          image::_raster_channel<float>& dst, int factor, _task_controller& ctl);
// The largest value of the plane away from its top, bottom and left margins
// of min(width, height) / 20 (first in row-major order on ties), damped
// with its surroundings; (-1, -1) when there is none above the smallest
// normal float.
std::pair<int, int> _mark_the_most_hot_point(image::_raster_channel<float>& plane);

// The mean over the pixels (x, y) of a with (x - dx, y - dy) inside b of
// the summed absolute channel differences; 0 when none overlaps.
float _shift_error(const _merge_image_base& a, const _merge_image_base& b, int dx, int dy);
// Searches dx, dy over r steps each way around their values on entry and
// leaves the first strict minimum of the error above in them.
void _find_optimal_shift(const _merge_image_base& a, const _merge_image_base& b, int& dx, int& dy,
                         int r, _task_controller& ctl);

}  // namespace vov::hdri
