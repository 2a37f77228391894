// Pixels per second of the image colour conversion over a 24-megapixel
// photograph (6000 x 4000), on one thread and on all threads, beside lcms2's
// cmsDoTransform on the same pixels:
//   8-bit sRGB -> internal image        vs  lcms2 TYPE_RGB_8 -> TYPE_XYZ_FLT
//   internal image -> 8-bit sRGB        vs  lcms2 TYPE_XYZ_FLT -> TYPE_RGB_8
//   float linear sRGB -> internal image
//   8-bit through AdobeRGB1998.icc -> internal image and back, vs lcms2 with
//   the same profile (TYPE_RGB_8 <-> TYPE_XYZ_FLT)
// Before the runs, the first conversion each way in the process is timed on
// its own on one thread (cold: fresh memory, first use of every table); the
// runs that follow are warm. After the runs the ratio of each pair
// (ours / lcms2) is printed, and each cold figure beside its warm one.

#include <benchmark/benchmark.h>

#include "../tests/support/debian_profiles.h"
#include "picture_size.h"
#include "ratio_reporter.h"
#include "thread_limit.h"
#include "synthetic_photo.h"
#include <lcms2.h>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"

namespace {

using namespace vov;
using namespace vov::cmss;

using vov_bench::kHeight;
using vov_bench::kPixels;
using vov_bench::kWidth;

void init_library() {
    static const bool done = [] {
        color::color_init();
        return true;
    }();
    (void)done;
}

// A photograph-like 8-bit sRGB raster.
const std::vector<unsigned char>& srgb8_pixels() {
    static const std::vector<unsigned char> px = vov_bench::synthetic_photo_srgb8(kWidth, kHeight);
    return px;
}

std::unique_ptr<image::_bitmap_image_uint8> make_srgb8() {
    auto* meta =
        new image::_bitmap_image_meta(kWidth, kHeight, color::_colorspace_sRGB::create(true));
    auto img = std::make_unique<image::_bitmap_image_uint8>(meta);
    std::memcpy(img->get_raster().data(), srgb8_pixels().data(), srgb8_pixels().size());
    return img;
}

std::unique_ptr<image::_bitmap_image_common<float>> make_linear_float() {
    auto* meta =
        new image::_bitmap_image_meta(kWidth, kHeight, color::_colorspace_sRGB::create(false));
    auto img = std::make_unique<image::_bitmap_image_common<float>>(meta);
    const auto& src = srgb8_pixels();
    float* dst = img->get_raster().data();
    for (std::size_t i = 0; i < src.size(); ++i)
        dst[i] = 4.0f * float(src[i]) * float(src[i]) / 65025.0f;
    return img;
}

// Source factories for the benchmarks below.
using Bitmap = std::unique_ptr<image::_generic_image>;
using MakeBitmap = Bitmap (*)();

// ---- an ICC space: AdobeRGB1998.icc (colord-data) ----

const std::string kAdobeProfile = vov_test::debian_profile("colord/AdobeRGB1998.icc");

const std::string& adobe_profile() {
    static const std::string bytes = [] {
        std::ifstream in(kAdobeProfile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

std::unique_ptr<image::_bitmap_image_uint8> make_adobe8() {
    color::_colorspace_ICC* space = color::_colorspace_ICC::create(adobe_profile());
    space->set_state(color::_colorspace::_state(0));
    auto* meta = new image::_bitmap_image_meta(kWidth, kHeight, space);
    auto img = std::make_unique<image::_bitmap_image_uint8>(meta);
    std::memcpy(img->get_raster().data(), srgb8_pixels().data(), srgb8_pixels().size());
    return img;
}

// Skips the run when the benchmark needs the Adobe profile and it is missing.
bool missing_profile(benchmark::State& state, bool needs_adobe) {
    if (!needs_adobe || !adobe_profile().empty()) return false;
    state.SkipWithError("install colord-data");
    return true;
}

// A fresh source image from `make` converted into the internal image; making
// and freeing the images is not timed.
void ToInternal(benchmark::State& state, MakeBitmap make, bool needs_adobe) {
    init_library();
    if (missing_profile(state, needs_adobe)) return;
    const auto pool = vov_bench::thread_limit(state);
    const _cmss cms(true);
    for (auto _ : state) {
        state.PauseTiming();
        Bitmap src = make();
        state.ResumeTiming();
        std::unique_ptr<image::_internal_image> img(
            cms.convert_to_internal(src.release(), RI_PERCEPTUAL));
        benchmark::DoNotOptimize(img.get());
        state.PauseTiming();
        img.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// An internal image converted into an 8-bit image from `make`.
void FromInternal(benchmark::State& state, MakeBitmap make, bool needs_adobe) {
    init_library();
    if (missing_profile(state, needs_adobe)) return;
    const _cmss cms(true);
    std::unique_ptr<image::_internal_image> img(cms.convert_to_internal(make().release(), RI_PERCEPTUAL));
    Bitmap dest = make();
    const auto pool = vov_bench::thread_limit(state);
    for (auto _ : state) {
        cms.convert_from_internal(*img, *dest, RI_PERCEPTUAL);
        benchmark::DoNotOptimize(dest.get());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// lcms2 on the same pixels, rows split over the pool like ours: 8-bit RGB in
// sRGB, or in the Adobe profile, to float XYZ or back.
struct LcmsTransform {
    cmsHTRANSFORM t;
    LcmsTransform(bool adobe, bool to_xyz) {
        const std::string& bytes = adobe_profile();
        cmsHPROFILE rgb = adobe ? cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()))
                                : cmsCreate_sRGBProfile();
        cmsHPROFILE xyz = cmsCreateXYZProfile();
        t = to_xyz ? cmsCreateTransform(rgb, TYPE_RGB_8, xyz, TYPE_XYZ_FLT, INTENT_PERCEPTUAL,
                                        cmsFLAGS_NOCACHE)
                   : cmsCreateTransform(xyz, TYPE_XYZ_FLT, rgb, TYPE_RGB_8, INTENT_PERCEPTUAL,
                                        cmsFLAGS_NOCACHE);
        cmsCloseProfile(rgb);
        cmsCloseProfile(xyz);
    }
    ~LcmsTransform() { cmsDeleteTransform(t); }
};

template <class In, class Out>
void lcms_rows(cmsHTRANSFORM t, const In* in, Out* out) {
    tbb::parallel_for(tbb::blocked_range<int>(0, kHeight, 1),
                      [&](const tbb::blocked_range<int>& r) {
                          for (int y = r.begin(); y != r.end(); ++y)
                              cmsDoTransform(t, in + std::size_t(y) * kWidth * 3,
                                             out + std::size_t(y) * kWidth * 3, kWidth);
                      });
}

void LcmsRgb8ToXyzFloat(benchmark::State& state, bool adobe) {
    if (missing_profile(state, adobe)) return;
    const LcmsTransform lt(adobe, true);
    std::vector<float> out(std::size_t(kPixels) * 3);
    const auto pool = vov_bench::thread_limit(state);
    for (auto _ : state) {
        lcms_rows(lt.t, srgb8_pixels().data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void LcmsXyzFloatToRgb8(benchmark::State& state, bool adobe) {
    if (missing_profile(state, adobe)) return;
    const LcmsTransform forward(adobe, true);
    const LcmsTransform lt(adobe, false);
    std::vector<float> xyz(std::size_t(kPixels) * 3);
    lcms_rows(forward.t, srgb8_pixels().data(), xyz.data());
    std::vector<unsigned char> out(std::size_t(kPixels) * 3);
    const auto pool = vov_bench::thread_limit(state);
    for (auto _ : state) {
        lcms_rows(lt.t, xyz.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

Bitmap srgb8() { return make_srgb8(); }
Bitmap linear_float() { return make_linear_float(); }
Bitmap adobe8() { return make_adobe8(); }

// Registers every run under the names the ratio report pairs up.
// Threads: 1, or 0 for all the pool has.
void register_benchmarks() {
    const auto add = [](const char* name, auto fn, auto... args) {
        benchmark::RegisterBenchmark(name, fn, args...)
            ->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("Srgb8ToInternal", ToInternal, &srgb8, false);
    add("LcmsRgb8ToXyzFloat", LcmsRgb8ToXyzFloat, false);
    add("InternalToSrgb8", FromInternal, &srgb8, false);
    add("LcmsXyzFloatToRgb8", LcmsXyzFloatToRgb8, false);
    add("LinearFloatToInternal", ToInternal, &linear_float, false);
    add("Adobe8ToInternal", ToInternal, &adobe8, true);
    add("LcmsAdobe8ToXyzFloat", LcmsRgb8ToXyzFloat, true);
    add("InternalToAdobe8", FromInternal, &adobe8, true);
    add("LcmsXyzFloatToAdobe8", LcmsXyzFloatToRgb8, true);
}

// The first conversion each way in the process, on one thread, in Mpix/s
// under the name of the warm run it compares with.
std::map<std::string, double> cold_rates() {
    init_library();
    std::map<std::string, double> rates;
    const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    const _cmss cms(true);
    const auto seconds_since = [](std::chrono::steady_clock::time_point t0) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    Bitmap src = make_srgb8();
    auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<image::_internal_image> img(cms.convert_to_internal(src.release(), RI_PERCEPTUAL));
    rates["Srgb8ToInternal/1"] = double(kPixels) * 1e-6 / seconds_since(t0);
    Bitmap dest = make_srgb8();
    t0 = std::chrono::steady_clock::now();
    cms.convert_from_internal(*img, *dest, RI_PERCEPTUAL);
    rates["InternalToSrgb8/1"] = double(kPixels) * 1e-6 / seconds_since(t0);
    return rates;
}

}  // namespace

int main(int argc, char** argv) {
    vov_bench::RatioReporter reporter({{"Srgb8ToInternal", "LcmsRgb8ToXyzFloat"},
                                       {"InternalToSrgb8", "LcmsXyzFloatToRgb8"},
                                       {"Adobe8ToInternal", "LcmsAdobe8ToXyzFloat"},
                                       {"InternalToAdobe8", "LcmsXyzFloatToAdobe8"}},
                                      "lcms2", cold_rates());
    register_benchmarks();
    return vov_bench::run_with_ratios(argc, argv, reporter);
}
