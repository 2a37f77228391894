/*
 * Tone-maps plane b in a fixed order: a global contrast gamma chosen from the brightest value, an
 * exposure shift that puts the brightest pixel at Bmax, two local contrast passes and a chroma
 * gain of 1.1. The three public entry points differ only in the averaging filter of the local
 * contrast passes, which local_contrast_step dispatches on. _stages splits the progress among the
 * four reporting steps, while the exposure shift reports to the dummy controller.
 */
#include <cmath>

#include "vivirovar/transform/impl/chroma-hue.h"
#include "vivirovar/transform/impl/contrast.h"
#include "vivirovar/transform/impl/local_contrast.h"
#include "vivirovar/transform/impl/plane_statistics.h"
#include "vivirovar/transform/impl/wand.h"

namespace vov::transformation {

namespace {

// Selects which local contrast implementation local_contrast_step calls.
enum class _detail { gauss, advanced, fast_advanced };

// Progress of the four steps with progress: contrast, the two local
// contrasts, chroma (the brightness step reports nothing).
struct _stages {
    // Each field is the end of that step's progress range; the next step starts there, and chroma
    // runs from second to 1.
    float contrast, first, second;
};
// Gaussian filter: each of the four steps gets a quarter of the progress.
constexpr _stages kGaussStages{0.25f, 0.5f, 0.75f};
// Advanced filters: contrast gets 0.1, the local contrasts 0.5 and 0.2, and chroma the last 0.2.
constexpr _stages kAdvancedStages{0.1f, 0.6f, 0.8f};

// Sigma of the advanced local averages of the contrast family.
constexpr float kSigma = 3.f;

// All three branches pass the same zero value and no mask; maskthreshold and gridradius reach only
// the fast advanced filter.
void local_contrast_step(image::_internal_image& image, _task_controller& ctl, _detail detail,
                         float radius, float gamma, float maskthreshold, float gridradius) {
    switch (detail) {
        case _detail::gauss:
            local_contrast_implementation(image, ctl, radius, gamma, 0.f, nullptr);
            break;
        case _detail::advanced:
            local_contrast2_implementation(image, ctl, radius, gamma, 0.f, nullptr, kSigma);
            break;
        case _detail::fast_advanced:
            local_contrast3_implementation(image, ctl, radius, gamma, 0.f, maskthreshold,
                                           gridradius, nullptr, kSigma);
            break;
    }
}

// The zero defaults matter only for fast_advanced, since only that branch of local_contrast_step
// reads them.
void wand_contrast(image::_internal_image& image, _task_controller& controller, float contrast,
                   float Bmax, _detail detail, float maskthreshold = 0.f,
                   float gridradius = 0.f) {
    const int w = image.get_width(), h = image.get_height();
    if (w <= 0 || h <= 0) return;
    const _stages& at = detail == _detail::gauss ? kGaussStages : kAdvancedStages;

    // The gamma comes from plane b before any change. Example: max 3 and contrast 1000 give (ln
    // 62.5 - 1) / 2 ≈ 1.568.
    const float g = wand_contrast_gamma(plane_max(image.channelb()), contrast);
    {
        _task_controller_scaled stage(controller, 0.f, at.contrast);
        contrast_impl(image, stage, g, 0.4f, nullptr);
    }
    // The gamma of the wide local contrast pass follows the global gamma. Example: g = 1.568 gives
    // 0.638 + 0.25 ≈ 0.888.
    const float lg = 1.f / g + 0.25f;

    // The brightest pixel, on the logarithmic part of plane b, to Bmax.
    const float m2 = plane_max(image.channelb());
    const float B0 = image.get_B0();
    // B0 * exp(m2 - 1) is the brightness of the new maximum on the log part; the EV is log2 of
    // Bmax over it. Example: if that brightness is Bmax / 2, EV is +1.
    const float EV = std::log(Bmax / (B0 * std::exp(m2 - 1.f))) / std::log(2.f);
    brightness_implementation(image, g_task_controller_dummy, EV, nullptr);

    // The wide pass uses the radius from the image's size, not a fixed one; the second pass uses
    // 0.4.
    const float r = wand_radius(w, h);
    {
        _task_controller_scaled stage(controller, at.contrast, at.first);
        local_contrast_step(image, stage, detail, r, lg, maskthreshold, gridradius);
    }
    {
        _task_controller_scaled stage(controller, at.first, at.second);
        local_contrast_step(image, stage, detail, 0.4f, 2.f, maskthreshold, gridradius);
    }
    _task_controller_scaled stage(controller, at.second, 1.f);
    chroma_implementation(image, stage, 1.1f, nullptr);
}

}  // namespace

float wand_contrast_gamma(float m, float contrast) {
    // This avoids dividing by a near-zero or negative m - 1 when plane b never gets meaningfully
    // above 1.
    if (m - 1.f <= 0.001f) return 1.f;
    return (std::log(0.0625f * contrast) - 1.f) / (m - 1.f);
}

float wand_radius(int width, int height) {
    // Example: 1000 x 3000 gives 10 and is raised to 20; 6000 x 8000 gives 60; a shorter side of
    // 15000 gives 150 and is cut to 100.
    const float r = 0.01f * float(width < height ? width : height);
    if (r <= 20.f) return 20.f;
    if (r > 100.f) return 100.f;
    return r;
}

void wand_contrast_implementation(image::_internal_image& image, _task_controller& controller,
                                  float contrast, float Bmax) {
    wand_contrast(image, controller, contrast, Bmax, _detail::gauss);
}

void wand_contrast2_implementation(image::_internal_image& image, _task_controller& controller,
                                   float contrast, float Bmax) {
    wand_contrast(image, controller, contrast, Bmax, _detail::advanced);
}

void wand_contrast3_implementation(image::_internal_image& image, _task_controller& controller,
                                   float contrast, float Bmax, float maskthreshold,
                                   float gridradius) {
    wand_contrast(image, controller, contrast, Bmax, _detail::fast_advanced, maskthreshold,
                  gridradius);
}

}  // namespace vov::transformation
