#pragma once
// One frame of a bitmap merge series: a linear float bitmap with the
// histogram of its samples as loaded and its camera exposure, when known.
//
//   std::vector<_merge_raster> series;
//   series.emplace_back(_merge_raster::load_raster(L"/photos/a.jpg", ctl));
//   std::sort(series.begin(), series.end());   // darkest first
//
// A frame is "raw" when its "LibRaw" block holds a positive ISO speed,
// shutter time and aperture; its EV is then log2(N^2 S / (100 t)) with the
// shutter time and f-number snapped to exact stop fractions. Other frames
// are compared by their histograms. A _merge_raster owns its bitmap and
// moves (it does not copy); the histogram stays with the frame when the
// pixels are paged out or change.

#include <memory>
#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/hdrimerge/raster-distribution.h"
#include "vivirovar/task_controller.h"

namespace vov::hdri {

// Whether the frame carries camera exposure data: the float tags "ISO
// Speed", "Shutter" and "Aperture" of its "LibRaw" block, all readable and
// positive.
bool _is_RAW(const image::_bitmap_image_common<float>& frame);
// The frame's exposure value (printed to standard output); 0 for a frame
// that is not raw.
float _get_EV(const image::_bitmap_image_common<float>& frame);

class _merge_raster {
public:
    // Takes ownership of frame (a three-channel bitmap in memory), builds
    // its histogram and reads its exposure.
    explicit _merge_raster(image::_bitmap_image_common<float>* frame);
    _merge_raster(_merge_raster&& other) noexcept = default;
    _merge_raster& operator=(_merge_raster&& other) noexcept = default;
    ~_merge_raster();

    // Loads a file (format detected from its content) as a linear float
    // bitmap owned by the caller. Errors: "Can't open file <name>", the
    // input driver's "Input file is of unknown format", "Can't read raster
    // from file <name>" when the decoder gives nothing, and "Can't merge
    // <name>: the image has <n> channels, 3 are needed".
    static image::_bitmap_image_common<float>* load_raster(const std::wstring& file,
                                                           _task_controller& ctl);
    // The decoded image as a linear float bitmap in its own colour space
    // (tone curves undone), owned by the caller; file names it in errors.
    static image::_bitmap_image_common<float>* linear_raster(const image::_generic_image& decoded,
                                                             const std::wstring& file,
                                                             _task_controller& ctl);

    // The frame; _brxerror_logic "Assertion '0 != m_pimage'" once released.
    image::_bitmap_image_common<float>* image();
    // Hands the frame over to the caller.
    image::_bitmap_image_common<float>* release_image();
    const _raster_distribution* distribution() const { return m_distribution.get(); }
    bool is_RAW() const { return m_raw; }
    // _brxerror_logic "Assertion 'this->is_RAW()'" for a frame that is not raw.
    float get_EV() const;
    // Neither almost all black (99.5 % of the samples below 0.01) nor almost
    // all clipped (fewer than 10.000002 % below 0.9).
    bool is_good() const;
    // Darker first: the larger EV when both are raw, else the lower level
    // at 85 % of the histogram.
    bool operator<(const _merge_raster& other) const;

private:
    std::unique_ptr<image::_bitmap_image_common<float>> m_pimage;
    std::unique_ptr<_raster_distribution> m_distribution;
    bool m_raw = false;
    float m_EV = 0.f;
};

}  // namespace vov::hdri
