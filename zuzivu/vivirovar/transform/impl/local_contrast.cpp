#include "vivirovar/transform/impl/local_contrast.h"

#include "vivirovar/transform/impl/full_log.h"
#include "vivirovar/transform/impl/local_average.h"
#include "zuzivu/threads.h"

namespace vov::transformation {

namespace {

using plane = image::_raster_channel<float>;

// The tone step: on the full-log scale, y = la + gamma (lb - la).
void local_contrast_internals(image::_internal_image& image, _task_controller& controller,
                              const plane& average, float gamma,
                              const plane* mask) {
    const _full_log scale(image.get_B0());
    const int w = image.get_width();
    plane& b = image.channelb();
    threads::parallel_for_rows(controller, image.get_height(), [&](int y) {
        float* row = b.row_begin(y);
        const float* avg = average.row_begin(y);
        const float* m = mask ? mask->row_begin(y) : nullptr;
        for (int x = 0; x < w; ++x) {
            if (m && !(m[x] > 0.f)) continue;
            const float lb = _full_log::to(row[x]), la = _full_log::to(avg[x]);
            const float out = scale.from(la + gamma * (lb - la));
            row[x] = m ? m[x] * out + (1.f - m[x]) * row[x] : out;
        }
    });
}

void local_contrast(image::_internal_image& image, _task_controller& controller,
                    const _average_choice& choice, float gamma, const plane* mask) {
    const plane average = [&] {
        _task_controller_scaled stage(controller, 0.f, 0.95f);
        return local_average(image.channelb(), stage, choice, mask);
    }();
    _task_controller_scaled stage(controller, 0.95f, 1.f);
    local_contrast_internals(image, stage, average, gamma, mask);
}

}  // namespace

void local_contrast_implementation(image::_internal_image& image, _task_controller& controller,
                                   float radius, float gamma, float /*threshold: no effect*/,
                                   const plane* mask) {
    local_contrast(image, controller, {_average_choice::gauss, radius}, gamma, mask);
}

void local_contrast2_implementation(image::_internal_image& image, _task_controller& controller,
                                    float radius, float gamma, float /*threshold*/,
                                    const plane* mask, float sigma) {
    local_contrast(image, controller, {_average_choice::advanced, radius, sigma}, gamma, mask);
}

void local_contrast3_implementation(image::_internal_image& image, _task_controller& controller,
                                    float radius, float gamma, float /*threshold*/,
                                    float maskthreshold, float gridradius, const plane* mask,
                                    float sigma) {
    local_contrast(image, controller,
                   {_average_choice::fast_advanced, radius, sigma, maskthreshold, gridradius},
                   gamma, mask);
}

}  // namespace vov::transformation
