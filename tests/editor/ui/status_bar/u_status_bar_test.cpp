#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QVariantMap>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/display/cms_profile.h"
#include "core/facade/doraravovoz.h"
#include "editor/support/display_profile_double.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/status_bar/q_push_button_status_bar.h"
#include "ui/status_bar/recent_files_icc.h"
#include "ui/status_bar/slider_zoom.h"
#include "ui/status_bar/u_status_bar.h"

namespace {

// Stands in for the main window: the image size the bar asks for, the
// signal that enables its controls, and the keys that reach it.
class DocumentWindow : public QWidget {
    Q_OBJECT
public:
    int width = 0, height = 0;
    QList<int> keys;
    void load(bool loaded) { emit isImageLoaded(loaded); }
public slots:
    // Answers the bar's request for the image size with a map holding width and height.
    QVariantMap getImageWidthHeight() { return {{"width", width}, {"height", height}}; }
signals:
    void isImageLoaded(bool loaded);
protected:
    // Records every key that reaches the window, so tests can see which keys the bar's buttons
    // pass on.
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// Answers every message box at once and keeps its text.
struct AnsweringRunner : modalRunner {
    QStringList texts, titles;
    // Returns Ok without showing the box, after keeping its text and title for the test to check.
    int exec(QDialog& dialog) override {
        auto& box = static_cast<QMessageBox&>(dialog);
        texts << box.text();
        titles << box.windowTitle();
        return QMessageBox::Ok;
    }
};

struct StatusBarFixture : ::testing::Test {
    vov_test::FixedDisplayProfile display{vov_test::kColordSRGB};
    DocumentWindow window;
    UStatusBar* bar = nullptr;
    AnsweringRunner runner;

    // Profile settings are cleared before the bar is created and again in the destructor. The bar
    // is a child of window, so it is deleted with the window.
    StatusBarFixture() {
        QSettings().remove("ICC Profiles/ICCProfilesList");
        QSettings().remove("Settings/ICC Profile");
        bar = new UStatusBar(&window);
        bar->set_modal_runner(runner);
    }
    ~StatusBarFixture() override {
        QSettings().remove("ICC Profiles/ICCProfilesList");
        QSettings().remove("Settings/ICC Profile");
        _doraravovoz::release();
    }
    // Sends a vertical wheel event with the given delta straight to the bar's imageMouseWheel,
    // with no event loop involved.
    void wheel(int delta) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        bar->imageMouseWheel(&event);
    }
};

}  // namespace

