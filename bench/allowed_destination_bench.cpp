// The colour-tuning dialog's allowed-destination picture: a 401 x 401
// picture of a colour pair's allowed region with its display rendering
// (what the dialog rebuilds on every source change), on one, two, four and
// all threads, with each of its two stages alone, beside lcms2 turning the
// same number of pixels from float Lab into 8-bit sRGB (TYPE_Lab_FLT ->
// TYPE_RGB_8, rows split over the pool like ours). After the runs the ratio
// of each pair (ours / lcms2) is printed.

#include <benchmark/benchmark.h>

#include "../tests/support/debian_profiles.h"
#include "ratio_reporter.h"
#include "thread_limit.h"
#include <lcms2.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QString>

#include "core/display/bitmap_image_rgb32.h"
#include "core/display/display_profile_provider.h"
#include "core/facade/doraravovoz.h"
#include "core/display/image_converter.h"
#include "helpers/image/ccol.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"

namespace {

constexpr int kSide = 401;
constexpr std::int64_t kPixels = std::int64_t(kSide) * kSide;
// The reference brightness of the dialogs' pictures.
constexpr float kB0 = 0.25494695f;

const std::string kSrgbProfile = vov_test::debian_profile("colord/sRGB.icc");

class BenchDisplayProfile : public _display_profile_provider {
public:
    QString display_profile_path() const override { return QString::fromStdString(kSrgbProfile); }
};

// Three pairs, as the dialog holds at most; the picture of the middle one.
vov::ccol::_c colour_pairs() {
    vov::ccol::_c set;
    set.add_source(vov::ccol::_c::_ch(0.5f, 0.3f));
    set.add_source(vov::ccol::_c::_ch(0.6f, 2.4f));
    set.add_source(vov::ccol::_c::_ch(0.4f, 4.4f));
    return set;
}

void AllowedDestinationPicture(benchmark::State& state) {
    _image_converter* converter = _doraravovoz::instance()->getImageConverter();
    const vov::ccol::_c set = colour_pairs();
    const auto pool = vov_bench::thread_limit(state);
    for (auto _ : state) {
        vov::image::_internal_image* internal = nullptr;
        std::unique_ptr<_bitmap_image_rgb32> shown(
            converter->create_allowed_destination_image(set, 1, &internal, kB0, kSide));
        std::unique_ptr<vov::image::_internal_image> owned(internal);
        benchmark::DoNotOptimize(shown->rgba());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The internal picture alone, without its display rendering.
void AllowedDestinationInternal(benchmark::State& state) {
    const vov::ccol::_c set = colour_pairs();
    const auto pool = vov_bench::thread_limit(state);
    for (auto _ : state) {
        std::unique_ptr<vov::image::_internal_image> picture(
            set.create_allowed_destination_image(1, kSide, kB0));
        benchmark::DoNotOptimize(picture->channelb().data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The display rendering alone, of a finished picture: with the picture
// alone above, the two stages that the first benchmark runs in one pass.
void AllowedDestinationRendering(benchmark::State& state) {
    _image_converter* converter = _doraravovoz::instance()->getImageConverter();
    const vov::ccol::_c set = colour_pairs();
    const std::unique_ptr<vov::image::_internal_image> picture(
        set.create_allowed_destination_image(1, kSide, kB0));
    const auto pool = vov_bench::thread_limit(state);
    for (auto _ : state) {
        std::unique_ptr<_bitmap_image_rgb32> shown(_bitmap_image_rgb32::create(
            new vov::image::_bitmap_image_meta(kSide, kSide,
                                               converter->getConverter().get_to().clone()),
            _bitmap_image_rgb32::COLOR_BGR));
        converter->getConverter().convert_from_internal(*picture, *shown,
                                                        vov::g_task_controller_dummy);
        benchmark::DoNotOptimize(shown->rgba());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// lcms2: as many float Lab pixels (a sweep over the a-b plane) into 8-bit sRGB.
void LcmsLabFloatToSrgb8(benchmark::State& state) {
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM to_rgb = cmsCreateTransform(lab, TYPE_Lab_FLT, srgb, TYPE_RGB_8,
                                              INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    std::vector<float> in(std::size_t(kPixels) * 3);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            float* p = in.data() + (std::size_t(y) * kSide + x) * 3;
            p[0] = 60.f;
            p[1] = (x - kSide / 2) * 0.6f;
            p[2] = (kSide / 2 - y) * 0.6f;
        }
    std::vector<unsigned char> out(std::size_t(kPixels) * 3);
    const auto pool = vov_bench::thread_limit(state);
    for (auto _ : state) {
        tbb::parallel_for(tbb::blocked_range<int>(0, kSide, 1), [&](const tbb::blocked_range<int>& r) {
            for (int y = r.begin(); y != r.end(); ++y)
                cmsDoTransform(to_rgb, in.data() + std::size_t(y) * kSide * 3,
                               out.data() + std::size_t(y) * kSide * 3, kSide);
        });
        benchmark::DoNotOptimize(out.data());
    }
    cmsDeleteTransform(to_rgb);
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// Threads: 1, 2, 4, or 0 for all the pool has; the steps between show how
// the time falls with the thread count, ours beside lcms2's.
void thread_steps(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(AllowedDestinationPicture)->Apply(thread_steps);
BENCHMARK(AllowedDestinationInternal)->Apply(thread_steps);
BENCHMARK(AllowedDestinationRendering)->Apply(thread_steps);
BENCHMARK(LcmsLabFloatToSrgb8)->Apply(thread_steps);

}  // namespace

int main(int argc, char** argv) {
    // Settings of their own, so that a profile chosen in the editor stays out.
    QCoreApplication::setOrganizationName("ZUZ benchmarks");
    QCoreApplication app(argc, argv);
    const BenchDisplayProfile display;
    _display_profile_provider::install(&display);

    vov_bench::RatioReporter reporter({{"AllowedDestinationPicture", "LcmsLabFloatToSrgb8"}}, "lcms2");
    const int status = vov_bench::run_with_ratios(argc, argv, reporter);
    _doraravovoz::release();
    _display_profile_provider::install(nullptr);
    return status;
}
