#pragma once
// The bitmap path of the HDR merge: a bracketed series of ordinary image
// files of one scene becomes one linear float HDR bitmap.
//
//   std::unique_ptr<_generic_image> hdr(HDRi_merge_nonraw(files, ctl, false));
//
// Every file is loaded as a linear float bitmap and paged out to a
// temporary file; frames almost all black or almost all clipped are dropped
// (unless every frame is raw), the rest sorted darkest first (by exposure
// value when every frame has one, else by histogram). Then, from the
// bright end, the brightest frame is scaled to the exposure of the next
// darker one, aligned to it when asked, and replaces its shadows
// (refine_shadows); the darker frame carries on into the next step. The darkest frame is the result, with
// "ZUZ::B0" = (largest sample of the frame sorted second) x (product of the
// exposure corrections) / 64 and the float tags "HDRi.merge.wb_e" and
// "HDRi.merge.wb_f" = 0. A lone usable frame is returned as loaded with the
// two white-balance tags and no "ZUZ::B0".
//
// Progress: loading 0 to 0.5, merging 0.5 to 0.9 of ctl. Errors: those of
// the loading (merge-raster.h), "All images should have the same pixel
// dimensions", "Need at least 1 non over- and/or under- exposured image to
// merge HDRi", cancellation; every frame and swap file is freed on the way
// out. Diagnostic lines go to standard output.

#include <list>
#include <string>
#include <vector>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/hdrimerge/nonraw/merge-raster.h"
#include "vivirovar/hdrimerge/nonraw/motion-transform.h"
#include "vivirovar/task_controller.h"

namespace vov::hdri {

// The float tags of the merge result's white balance.
inline constexpr const char* G_HDRI_MERGE_WB_E = "HDRi.merge.wb_e";
inline constexpr const char* G_HDRI_MERGE_WB_F = "HDRi.merge.wb_f";

// Merges the files (any order) into a new bitmap the caller owns. `align`
// asks for shift-and-rotate alignment of each pair (motion-shift-rotate.h);
// a pair that cannot be aligned (frames of 1,000,000 pixels or fewer, too
// few details, too much motion) merges unaligned.
image::_generic_image* HDRi_merge_nonraw(const std::list<std::wstring>& files,
                                         _task_controller& ctl, bool align);

// The merge of frames already loaded (in memory or paged out), for callers
// that decode the frames themselves: drops, sorts and folds the series
// (emptied on return) into a new bitmap the caller owns. Progress 0.5 to
// 0.9 of ctl, as in HDRi_merge_nonraw.
image::_generic_image* HDRi_merge_series(std::vector<_merge_raster>& series,
                                         _task_controller& ctl, bool align);

// The equal-size rule: a negative size takes the value, a different value
// is _brxerror_runtime "All images should have the same pixel dimensions".
void update_sizes(int& size, int value);

// The factor that brings the brighter frame to the darker one's exposure:
// 2^(EV bright - EV dark) for two raw frames; else, over the samples ranked
// between a tenth and nine tenths of the bright frame's largest sample, the
// dark frame's mean over the bright frame's mean (both from the
// histograms). When no sample lies there, the dark frame's level at the
// bright frame's share below a tenth of its largest sample, over that tenth.
float expocorrection(const _merge_raster& bright, const _merge_raster& dark);

// Replaces the shadows of HDRi (the darker frame, changed in place) by the
// aligned LDRi (the brighter frame, already at HDRi's exposure). With M the
// largest sample of LDRi, lo = low M and hi = high M, and L, H the largest
// channel of the moved LDRi and of HDRi at a pixel: HDRi keeps its pixel
// when max(L, H) >= hi, takes LDRi's when min(L, H) <= lo, and between
// blends with s = (sqrt(L H) - lo) / (hi - lo): s HDRi + (1 - s) LDRi.
// Where the moved LDRi has no data, HDRi keeps its pixel. The sizes must be
// equal (_brxerror_logic).
void refine_shadows(image::_bitmap_image_common<float>& HDRi,
                    const image::_bitmap_image_common<float>& LDRi,
                    const _plane_motion_base& motion, float low, float high,
                    _task_controller& ctl);

// An alternative blend with a ghost-suppressing weight; the merge does not
// use it.
void update_shadows(image::_bitmap_image_common<float>& HDRi,
                    const image::_bitmap_image_common<float>& LDRi,
                    const _plane_motion_base& motion, float a, float b, _task_controller& ctl);

}  // namespace vov::hdri