// Every slider position, its EV value and its read-out: a value from the
// table snaps to its own position.
TEST_F(StatusBarFixture, TheExposureTableReadsOutExactly) {
    // The 59 positions are symmetric around index 29 (0 EV), so entry i equals minus entry 58 - i.
    // The steps are whole EV beyond 5.5, halves from 3 to 5.5, and thirds below 3, read out with
    // at most two decimals.
    const char* const labels[G_EXPOSURE_SLIDER_POSITIONS] = {
        "-20", "-19", "-18", "-17", "-16", "-15", "-14", "-13", "-12", "-11", "-10", "-9", "-8", "-7", "-6",
        "-5.5", "-5", "-4.5", "-4", "-3.5", "-3",
        "-2.67", "-2.33", "-2", "-1.67", "-1.33", "-1", "-0.67", "-0.33", "0", "0.33", "0.67", "1", "1.33",
        "1.67", "2", "2.33", "2.67",
        "3", "3.5", "4", "4.5", "5", "5.5",
        "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};
    for (int i = 0; i < G_EXPOSURE_SLIDER_POSITIONS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(G_EXPOSURE_SLIDER_VALUES[i], QString(labels[i]).toFloat());
        EXPECT_EQ(G_EXPOSURE_SLIDER_VALUES[i], -G_EXPOSURE_SLIDER_VALUES[58 - i]);
        if (i > 0) { EXPECT_LT(G_EXPOSURE_SLIDER_VALUES[i - 1], G_EXPOSURE_SLIDER_VALUES[i]); }
        bar->setExposureValue(G_EXPOSURE_SLIDER_VALUES[i]);
        EXPECT_EQ(bar->exposureSlider()->sliderPosition(), i);
        EXPECT_EQ(bar->exposureLabel()->text(), QString("EV: %1").arg(labels[i]));
        EXPECT_EQ(bar->getExposureValue(), G_EXPOSURE_SLIDER_VALUES[i]);
    }
}

TEST_F(StatusBarFixture, ExposuresSnapToTheNearestPositionQuietly) {
    QSignalSpy sent(bar, &UStatusBar::displayBrightnessChanged);
    struct Case { float ev; int position; const char* label; };
    // Values between entries go to the nearest position: 0.1 goes to 0 EV and 0.2 to 0.33. A tie
    // such as 6.5 takes the upper entry, 7, and -6.5 takes -6. NaN and +inf go to the top and -inf
    // to the bottom. None of these calls emits displayBrightnessChanged.
    const Case cases[] = {
        {25.f, 58, "EV: 20"},      {-30.f, 0, "EV: -20"},   {0.1f, 29, "EV: 0"},
        {0.2f, 30, "EV: 0.33"},    {6.5f, 45, "EV: 7"},     {-6.5f, 14, "EV: -6"},  // ties go up
        {-2.6f, 21, "EV: -2.67"},  {2.9f, 38, "EV: 3"},     {19.4f, 57, "EV: 19"},
        {std::numeric_limits<float>::quiet_NaN(), 58, "EV: 20"},
        {std::numeric_limits<float>::infinity(), 58, "EV: 20"},
        {-std::numeric_limits<float>::infinity(), 0, "EV: -20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ev);
        bar->setExposureValue(c.ev);
        EXPECT_EQ(bar->exposureSlider()->sliderPosition(), c.position);
        EXPECT_EQ(bar->exposureLabel()->text(), c.label);
    }
    EXPECT_EQ(sent.count(), 0);
}

TEST_F(StatusBarFixture, BrightnessButtonsStopAtTheEndsAndStillSend) {
    window.load(true);
    QSignalSpy sent(bar, &UStatusBar::displayBrightnessChanged);
    // setExposureValue moves the slider without sending, so all four signals come from the
    // buttons. Down at the bottom and up at the top still send the unchanged end values; then down
    // sends 19 and reset sends 0.
    bar->setExposureValue(-20.f);
    bar->downButton()->click();
    EXPECT_EQ(bar->exposureSlider()->sliderPosition(), 0);
    bar->setExposureValue(20.f);
    bar->upButton()->click();
    EXPECT_EQ(bar->exposureSlider()->sliderPosition(), 58);
    bar->downButton()->click();
    bar->resetButton()->click();
    ASSERT_EQ(sent.count(), 4);
    EXPECT_EQ(sent.at(0).at(0).toFloat(), -20.f);
    EXPECT_EQ(sent.at(1).at(0).toFloat(), 20.f);
    EXPECT_EQ(sent.at(2).at(0).toFloat(), 19.f);
    EXPECT_EQ(sent.at(3).at(0).toFloat(), 0.f);
    EXPECT_EQ(bar->exposureLabel()->text(), "EV: 0");
}

TEST_F(StatusBarFixture, ControlsWaitForAnImageButTheProfileButton) {
    // Every control except the profile button starts disabled and follows isImageLoaded; the
    // read-outs start at 100.00% and EV: 0.
    const QList<QWidget*> controls = {bar->brightPointButton(), bar->resetButton(),     bar->downButton(),
                                      bar->exposureSlider(),    bar->upButton(),        bar->actualPixelsButton(),
                                      bar->zoomOutButton(),     bar->zoomSlider(),      bar->zoomInButton(),
                                      bar->zoomToFitButton()};
    for (QWidget* control : controls) EXPECT_FALSE(control->isEnabled()) << control->toolTip().toStdString();
    EXPECT_TRUE(bar->profileButton()->isEnabled());
    EXPECT_EQ(bar->zoomLabel()->text(), "100.00%");
    EXPECT_EQ(bar->exposureLabel()->text(), "EV: 0");

    window.width = 4000;
    window.height = 3000;
    window.load(true);
    for (QWidget* control : controls) EXPECT_TRUE(control->isEnabled()) << control->toolTip().toStdString();
    // Megapixels are width times height divided by one million, shown with one decimal: 4000 x
    // 3000 gives 12.0.
    EXPECT_EQ(bar->sizeLabel()->text(), "4000 x 3000 (12.0 Mpx)");

    window.load(false);
    EXPECT_FALSE(bar->zoomSlider()->isEnabled());
    EXPECT_TRUE(bar->profileButton()->isEnabled());
}

TEST_F(StatusBarFixture, SizeAndZoomReadOuts) {
    struct Size { int width, height; const char* text; };
    // 1 x 1 still reads 0.0 Mpx. 100000 x 50000 is 5e9 pixels, which must read 5000.0, and a zero
    // size leaves the label empty.
    const Size sizes[] = {{1, 1, "1 x 1 (0.0 Mpx)"},
                          {6000, 4000, "6000 x 4000 (24.0 Mpx)"},
                          {100000, 50000, "100000 x 50000 (5000.0 Mpx)"},  // past the range of an int
                          {0, 0, ""}};
    for (const Size& s : sizes) {
        window.width = s.width;
        window.height = s.height;
        bar->updateWidthHeight();
        EXPECT_EQ(bar->sizeLabel()->text(), s.text);
    }
    struct Zoom { float scale; const char* text; };
    // The zoom read-out is the scale times 100 with two decimals, so 0.0625 shows 6.25%.
    for (const Zoom z : {Zoom{0.5f, "50.00%"}, Zoom{1.f, "100.00%"}, Zoom{0.0625f, "6.25%"}, Zoom{8.f, "800.00%"}}) {
        bar->setScale(z.scale);
        EXPECT_EQ(bar->zoomLabel()->text(), z.text);
    }
}

TEST_F(StatusBarFixture, TheWheelZoomsOppositeItsDeltaAndEndsFitting) {
    wheel(-120);  // ignored while no image is shown
    EXPECT_EQ(bar->zoomSlider()->sliderPosition(), 0);

    window.load(true);
    QSignalSpy scales(bar, &UStatusBar::set_scale);
    struct Case { int delta; bool larger; };
    // Starting from fit-to-zoom, a positive delta zooms out and a negative one zooms in; either
    // leaves fit mode, and the last set_scale carries the factor of the new slider position.
    for (const Case c : {Case{120, false}, Case{-120, true}}) {
        SCOPED_TRACE(c.delta);
        bar->pressFitToZoom();
        ASSERT_TRUE(bar->isZoomToFit());
        const double before = bar->zoomSlider()->getZoom(bar->zoomSlider()->sliderPosition());
        wheel(c.delta);
        const double after = bar->zoomSlider()->getZoom(bar->zoomSlider()->sliderPosition());
        EXPECT_EQ(after > before, c.larger);
        EXPECT_FALSE(bar->isZoomToFit());
        ASSERT_FALSE(scales.isEmpty());
        EXPECT_FLOAT_EQ(scales.last().at(0).toFloat(), float(after));
    }
}

TEST_F(StatusBarFixture, FitScaleIsStoredAndShownOnlyWhileFitting) {
    window.load(true);
    QSignalSpy scales(bar, &UStatusBar::set_scale);
    // While not fitting, a new fit scale is only stored: nothing is sent and the label keeps
    // 100.00%. Pressing fit then applies the stored 0.25.
    bar->sceneChangeGeometry(0.25f);
    EXPECT_EQ(scales.count(), 0);
    EXPECT_EQ(bar->zoomLabel()->text(), "100.00%");

    bar->pressFitToZoom();
    ASSERT_FALSE(scales.isEmpty());
    EXPECT_EQ(scales.last().at(0).toFloat(), 0.25f);
    EXPECT_EQ(bar->zoomLabel()->text(), "25.00%");

    bar->sceneChangeGeometry(0.5f);  // the view was resized while fitting
    EXPECT_EQ(scales.last().at(0).toFloat(), 0.5f);
    // Resetting the zoom leaves fit mode and sends a scale of 1.
    bar->_reset_zoom_slot();
    EXPECT_FALSE(bar->isZoomToFit());
    EXPECT_EQ(scales.last().at(0).toFloat(), 1.f);
}

TEST_F(StatusBarFixture, TheBrightPointPipetteGoesOffWithAnyZoom) {
    QSignalSpy tools(bar, &UStatusBar::setCurrentPipetteTool);
    bar->toggle_bright_point();  // disabled: nothing
    EXPECT_EQ(tools.count(), 0);

    window.load(true);
    tools.clear();
    // With an image loaded, the toggle turns the bright-point pipette on. Any zoom change then
    // sends the same tool with false and unchecks the button.
    bar->toggle_bright_point();
    ASSERT_EQ(tools.count(), 1);
    EXPECT_EQ(tools.at(0).at(0).value<enumToolType>(), toolBrightPointPipette);
    EXPECT_TRUE(tools.at(0).at(1).toBool());
    bar->setScale(2.f);
    ASSERT_EQ(tools.count(), 2);
    EXPECT_FALSE(tools.at(1).at(1).toBool());
    EXPECT_FALSE(bar->brightPointButton()->isChecked());
}

TEST_F(StatusBarFixture, SpaceLeavesTheButtonAndReachesTheWindow) {
    window.load(true);
    QSignalSpy clicked(bar->zoomInButton(), &QPushButton::clicked);
    // Space and Return are each pressed and released on the zoom-in button. Neither clicks it or
    // leaves it down, and only Space is passed on to the window.
    for (int key : {Qt::Key_Space, Qt::Key_Return}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "\r");
        QApplication::sendEvent(bar->zoomInButton(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "\r");
        QApplication::sendEvent(bar->zoomInButton(), &release);
    }
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(bar->zoomInButton()->isDown());
    EXPECT_EQ(window.keys, QList<int>({Qt::Key_Space}));
}

namespace {

// Lists a menu's visible entries in order, writing separators as -- and adding a trailing * to
// checked actions.
QStringList visibleEntries(const QMenu* menu) {
    QStringList out;
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible()) continue;
        out << (action->isSeparator() ? QString("--") : action->text() + (action->isChecked() ? "*" : ""));
    }
    return out;
}

}  // namespace

