// A user's editing session under Xvfb, from a 24-megapixel photograph to a
// saved Vav file, tried as a new user would: the real program opens the
// JPEG; the main window, shown on a real GL context, brightens it by 1 EV
// through the real Brightness/Contrast dialog (opened from its tool-bar
// button, its slider dragged with the mouse, Preview, OK), undoes and redoes
// the step, saves the document as Vav and opens the file again; the real
// program then opens the saved file. Pictures of the windows go into the
// build folder for a person to look at: session_before.png (the program on
// the JPEG), session_preview.png (the window with the dialog's preview),
// session_after_edit.png (the window after the edit) and
// session_reopened.png (the program on the saved file).

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QRadialGradient>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "editor/gl/program_shot.h"
#include "editor/support/main_window_fixture.h"
#include "ui/operations/tone/brightness_contrast_dlg.h"
#include "ui/widgets/slider_dblclk.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/input_driver.h"

namespace {

using e_type = _operation_ui::e_operation_type;
using status = operationBaseDlg::preview_status;

// An evening landscape: a sky from deep blue down to a warm horizon with a
// low sun, green and brown fields with furrows, a red house with a dark
// roof. Mid-tones throughout, so that one stop brighter still fits.
QImage landscape(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    const int horizon = h * 3 / 5;
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(25, 50, 140));
    sky.setColorAt(0.7, QColor(90, 110, 170));
    sky.setColorAt(1, QColor(190, 120, 70));
    painter.fillRect(0, 0, w, horizon, sky);
    QRadialGradient sun(w * 0.72, horizon - h * 0.12, h * 0.12);
    sun.setColorAt(0, QColor(240, 210, 150));
    sun.setColorAt(0.5, QColor(220, 150, 80));
    sun.setColorAt(1, QColor(190, 120, 70, 0));
    painter.fillRect(0, 0, w, horizon, sun);
    for (int y = horizon; y < h; ++y) {
        const double depth = double(y - horizon) / double(h - horizon);
        for (int x = 0; x < w; ++x) {
            const double furrow = 0.5 + 0.5 * std::sin(x * 0.15 + depth * 40.0);
            const bool field = (x * 3 / w + int(depth * 3)) % 2 == 0;
            const QColor c = field ? QColor(int(50 + 30 * furrow), int(100 + 40 * depth), int(35 + 10 * furrow))
                                   : QColor(int(120 + 30 * furrow), int(80 + 20 * depth), int(40 + 10 * furrow));
            image.setPixel(x, y, c.rgb());
        }
    }
    const QRect house(w / 5, horizon - h / 10, w / 8, h / 6);
    painter.fillRect(house, QColor(150, 40, 30));
    painter.fillRect(QRect(house.left() + house.width() / 3, house.top() + house.height() / 3,
                           house.width() / 4, house.height() / 4),
                     QColor(230, 200, 90));
    painter.setBrush(QColor(50, 35, 35));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygon({house.topLeft() - QPoint(8, 0), house.topRight() + QPoint(8, 0),
                                  QPoint(house.center().x(), house.top() - h / 12)}));
    return image;
}

// The planes and B0 of an internal image, kept apart from the state that
// held them.
struct planes {
    float B0 = 0.f;
    int width = 0, height = 0;
    std::vector<float> b, e, f;
};

