#pragma once
// The HDR merge: bracketed exposure files of one scene become one float HDR
// bitmap the caller owns.
//
//   std::unique_ptr<_generic_image> hdr(HDRi_merge(files, ctl, true));
//   float e = _meta_tag_read_float::get(hdr->get_meta().get_tag(G_HDRI_MERGE_WB_E));
//
// The raw path (raw/merge.h) is tried first; when some file is not a usable
// camera raw file it gives nothing, and the bitmap path (nonraw/merge.h)
// merges the files instead, reporting on the same controller from 0 again.
// The result is a three-channel float bitmap in the frames' colour space
// with the float tags "HDRi.merge.wb_e" and "HDRi.merge.wb_f" (the darkest
// raw frame's as-shot white; 0 and 0 on the bitmap path).
//
// The log gets "vov::hdri::HDRi_merge align" (or "no_align"), one line
// "  <file>" per file, and at the end "vov::hdri::HDRi_merge done, type raw"
// (or "bitmap") with the result. Every failure after the raw path's loading,
// and every failure of the bitmap path, reaches the caller unchanged; so
// do cancellation, a file that made the raw decoder crash and a camera raw
// file when the raw decoder cannot run (a raw decoder that cannot run is no
// error of a JPEG or TIFF file, which the bitmap path merges). An empty
// list is the raw path's _brxerror_logic
// "Assertion '0 < m_sources.size()'".

#include <list>
#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/task_controller.h"

namespace vov::hdri {

image::_generic_image* HDRi_merge(const std::list<std::wstring>& files, _task_controller& ctl,
                                  bool align);
// The same without progress or cancellation.
image::_generic_image* HDRi_merge(const std::list<std::wstring>& files, bool align);

}  // namespace vov::hdri