TEST(StatusBarProfiles, TheMenuListsTheRecentProfilesAndChoosesThem) {
    vov_test::FixedDisplayProfile display{vov_test::kColordSRGB};
    // The stored list holds AdobeRGB first, as the current profile, with sRGB second; the fixed
    // display profile is sRGB.
    _cms_profile::setMonitorProfileList(vov_test::kColordAdobeRGB,
                                        QStringList({vov_test::kColordAdobeRGB, vov_test::kColordSRGB}));
    {
        DocumentWindow window;
        auto* bar = new UStatusBar(&window);
        AnsweringRunner runner;
        bar->set_modal_runner(runner);
        EXPECT_EQ(bar->profileButton()->menu(), bar->profileMenu());
        EXPECT_EQ(visibleEntries(bar->profileMenu()),
                  QStringList({"AdobeRGB1998*", "sRGB", "--", "--", "Rendering Intent", "--", "Load Color Profile",
                               "Clear List"}));
        // The rendering-intent submenu is the fourth action from the end of the profile menu,
        // counting hidden actions too.
        QMenu* intents = bar->profileMenu()->actions().at(bar->profileMenu()->actions().size() - 4)->menu();
        ASSERT_NE(intents, nullptr);
        EXPECT_EQ(visibleEntries(intents), QStringList({"Perceptual*", "Saturation", "Relative Colorimetric",
                                                        "Absolute Colorimetric"}));

        QSignalSpy changed(bar, &UStatusBar::colorspaceChanged);
        bar->recentProfiles()->actions().at(1)->trigger();  // sRGB, the default
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(_cms_profile::getCurrentMonitorProfileName(), vov_test::kColordSRGB);
        EXPECT_EQ(visibleEntries(bar->profileMenu()).mid(0, 2), QStringList({"AdobeRGB1998", "sRGB*"}));
        // Choosing Relative Colorimetric, the third intent, also emits colorspaceChanged.
        intents->actions().at(2)->trigger();
        EXPECT_EQ(changed.count(), 2);

        // A profile the converter refuses changes nothing and says so.
        bar->setCmsProfile("/nonexistent/gone.icc");
        // An empty path is refused the same way. Each refusal shows one box titled with the
        // application name, and neither changes the list nor emits a signal.
        bar->setCmsProfile(QString());
        EXPECT_EQ(runner.texts, QStringList({"Can't use this ICC profile", "Can't use this ICC profile"}));
        EXPECT_EQ(runner.titles.front(), QCoreApplication::applicationName());
        EXPECT_EQ(changed.count(), 2);
        EXPECT_EQ(_cms_profile::getMonitorProfileList(),
                  QStringList({vov_test::kColordAdobeRGB, vov_test::kColordSRGB}));
    }
    // Cleanup runs after the block, so the window and the bar it owns are destroyed first.
    QSettings().remove("ICC Profiles/ICCProfilesList");
    QSettings().remove("Settings/ICC Profile");
    _doraravovoz::release();
}

