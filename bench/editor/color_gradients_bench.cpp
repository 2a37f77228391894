// The colour dialogs' slider strips: the Saturation dialog's six chroma
// gradients and the Tint dialog's hue gradient rebuilt at their sliders'
// sizes on the GUI thread (what a display change or a resize costs), on one
// thread of the library's pool and on all, beside lcms2 turning as many
// pixels from float Lab into 8-bit sRGB (TYPE_Lab_FLT -> TYPE_RGB_8) in the
// same program. After the runs the ratio of each pair (ours / lcms2) is
// printed; the goal is under 10 ms per rebuild.

#include <benchmark/benchmark.h>

#include "../tests/support/debian_profiles.h"
#include "ratio_reporter.h"
#include "thread_limit.h"
#include <lcms2.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "core/display/display_profile_provider.h"
#include "core/facade/doraravovoz.h"
#include "ui/operations/color/saturation_dlg.h"
#include "ui/widgets/slider_color.h"
#include "ui/widgets/slider_gradient.h"
#include "ui/operations/color/tint_dlg.h"

namespace {

const std::string kSrgbProfile = vov_test::debian_profile("colord/sRGB.icc");

class BenchDisplayProfile : public _display_profile_provider {
public:
    QString display_profile_path() const override { return QString::fromStdString(kSrgbProfile); }
};

// The two dialogs laid out as the user sees them.
struct shownDialogs {
    shownDialogs() : saturation(nullptr), tint(nullptr) {
        saturation.show();
        tint.show();
        QApplication::processEvents();
        for (int i = 0; i < saturationOperation::COLOR_COUNT; ++i)
            pixels += std::int64_t(saturation.equalizerSlider(saturationOperation::enumColorEQ(i))->width()) *
                      saturation.equalizerSlider(saturationOperation::enumColorEQ(i))->height();
        pixels += std::int64_t(tint.hueSlider()->width()) * tint.hueSlider()->height();
    }
    saturationDlg saturation;
    tintDlg tint;
    std::int64_t pixels = 0;
};

// Made by main, after the application and before the runs.
shownDialogs* g_dialogs = nullptr;

shownDialogs& dialogs() { return *g_dialogs; }

void SliderGradients(benchmark::State& state) {
    shownDialogs& d = dialogs();
    const auto pool = vov_bench::thread_limit(state);
    for (auto _ : state) {
        d.saturation.updateImages();
        setSliderGradient(*d.tint.hueSlider(), sliderGradient::Hue, 0.12f, false);
    }
    state.SetItemsProcessed(state.iterations() * d.pixels);
    state.counters["pixels_per_rebuild"] = static_cast<double>(d.pixels);
}

// lcms2 on the GUI thread: as many float Lab pixels (a sweep of chroma and
// hue) into 8-bit sRGB.
void LcmsLabFloatToSrgb8(benchmark::State& state) {
    const std::int64_t pixels = dialogs().pixels;
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM to_rgb =
        cmsCreateTransform(lab, TYPE_Lab_FLT, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    std::vector<float> in(std::size_t(pixels) * 3);
    for (std::int64_t i = 0; i < pixels; ++i) {
        in[std::size_t(i) * 3] = 60.f;
        in[std::size_t(i) * 3 + 1] = float(i % 200) - 100.f;
        in[std::size_t(i) * 3 + 2] = float((i / 200) % 200) - 100.f;
    }
    std::vector<unsigned char> out(std::size_t(pixels) * 3);
    const auto pool = vov_bench::thread_limit(state);
    for (auto _ : state) {
        cmsDoTransform(to_rgb, in.data(), out.data(), static_cast<cmsUInt32Number>(pixels));
        benchmark::DoNotOptimize(out.data());
    }
    cmsDeleteTransform(to_rgb);
    state.SetItemsProcessed(state.iterations() * pixels);
}

// Threads: 1, or 0 for all the pool has (lcms2 runs on the calling thread).
BENCHMARK(SliderGradients)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LcmsLabFloatToSrgb8)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings of their own, so that a profile chosen in the editor stays out.
    QCoreApplication::setOrganizationName("ZUZ benchmarks");
    QApplication app(argc, argv);
    const BenchDisplayProfile display;
    _display_profile_provider::install(&display);

    int status = 0;
    {
        const auto shown = std::make_unique<shownDialogs>();
        g_dialogs = shown.get();
        vov_bench::RatioReporter reporter({{"SliderGradients", "LcmsLabFloatToSrgb8"}}, "lcms2");
        status = vov_bench::run_with_ratios(argc, argv, reporter);
        g_dialogs = nullptr;
    }
    _doraravovoz::release();
    _display_profile_provider::install(nullptr);
    return status;
}
