#pragma once
// The raw path of the HDR merge: camera raw files of one scene become one
// float HDR bitmap in the camera's colour space.
//
//   std::unique_ptr<_generic_image> hdr(HDRi_merge_raw(files, ctl, align));
//   if (!hdr) ...   // some file is not a usable raw file: use the bitmap path
//
// Every file is loaded without the raw library's development, developed,
// given its EV and paged out. A failure while loading (other than
// cancellation and the raw input's _decoder_failure, which propagate: a
// file that made the raw decoder crash, or a camera raw file met by a raw
// decoder that cannot run, for which the bitmap path could only read the
// embedded preview or fail the same way) logs "in HDRi merge: not all files are RAW, switch to old merge algorithm"
// and gives null; otherwise "in HDRi merge: all files are
// RAW, use new merge algorithm" is logged and the frames are sorted darkest
// first. Of a leading run of frames with almost nothing near clipping
// (samples above G_RAWRGB_TRUST in at most 1e-4 of the pixels) only the
// brightest is kept. The darkest kept frame is the base; every brighter
// frame in turn is scaled to the base's exposure (corrected by the base's
// histogram), aligned when asked (align-images-plane-motion.h) and blended
// into it (blend.h). The result is the base cropped to the area every
// aligned frame covers, with the base's "ZUZ::B0" (the smallest of the
// frames' values at the base's exposure), format blocks and the as-shot
// white "HDRi.merge.wb_e" and "HDRi.merge.wb_f" of the base.
//
// After loading, failures propagate: frames of unequal size (_brxerror_logic
// "Assertion 'iter->width() == width'", "Assertion 'iter->height() ==
// height'"), no frame ("Assertion '0 < m_sources.size()'"), "Camera motion
// compensation is too big", swap-file errors, cancellation. Progress:
// loading 0 to 0.5, merging 0.5 to 0.95 of ctl. Only the base and the
// current source are in memory during a step; the pixel work runs
// row-parallel with results that do not depend on the number of threads.

#include <list>
#include <string>
#include <vector>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/hdrimerge/raw/merge-image.h"
#include "vivirovar/task_controller.h"

namespace vov::hdri {

// The highest sample of a developed raw frame still trusted as unclipped.
inline constexpr float G_RAWRGB_TRUST = 0.9f;

class _hdri_merge {
public:
    // The whole raw merge of the files (see above).
    _hdri_merge(const std::list<std::wstring>& files, _task_controller& ctl, bool align);
    // The merge of frames developed by the caller, kept in memory (no swap
    // files); nothing is logged and the loading range of ctl is skipped.
    _hdri_merge(std::vector<_merge_image> frames, _task_controller& ctl, bool align);
    ~_hdri_merge();
    _hdri_merge(const _hdri_merge&) = delete;
    _hdri_merge& operator=(const _hdri_merge&) = delete;

    // Hands the result (null when loading failed) over to the caller.
    image::_generic_image* release();

    void _load_sources(const std::list<std::wstring>& files, _task_controller& ctl);
    void _check_sources();
    // One step: source (brighter) into base; see blend.h.
    void _merge(_merge_image& base, _merge_image& source, _task_controller& ctl);

private:
    void _fold();
    void _park(_merge_image& frame);

    std::vector<_merge_image> m_sources;
    _task_controller& m_controller;
    bool m_align;
    bool m_page = true;  // frames wait in swap files between uses
    image::_bitmap_image_common<float>* m_result = nullptr;
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    float m_scale = 1.f;
};

// The raw merge of the files: a new bitmap the caller owns, or null when
// some file could not be loaded as a raw frame.
image::_generic_image* HDRi_merge_raw(const std::list<std::wstring>& files, _task_controller& ctl,
                                      bool align);

// The raw merge of developed frames in memory (emptied on return): a new
// bitmap the caller owns.
image::_generic_image* HDRi_merge_raw_frames(std::vector<_merge_image>& frames,
                                             _task_controller& ctl, bool align);

}  // namespace vov::hdri
