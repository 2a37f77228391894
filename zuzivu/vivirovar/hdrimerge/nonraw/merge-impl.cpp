#include "vivirovar/hdrimerge/nonraw/merge-impl.h"

#include "zuzivu/throwif.h"

namespace vov::hdri {

namespace {

constexpr const char* kSource = "hdrimerge/nonraw/merge-impl";

int checked_scale(int scale) {
    VOV_ASSERT(scale > 1);
    return scale;
}

}  // namespace

_packed_channel::_packed_channel(const image::_raster_channel<float>& src, int scale)
    : image::_raster_channel<float>(src.width() / checked_scale(scale), src.height() / scale) {
    const float norm = 1.f / float(scale * scale);
    for (int j = 0; j < height(); ++j) {
        float* out = row_begin(j);
        for (int i = 0; i < width(); ++i) {
            float sum = 0.f;
            for (int r = 0; r < scale; ++r) {
                const float* in = src.row_begin(j * scale + r) + std::ptrdiff_t(i) * scale;
                float row_sum = 0.f;
                for (int k = 0; k < scale; ++k) row_sum += in[k];
                sum += row_sum;
            }
            out[i] = sum * norm;
        }
    }
}

}  // namespace vov::hdri