TEST(StatusBarProfiles, AnEmptyListStartsWithTheDefaultProfile) {
    vov_test::FixedDisplayProfile display{vov_test::kColordSRGB};
    QSettings().remove("ICC Profiles/ICCProfilesList");
    {
        DocumentWindow window;
        auto* bar = new UStatusBar(&window);
        // With no stored list, the menu starts with the display's own profile, sRGB, checked.
        EXPECT_EQ(visibleEntries(bar->profileMenu()).front(), "sRGB*");
    }
    QSettings().remove("ICC Profiles/ICCProfilesList");
    QSettings().remove("Settings/ICC Profile");
}

TEST(StatusBarIcons, CellsGiveTheNormalDisabledAndActiveForms) {
    const QIcon icon = UStatusBar::getIcon(":/images/res/statusbar.bmp", 15, 14, 15);
    const QImage normal = icon.pixmap(16, 16, QIcon::Normal, QIcon::Off).toImage();
    const QImage disabled = icon.pixmap(16, 16, QIcon::Disabled, QIcon::Off).toImage();
    ASSERT_EQ(normal.size(), QSize(16, 16));
    // The disabled pixmap must differ from the normal one at the same 16 x 16 size.
    EXPECT_NE(normal, disabled);
    // The key colour is gone: the corner of the monitor cell is transparent.
    EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0);
    // The centre pixel stays opaque, so only the key colour was made transparent.
    EXPECT_EQ(qAlpha(normal.pixel(8, 6)), 255);
}

#include "u_status_bar_test.moc"
