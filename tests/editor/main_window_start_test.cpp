// The main window at start-up: the hand-off file's switches reach the merge
// with the images named beside it, and the file is gone afterwards.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/progress_reporter.h"
#include "core/start_arguments.h"
#include "editor/editing_fixture.h"
#include "editor/saved_images.h"
#include "ui/main_window.h"
#include "ui/main_window_prompts.h"

namespace {

// A prompt double that records each merge request and counts welcome calls instead of showing
// dialogs; the fields are mutable because the overridden methods are const.
struct recordingMerges : _main_window_prompts {
    struct merge_call {
        QStringList sources, switches;
    };
    mutable std::vector<merge_call> merges;
    mutable int welcomes = 0;
    void merge(QWidget*, const QStringList& sources, const QStringList& switches) const override {
        merges.push_back({sources, switches});
    }
    void welcome(QWidget*) const override { ++welcomes; }
};

class MainWindowStart : public vov_test::EditingTest {
protected:
    void SetUp() override {
        // Settings are cleared before and after each test so values stored by another test cannot
        // change start-up.
        QSettings().clear();
        EditingTest::SetUp();
        _progress_reporter::release();
        // The prompts must be installed before the window is built and removed only after it is
        // gone, which is why TearDown resets window first.
        _main_window_prompts::install(&prompts);
        window = std::make_unique<MainWindow>();
    }
    void TearDown() override {
        window.reset();
        _main_window_prompts::install(nullptr);
        EditingTest::TearDown();
        QSettings().clear();
    }
    QString jpeg(const QString& name) {
        const QString path = folder.filePath(name);
        // A 32 by 24 ramp saved as JPEG inside the temporary folder, which is removed along with
        // it.
        auto image = vov_test::ramp_internal(32, 24);
        vov_test::save_image(*image, path.toStdString(), "jpeg");
        return path;
    }
    QTemporaryDir folder;
    recordingMerges prompts;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowStart, HandOffSwitchesReachTheMergeAndTheFileIsDeleted) {
    const QString a = jpeg("a.jpg"), b = jpeg("b.jpg");
    const QString handOff = _start_arguments::handOffFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(handOff).absolutePath()));
    {
        QFile file(handOff);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The two switches, one per line: 12 bytes plus 15 bytes make 27.
        ASSERT_EQ(file.write("/wb_as_shot\n/autorun_merge\n"), 27);
    }
    // The images come before the hand-off file in the argument list, and both must reach the merge
    // in their given order.
    EXPECT_TRUE(window->startWithArguments({"REV Arozezor", a, b, handOff}, 1));
    ASSERT_EQ(prompts.merges.size(), 1u);
    EXPECT_EQ(prompts.merges[0].sources, (QStringList{a, b}));
    // The switches arrive without their line endings.
    EXPECT_EQ(prompts.merges[0].switches, (QStringList{"/wb_as_shot", "/autorun_merge"}));
    EXPECT_FALSE(QFile::exists(handOff));
    // Starting a merge must not also produce a welcome call.
    EXPECT_EQ(prompts.welcomes, 0);
}
