// The image view on a 24-megapixel display image: the upload as textures
// and the redraw while scrolling, on the GL context of a shown view. Run it
// under an X server (xvfb-run -a -s "-screen 0 1920x1080x24", with
// QT_QPA_PLATFORM=xcb; LIBGL_ALWAYS_SOFTWARE=1 picks Mesa's llvmpipe).
// There is no peer library for this: the figures stand alone.

#include <memory>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <benchmark/benchmark.h>

#include "editor/support/display_image_fixture.h"
#include "picture_size.h"
#include "ui/view/c_scene_widget.h"
#include "ui/view/gl_scene.h"

namespace {

using vov_bench::kHeight;
using vov_bench::kWidth;

struct View {
    View() {
        host = std::make_unique<cSceneWidget>(nullptr, Qt::WindowFlags());
        host->resize(1920, 1040);
        scene = new glScene(host.get());
        host->setScene(scene);
        host->show();
        (void)QTest::qWaitForWindowExposed(host.get());
    }
    std::unique_ptr<cSceneWidget> host;
    glScene* scene = nullptr;
};

const _bitmap_image_rgb32& displayImage() {
    static const auto image = editor_test::makeDisplayImage(kWidth, kHeight, editor_test::codedPixel);
    return *image;
}

void BM_UploadDisplayImage(benchmark::State& state) {
    View view;
    const auto& image = displayImage();
    for (auto _ : state) view.scene->setImage(image);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_UploadDisplayImage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// One frame per step of the horizontal bar, drawn before repaint() returns;
// the argument is the zoom in percent (at 25 the image fits the view).
void BM_RedrawWhileScrolling(benchmark::State& state) {
    View view;
    view.scene->setImage(displayImage());
    view.scene->setScale(float(state.range(0)) / 100.0f);
    QScrollBar* bar = view.scene->horizontalScrollBar();
    view.scene->repaint();  // the first frame compiles the renderer's code
    int value = 0;
    for (auto _ : state) {
        value = (value + 37) % (bar->maximum() + 1);
        bar->setValue(value);
        view.scene->repaint();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_RedrawWhileScrolling)
    ->Arg(100)
    ->Arg(50)
    ->Arg(25)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
