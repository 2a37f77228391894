// Opening a 24-megapixel JPEG (6000 x 4000) into a displayable image state:
// decoding, conversion into the internal image, the display image and the
// swap file, on one thread and on all threads.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include "../tests/support/debian_profiles.h"
#include "core/facade/doraravovoz.h"
#include "picture_size.h"
#include "thread_limit.h"
#include "core/document/historic_image.h"
#include "core/display/display_profile_provider.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/output_driver.h"

namespace {

using vov_bench::kHeight;
using vov_bench::kPixels;
using vov_bench::kWidth;

// Hands the display side a fixed profile file from the test support, so the display image is built
// against that sRGB profile.
class BenchDisplayProfile : public _display_profile_provider {
public:
    QString display_profile_path() const override {
        return QString::fromStdString(vov_test::debian_profile("colord/sRGB.icc"));
    }
};

// A photograph-like JPEG written once into the temporary folder.
const std::string& jpeg_path() {
    // The file is written once per process, on the first call; main removes it after the runs.
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / "vov-open-state-bench.jpg").string();
        vov::image::_internal_image image(
            new vov::image::_internal_image_meta(kWidth, kHeight, 0.5f));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t i = std::size_t(y) * kWidth + x;
                // Channel b ramps from 0.05 towards 0.95 over (7x + 3y) modulo 997, for example
                // 0.05 at the origin. Channels e and f spread from -0.05 to about 0.05 across the
                // width and the height.
                image.channelb().data()[i] = 0.05f + 0.9f * float((x * 7 + y * 3) % 997) / 997.f;
                image.channele().data()[i] = 0.1f * float(x - kWidth / 2) / kWidth;
                image.channelf().data()[i] = 0.1f * float(y - kHeight / 2) / kHeight;
            }
        vov::configuration::_config_params params;
        // The file is named by its path as a wide string, and the format is chosen by name.
        params.set_string("file", QString::fromStdString(p).toStdWString());
        params.set_string("format", L"jpeg");
        vov::io::_output_driver().save_image(vov::cmss::_cmss(true), image, params,
                                             vov::g_task_controller_dummy);
        return p;
    }();
    return path;
}

// Threads: 1, or 0 for all the pool has.
void OpenJpegIntoState(benchmark::State& state) {
    // Calling jpeg_path here writes the file before the loop, so writing it is never timed.
    const QString path = QString::fromStdString(jpeg_path());
    // The thread limit from the benchmark's argument holds while pool lives, that is, through the
    // whole loop.
    const auto pool = vov_bench::thread_limit(state);
    for (auto _ : state) {
        // Each iteration both creates and destroys the state, so the teardown is timed too.
        std::unique_ptr<_historic_image> opened(
            _historic_image::create(path, vov::ui::common_types::WB_DEFAULT));
        benchmark::DoNotOptimize(opened->get_rgb_image());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(OpenJpegIntoState)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The organization name is set before the application object exists.
    QCoreApplication::setOrganizationName("ZUZ benchmarks");
    QGuiApplication app(argc, argv);
    // display is a local, so install(nullptr) below must run before main returns and destroys it.
    const BenchDisplayProfile display;
    _display_profile_provider::install(&display);
    // The provider is installed first and the library created next, both before any benchmark
    // opens a file.
    _doraravovoz::instance();  // the library with its file formats
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // If the filter ran no benchmark, this call first writes the file and then removes it.
    std::filesystem::remove(jpeg_path());
    // The teardown runs in the reverse order of the setup above.
    _doraravovoz::release();
    _display_profile_provider::install(nullptr);
    return 0;
}