planes planesOf(const vov::image::_internal_image& image) {
    planes p;
    p.B0 = image.get_B0();
    p.width = image.get_width();
    p.height = image.get_height();
    const std::size_t n = std::size_t(p.width) * std::size_t(p.height);
    p.b.assign(image.channelb().data(), image.channelb().data() + n);
    p.e.assign(image.channele().data(), image.channele().data() + n);
    p.f.assign(image.channelf().data(), image.channelf().data() + n);
    return p;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

void expectSameBits(const planes& a, const planes& b) {
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    EXPECT_EQ(std::memcmp(&a.B0, &b.B0, sizeof a.B0), 0) << a.B0 << " " << b.B0;
    EXPECT_TRUE(sameBits(a.b, b.b)) << "plane b";
    EXPECT_TRUE(sameBits(a.e, b.e)) << "plane e";
    EXPECT_TRUE(sameBits(a.f, b.f)) << "plane f";
}

float maxDifference(const std::vector<float>& a, const std::vector<float>& b) {
    float worst = 0.f;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

// Linear D, E, F of every pixel, three floats a pixel.
std::vector<float> linearOf(const vov::image::_internal_image& image) {
    const int w = image.get_width(), h = image.get_height();
    std::vector<float> out(std::size_t(w) * std::size_t(h) * 3);
    const vov::image::_internal_image_DEF_row_provider rows(image);
    for (int y = 0; y < h; ++y) rows.get_DEF(y, out.data() + std::size_t(y) * w * 3, 3 * sizeof(float));
    return out;
}

// Mean of (R + G + B) / 3 over the middle third of a picture, where the view
// shows the photograph in every window these tests make.
double centralBrightness(const QImage& shot) {
    const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    const QRect middle(rgb.width() / 3, rgb.height() / 3, rgb.width() / 3, rgb.height() / 3);
    double sum = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            sum += (qRed(p) + qGreen(p) + qBlue(p)) / 3.0;
        }
    return sum / (double(middle.width()) * middle.height());
}

double displayBrightness(const _bitmap_image_rgb32& image) {
    const auto* p = reinterpret_cast<const QRgb*>(image.rgba());
    const std::size_t n = std::size_t(image.width()) * std::size_t(image.height());
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += (qRed(p[i]) + qGreen(p[i]) + qBlue(p[i])) / 3.0;
    return sum / double(n);
}

// Share of strongly coloured pixels: the photograph is coloured, the
// window's own chrome grey.
double colouredShare(const QImage& shot) { return editor_test::colouredShare(shot, 60); }

// Drags the slider's handle with the mouse to the value, as a user does:
// press on the handle, move with the button held, release.
void dragSlider(QSlider& slider, int value) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.value();
    option.sliderValue = slider.value();
    option.subControls = QStyle::SC_SliderHandle | QStyle::SC_SliderGroove;
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    const QRect groove = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider);
    const int span = groove.width() - handle.width();
    const QPoint from = handle.center();
    const int offset = QStyle::sliderPositionFromValue(slider.minimum(), slider.maximum(), value, span) -
                       QStyle::sliderPositionFromValue(slider.minimum(), slider.maximum(), slider.value(), span);
    const QPoint to = from + QPoint(offset, 0);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, slider.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&slider, &move);
    }
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, to);
}

constexpr const char* kRecipe = "Brightness(1.000EV)/Contrast(1.000)/Local Contrast(1.000, 2.500%, 1)";

class EditingSession : public MainWindowTest {
protected:
    // The real program on `file`, its window saved as `shot` in the build
    // folder; the picture.
    static QImage programShot(const QString& file, const char* name) {
        const auto shot = editor_test::runEditorForShot({file}, name, 120000);
        EXPECT_EQ(shot.run.exitCode, 0) << shot.run.errors.toStdString();
        EXPECT_FALSE(shot.picture.isNull()) << shot.path.toStdString();
        return shot.picture;
    }

    // The window as the user sees it, once the view has painted.
    QImage windowShot() {
        QTest::qWait(100);
        return window->grab().toImage();
    }
    // The same once the middle of the view has the brightness `expected`
    // (a loaded machine may take a while to paint), or after two seconds.
    QImage windowShotAt(double expected, double tolerance) {
        QImage shot = windowShot();
        for (int i = 0; i < 20 && std::fabs(centralBrightness(shot) - expected) > tolerance; ++i)
            shot = windowShot();
        return shot;
    }

    QAction* windowAction(const QString& text) const {
        for (QAction* action : window->actions())
            if (action->text() == text) return action;
        return nullptr;
    }
    planes current() const { return planesOf(*state()->get_internal_image()); }
};

