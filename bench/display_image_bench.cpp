// Pixels per second of the editor's display rendering: a 24-megapixel
// internal image (6000 x 4000) rendered into the 8-bit display image through
// the display converter, for an sRGB and an AdobeRGB (1998) monitor profile,
// on one thread and on all threads, beside lcms2 turning the same pixels,
// as float XYZ, into 8-bit RGB of the same profile (TYPE_XYZ_FLT ->
// TYPE_RGB_8, rows split over the pool like ours). After the runs the ratio
// of each pair (ours / lcms2) is printed.

#include <benchmark/benchmark.h>

#include "../tests/support/debian_profiles.h"
#include "picture_size.h"
#include "ratio_reporter.h"
#include "thread_limit.h"
#include "synthetic_photo.h"
#include <lcms2.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QString>

#include "core/display/bitmap_image_rgb32.h"
#include "core/display/display_profile_provider.h"
#include "core/facade/doraravovoz.h"
#include "core/display/image_converter.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"

namespace {

using vov_bench::kHeight;
using vov_bench::kPixels;
using vov_bench::kWidth;

const std::string kSrgbProfile = vov_test::debian_profile("colord/sRGB.icc");
// icc-profiles-free's AdobeRGB-compatible profile.
const std::string kAdobeProfile = vov_test::debian_profile("compatibleWithAdobeRGB1998.icc");

std::string file_bytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The monitor profile the display converter starts with.
class BenchDisplayProfile : public _display_profile_provider {
public:
    QString display_profile_path() const override { return QString::fromStdString(kSrgbProfile); }
};

// A photograph-like 8-bit sRGB raster.
const std::vector<unsigned char>& srgb8_pixels() {
    static const std::vector<unsigned char> px = vov_bench::synthetic_photo_srgb8(kWidth, kHeight);
    return px;
}

// The raster as the editor's internal image.
const vov::image::_internal_image& internal_image() {
    static const std::unique_ptr<vov::image::_internal_image> image = [] {
        auto* bitmap = new vov::image::_bitmap_image_uint8(new vov::image::_bitmap_image_meta(
            kWidth, kHeight, vov::color::_colorspace_sRGB::create(true)));
        std::copy(srgb8_pixels().begin(), srgb8_pixels().end(), bitmap->get_raster().data());
        return std::unique_ptr<vov::image::_internal_image>(
            vov::cmss::_cmss(true).convert_to_internal(bitmap, vov::cmss::RI_PERCEPTUAL));
    }();
    return *image;
}

// The editor's path: a new display image of the internal image through the
// facade's display converter, showing with `profile`.
void Display(benchmark::State& state, const char* profile) {
    _image_converter* converter = _doraravovoz::instance()->getImageConverter();
    if (!converter->setCmsProfile(profile)) {
        state.SkipWithError("the profile is missing: install colord-data and icc-profiles-free");
        return;
    }
    const auto& image = internal_image();
    const auto pool = vov_bench::thread_limit(state);
    for (auto _ : state) {
        std::unique_ptr<_bitmap_image_rgb32> shown(_bitmap_image_rgb32::create(
            image, _bitmap_image_rgb32::COLOR_RGB, vov::g_task_controller_dummy));
        benchmark::DoNotOptimize(shown->rgba());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// lcms2: the same pixels as float XYZ into 8-bit RGB of the profile.
void LcmsXyzFloatToRgb8(benchmark::State& state, const char* profile) {
    const std::string bytes = file_bytes(profile);
    if (bytes.empty()) {
        state.SkipWithError("the profile is missing: install colord-data and icc-profiles-free");
        return;
    }
    cmsHPROFILE rgb = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHTRANSFORM to_xyz = cmsCreateTransform(srgb, TYPE_RGB_8, xyz, TYPE_XYZ_FLT,
                                              INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    cmsHTRANSFORM to_rgb = cmsCreateTransform(xyz, TYPE_XYZ_FLT, rgb, TYPE_RGB_8,
                                              INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    cmsCloseProfile(rgb);
    cmsCloseProfile(srgb);
    cmsCloseProfile(xyz);
    std::vector<float> light(std::size_t(kPixels) * 3);
    cmsDoTransform(to_xyz, srgb8_pixels().data(), light.data(), cmsUInt32Number(kPixels));
    std::vector<unsigned char> out(std::size_t(kPixels) * 3);
    const auto pool = vov_bench::thread_limit(state);
    for (auto _ : state) {
        tbb::parallel_for(tbb::blocked_range<int>(0, kHeight, 1),
                          [&](const tbb::blocked_range<int>& r) {
                              for (int y = r.begin(); y != r.end(); ++y)
                                  cmsDoTransform(to_rgb, light.data() + std::size_t(y) * kWidth * 3,
                                                 out.data() + std::size_t(y) * kWidth * 3, kWidth);
                          });
        benchmark::DoNotOptimize(out.data());
    }
    cmsDeleteTransform(to_xyz);
    cmsDeleteTransform(to_rgb);
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// Threads: 1, or 0 for all the pool has.
void register_benchmarks() {
    const auto add = [](const char* name, auto fn, const char* profile) {
        benchmark::RegisterBenchmark(name, fn, profile)
            ->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("DisplaySrgb", Display, kSrgbProfile.c_str());
    add("LcmsXyzFloatToSrgb8", LcmsXyzFloatToRgb8, kSrgbProfile.c_str());
    add("DisplayAdobe", Display, kAdobeProfile.c_str());
    add("LcmsXyzFloatToAdobe8", LcmsXyzFloatToRgb8, kAdobeProfile.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Settings of their own, so that a profile chosen in the editor stays out.
    QCoreApplication::setOrganizationName("ZUZ benchmarks");
    QCoreApplication app(argc, argv);
    const BenchDisplayProfile display;
    _display_profile_provider::install(&display);

    vov_bench::RatioReporter reporter({{"DisplaySrgb", "LcmsXyzFloatToSrgb8"},
                                       {"DisplayAdobe", "LcmsXyzFloatToAdobe8"}},
                                      "lcms2");
    register_benchmarks();
    const int status = vov_bench::run_with_ratios(argc, argv, reporter);
    _doraravovoz::release();
    _display_profile_provider::install(nullptr);
    return status;
}