TEST_F(EditingSession, BrightenUndoRedoSaveAsVavAndReopen) {
    const QString jpegPath = dir.filePath("evening.jpg");
    constexpr int kWidth = 6000, kHeight = 4000;  // 24 megapixels
    ASSERT_TRUE(landscape(kWidth, kHeight).save(jpegPath, "JPEG", 92));
    const QString vavPath = dir.filePath("session.vav");

    // 1. The program opens the photograph.
    const QImage before = programShot(jpegPath, "session_before.png");
    ASSERT_FALSE(before.isNull());
    EXPECT_GT(colouredShare(before), 0.15) << "the view shows no photograph";

    // 2. The window opens it and brightens it by 1 EV: a preview, then OK.
    window->resize(1200, 800);
    ASSERT_TRUE(window->show(QStringList{"arozezor", jpegPath}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(window->view()->isValid()) << "no GL context";
    ASSERT_EQ(window->currentFileName(), jpegPath);
    ASSERT_EQ(window->getImageWidthHeight().value("width").toInt(), kWidth);
    const QImage openedShot = windowShot();
    EXPECT_GT(colouredShare(openedShot), 0.15) << "the view shows no photograph";
    const planes opened = current();
    const std::vector<float> openedLinear = linearOf(*state()->get_internal_image());
    const double openedDisplay = displayBrightness(*state()->get_rgb_image());

    QToolButton* brightnessButton = nullptr;
    for (QToolButton* b : window->operationsToolBar()->findChildren<QToolButton*>())
        if (b->defaultAction() && b->defaultAction()->text() == "Brightness/Contrast") brightnessButton = b;
    ASSERT_NE(brightnessButton, nullptr);
    QTest::mouseClick(brightnessButton, Qt::LeftButton);
    auto* dialog = qobject_cast<brightnessContrastDlg*>(window->operationDialog());
    ASSERT_NE(dialog, nullptr) << "the button opened no Brightness/Contrast dialog";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // Six steps of 1/6 EV to the right of the middle.
    auto* slider = dialog->findChild<sliderDblclk*>("brightnessSlider");
    ASSERT_NE(slider, nullptr);
    dragSlider(*slider, 36);
    EXPECT_EQ(slider->value(), 36);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("brightnessEdit")->text(), "1.00");
    auto* previewBox = dialog->findChild<QCheckBox*>("previewButton");
    if (previewBox->isChecked()) QTest::mouseClick(previewBox, Qt::LeftButton);
    QTest::mouseClick(previewBox, Qt::LeftButton);
    EXPECT_EQ(dialog->getPreviewStatus(), status::PREVIEW_RESULT);
    const QImage previewShot = windowShot();
    EXPECT_TRUE(previewShot.save(QString(VOV_TEST_BUILD_DIR) + "/session_preview.png"));
    QTest::qWait(150);  // the dialog's button timer
    auto* ok = dialog->findChild<QPushButton*>("okButton");
    ASSERT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(window->operationDialog(), nullptr);
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text.toStdString();

    EXPECT_EQ(window->undoManager()->get_undo_count(), 2u);
    EXPECT_EQ(window->getCurrentHistory(), QStringList({kRecipe}));
    EXPECT_TRUE(window->isModified());
    const planes edited = current();
    // One stop: the reference brightness doubles, every linear value with it.
    EXPECT_EQ(edited.B0, 2.f * opened.B0);
    const std::vector<float> editedLinear = linearOf(*state()->get_internal_image());
    ASSERT_EQ(editedLinear.size(), openedLinear.size());
    float worst = 0.f;
    for (std::size_t i = 0; i < editedLinear.size(); ++i)
        worst = std::max(worst, std::fabs(editedLinear[i] - 2.f * openedLinear[i]) /
                                    std::max(std::fabs(2.f * openedLinear[i]), 1e-6f));
    EXPECT_LE(worst, 1e-6f) << "linear values are not twice the opened ones";
    EXPECT_GT(displayBrightness(*state()->get_rgb_image()), openedDisplay + 20.0);

    // One stop lifts the mid-tones of the view by about a third.
    const double openedView = centralBrightness(openedShot);
    const QImage afterEdit = windowShotAt(openedView * 1.35, openedView * 0.15);
    EXPECT_TRUE(afterEdit.save(QString(VOV_TEST_BUILD_DIR) + "/session_after_edit.png"));
    const double editedView = centralBrightness(afterEdit);
    EXPECT_GT(editedView, openedView + 15.0) << "the view does not show the brighter picture";

    // 3. Undo gives the opened pixels back, redo the brightened ones, bit
    // for bit.
    QAction* undo = windowAction("&Undo");
    QAction* redo = windowAction("&Redo");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    undo->trigger();
    EXPECT_EQ(window->undoManager()->get_undo_count(), 1u);
    expectSameBits(current(), opened);
    EXPECT_NEAR(centralBrightness(windowShotAt(openedView, 1.0)), openedView, 1.0) << "the view was not undone";
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(window->undoManager()->get_undo_count(), 2u);
    expectSameBits(current(), edited);
    EXPECT_NEAR(centralBrightness(windowShotAt(editedView, 1.0)), editedView, 1.0) << "the view was not redone";
    EXPECT_EQ(window->getCurrentHistory(), QStringList({kRecipe}));

    // 4. Save As Vav, with the format's own default settings.
    files.answer = vavPath;
    window->actionSaveAs()->trigger();
    EXPECT_EQ(files.calls, 1);
    EXPECT_EQ(QFileInfo(files.proposed).fileName(), "evening.vav");
    ASSERT_TRUE(QFile::exists(vavPath));
    EXPECT_EQ(window->savedFileName(), vavPath);
    EXPECT_EQ(window->currentFileName(), vavPath);
    EXPECT_FALSE(window->isModified());
    EXPECT_EQ(window->windowTitle(), "[" + vavPath + "] - " + QCoreApplication::applicationName());
    const planes saved = current();
    expectSameBits(saved, edited);

    // 5. The saved file opens with the saved pixels and the history.
    window->openImage(vavPath, vov::ui::common_types::WB_DEFAULT);
    EXPECT_TRUE(prompts.questions.empty()) << "a saved document asked to be saved";
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text.toStdString();
    ASSERT_EQ(window->currentFileName(), vavPath);
    EXPECT_EQ(window->undoManager()->get_undo_count(), 1u);
    const planes reopened = current();
    ASSERT_EQ(reopened.width, kWidth);
    ASSERT_EQ(reopened.height, kHeight);
    EXPECT_EQ(reopened.B0, saved.B0);
    // The sVav codec quantises: b to steps of 1 / (0.3 q), e and f to steps
    // of 1 / q, q = 100 / precision (precision 1 by default). Rebuilt values
    // stay within half a step of the saved ones...
    const float q = 100.f;
    EXPECT_LE(maxDifference(reopened.b, saved.b), 0.5f / (0.3f * q) * 1.001f + 1e-6f);
    EXPECT_LE(maxDifference(reopened.e, saved.e), 0.5f / q * 1.001f + 1e-6f);
    EXPECT_LE(maxDifference(reopened.f, saved.f), 0.5f / q * 1.001f + 1e-6f);
    // ...and are exactly what the library's own writer and reader make of
    // the saved state: the window wrote that state, nothing else.
    {
        const std::string reference = dir.filePath("reference.vav").toStdString();
        auto copy = std::make_unique<vov::image::_internal_image>(new vov::image::_internal_image_meta(
            saved.width, saved.height, saved.B0));
        std::copy(saved.b.begin(), saved.b.end(), copy->channelb().data());
        std::copy(saved.e.begin(), saved.e.end(), copy->channele().data());
        std::copy(saved.f.begin(), saved.f.end(), copy->channelf().data());
        vov_test::save_image(*copy, reference, "vav");
        // Read with no progress reports: the window's progress dialog takes
        // them from its worker thread only.
        vov::configuration::_config_params params;
        params.set_string("file", QString::fromStdString(reference).toStdWString());
        const std::unique_ptr<vov::image::_internal_image> decoded(vov::io::_input_driver().create_image(
            vov::g_task_controller_dummy, vov::cmss::_cmss(true), params));
        ASSERT_NE(decoded, nullptr);
        expectSameBits(reopened, planesOf(*decoded));
    }
    const auto history = window->getOperationsHistory();
    ASSERT_EQ(history.size(), 1u);
    std::ostringstream dump;
    history._dump(dump);
    EXPECT_NE(dump.str().find(kRecipe), std::string::npos) << dump.str();

    // 6. The program on the saved file shows the brighter picture.
    const QImage reopenedShot = programShot(vavPath, "session_reopened.png");
    ASSERT_FALSE(reopenedShot.isNull());
    EXPECT_GT(colouredShare(reopenedShot), 0.15) << "the view shows no photograph";
    EXPECT_GT(centralBrightness(reopenedShot), centralBrightness(before) + 15.0);
}

}  // namespace
