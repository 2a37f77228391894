// Image states: swapping out and back in is bit-exact and keeps every tag,
// copies are deep, files open into states, camera raw files develop by the
// white-balance choice.

#include "core/document/historic_image.h"

#include <QDir>
#include <QFile>
#include <QSize>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/display/bitmap_image_rgb32.h"
#include "editor/support/editing_fixture.h"
#include "support/error_text.h"
#include "support/synthetic_dng.h"
#include "support/temp_folder.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::image::_internal_image;
using vov_test::EditingTest;

// Exercises _historic_image, an undo state that holds an internal image with a display image made
// from it, and that can write the internal image to a swap file with store(), drop it with
// release_internal_image() and read it back with restore(). Each round trip follows that order:
// store, then release, then restore. Restoring a resident state throws and changes nothing. A
// damaged swap file makes restore throw and leaves the state swapped out. The tests build states
// from tagged ramps and compare them bit for bit with expect_same_image, then cover deep copies,
// the raw bitmap that can be set once, opening files, and camera raw development by white-balance
// choice.
class HistoricImage : public EditingTest {};

TEST_F(HistoricImage, StoreReleaseRestoreIsBitExactAndKeepsEveryTag) {
    const auto original = vov_test::tagged_ramp(9, 7);
    auto state = vov_test::state_of(*original);
    vov_test::expect_same_image(*state->get_internal_image(), *original);
    // The display width is read before swapping, so the check after restore shows that the display
    // image keeps its size while its pixels go and come back.
    const int shown_width = state->get_rgb_image()->width();

    state->store();
    EXPECT_TRUE(state->is_resident());
    state->release_internal_image();
    EXPECT_FALSE(state->is_resident());
    EXPECT_EQ(state->get_internal_image(), nullptr);
    // Releasing empties the display image's pixel buffer, but get_rgb_image itself still returns
    // an object, which is why its width can be read again after restore.
    EXPECT_EQ(state->get_rgb_image()->rgba(), nullptr);
    // Storing again while swapped out leaves the record alone.
    state->store();

    state->restore();
    ASSERT_TRUE(state->is_resident());
    vov_test::expect_same_image(*state->get_internal_image(), *original);
    EXPECT_EQ(state->get_rgb_image()->width(), shown_width);
    EXPECT_NE(state->get_rgb_image()->rgba(), nullptr);

    // A second round trip through the same file.
    state->release_internal_image();
    state->restore();
    vov_test::expect_same_image(*state->get_internal_image(), *original);
}

TEST_F(HistoricImage, RestoringAResidentStateIsRefusedAndChangesNothing) {
    const auto original = vov_test::tagged_ramp(4, 3);
    auto state = vov_test::state_of(*original);
    state->store();
    // The pointer is kept so the check below can show that the refused restore did not replace the
    // resident internal image.
    const _internal_image* before = state->get_internal_image();
    // what_of yields the text of whatever the lambda throws, so the exact message is matched here.
    EXPECT_EQ(vov_test::what_of([&] { state->restore(); }), "Internal image already exist");
    EXPECT_EQ(state->get_internal_image(), before);
}

TEST_F(HistoricImage, TheSwapFileHoldsSizeB0AndThePlanes) {
    vov_test::TempFolder folder;
    const auto original = vov_test::tagged_ramp(5, 2);
    std::unique_ptr<_historic_image> state;
    {
        // The swap file's place is fixed when the state is made: store runs after this scope has
        // ended and still writes into the folder, where open_swap_files finds it.
        vov_test::TmpDirIn tmp(folder.path());
        state = vov_test::state_of(*original);
    }
    state->store();
    const auto names = vov_test::open_swap_files(folder.path());
    ASSERT_EQ(names.size(), 1u);
    std::ifstream in(names[0], std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Worked size for 5×2: 10 pixels, 3 float planes of 4 bytes each give 120 bytes, plus a
    // 12-byte header (two int32 sizes and B0) makes 132.
    ASSERT_EQ(bytes.size(), 12u + 12u * 10u);
    std::int32_t size[2];
    float B0, e[10];
    std::memcpy(size, bytes.data(), 8);
    std::memcpy(&B0, bytes.data() + 8, 4);
    // The second plane starts at 12 + 40 = 52 and is compared with channele, so e is the middle
    // plane of the record.
    std::memcpy(e, bytes.data() + 12 + 40, 40);
    EXPECT_EQ(size[0], 5);
    EXPECT_EQ(size[1], 2);
    EXPECT_EQ(B0, original->get_B0());
    EXPECT_EQ(std::memcmp(e, original->channele().data(), 40), 0);

    // A damaged record is reported; the state stays swapped out and comes
    // back whole once the record is sound again.
    state->release_internal_image();
    // Cutting the file to 40 bytes keeps the header but not the planes, so restore cannot read a
    // whole record.
    std::filesystem::resize_file(names[0], 40);
    EXPECT_EQ(vov_test::what_of([&] { state->restore(); }), "Can't read temporary file");
    EXPECT_FALSE(state->is_resident());
    {
        // Writing the saved bytes back makes the record sound again; the restore that follows
        // succeeds only if the failed attempt left the state cleanly swapped out.
        std::ofstream out(names[0], std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    state->restore();
    vov_test::expect_same_image(*state->get_internal_image(), *original);
}

// A state made for the history has its swap file written with it, so it
// can be swapped out at once; a copy of it has a file of its own, which its
// first store writes.
TEST_F(HistoricImage, AStateMadeForTheHistoryIsWrittenWithIt) {
    const auto original = vov_test::tagged_ramp(9, 7);
    std::unique_ptr<_historic_image> state(_historic_image::create_stored(
        std::unique_ptr<_internal_image>(clone_internal_image(*original)), vov::g_task_controller_dummy));
    ASSERT_NE(state->get_rgb_image(), nullptr);
    EXPECT_EQ(state->get_rgb_image()->width(), 9);
    // The copy is taken while the source is resident, so it owns its own internal image and, as
    // the next steps show, its own swap file.
    _historic_image copy(*state);

    state->release_internal_image();
    state->restore();
    vov_test::expect_same_image(*state->get_internal_image(), *original);

    // Changing one b value before the copy's first store shows that its file holds the copy's
    // pixels; the e value at the same index still matches the original.
    copy.get_internal_image()->channelb().data()[5] = 0.5f;
    copy.store();
    copy.release_internal_image();
    copy.restore();
    EXPECT_EQ(copy.get_internal_image()->channelb().data()[5], 0.5f);
    EXPECT_EQ(copy.get_internal_image()->channele().data()[5], original->channele().data()[5]);
}

// The write of a state made for the history goes on after the state is
// handed over: copying, swapping out and back, and deleting the state while
// it runs must each wait for it or leave it alone.
TEST_F(HistoricImage, AStateIsUsedAndDeletedWhileItsFileIsWritten) {
    const auto original = vov_test::tagged_ramp(640, 480);
    const auto made = [&] {
        return std::unique_ptr<_historic_image>(_historic_image::create_stored(
            std::unique_ptr<_internal_image>(clone_internal_image(*original)), vov::g_task_controller_dummy));
    };
    // Each temporary is destroyed at the end of its full expression, right after create_stored
    // returns, so deletion meets a write that may still be running.
    for (int i = 0; i < 4; ++i) made();  // deleted at once

    auto state = made();
    // The copy is made at once, while the state's write may still be in progress.
    const _historic_image copy(*state);
    vov_test::expect_same_image(*copy.get_internal_image(), *original);
    state->release_internal_image();
    state->restore();
    vov_test::expect_same_image(*state->get_internal_image(), *original);
}

TEST_F(HistoricImage, CopiesAreDeepAndLeaveParametersAndRawBitmapBehind) {
    const auto original = vov_test::tagged_ramp(6, 4);
    auto source = vov_test::state_of(*original);
    vov::configuration::_config_params params;
    params.set_float("tone_e", 0.25f);
    source->set_params(params);

    _historic_image copy(*source);
    vov_test::expect_same_image(*copy.get_internal_image(), *original);
    EXPECT_NE(copy.get_internal_image(), source->get_internal_image());
    EXPECT_NE(copy.get_rgb_image(), source->get_rgb_image());
    EXPECT_TRUE(copy.get_params().empty());
    // A state without a raw bitmap fails the assertion in get_raw_image, and that assertion
    // reaches the test as an exception whose text what_of returns.
    EXPECT_EQ(vov_test::what_of([&] { copy.get_raw_image(); }),
              "Assertion 'm_raw_image.get() != 0'");

    // Changing the copy leaves the source as it was.
    copy.get_internal_image()->channelb().data()[3] = 0.f;
    // Clearing the copy's format blocks also shows that the metadata is not shared with the
    // source.
    copy.get_internal_image()->get_meta().get_format_blocks().clear();
    vov_test::expect_same_image(*source->get_internal_image(), *original);

    // A source whose display pixels are gone gets a display image built anew.
    auto other = vov_test::state_of(*vov_test::tagged_ramp(3, 3));
    other->get_rgb_image()->release_pixels();
    // The assigned source has no display pixels, so assignment must build a display image at the
    // source's width of 3.
    copy = *other;
    EXPECT_EQ(copy.get_rgb_image()->width(), 3);
    EXPECT_NE(copy.get_rgb_image()->rgba(), nullptr);
    // Self-assignment must leave the state whole; the width check shows the internal image
    // survived it.
    copy = copy;
    EXPECT_EQ(copy.get_internal_image()->get_width(), 3);
}

TEST_F(HistoricImage, AStatesRawBitmapIsSetOnce) {
    auto state = vov_test::state_of(*vov_test::ramp_internal(2, 2));
    auto* meta =
        new vov::image::_bitmap_image_meta(2, 2, vov::color::_colorspace_sRGB::create(true));
    // The state keeps the bitmap in m_raw_image, which must be empty for set_raw_image to accept
    // it.
    state->set_raw_image(new vov::image::_bitmap_image_common<float>(meta));
    EXPECT_NE(state->get_raw_image(), nullptr);
    auto* meta2 =
        new vov::image::_bitmap_image_meta(2, 2, vov::color::_colorspace_sRGB::create(true));
    // A second set fails the assertion that no raw bitmap is held, so the first one stays.
    EXPECT_EQ(vov_test::what_of([&] {
                  state->set_raw_image(new vov::image::_bitmap_image_common<float>(meta2));
              }),
              "Assertion 'm_raw_image.get() == 0'");
}

TEST_F(HistoricImage, OpensFilesAndReportsTheLibrarysErrors) {
    vov_test::TempFolder folder;
    const std::string path = folder.path() + "/ramp.tif";
    vov_test::save_image(*vov_test::ramp_internal(12, 8), path, "tiff");
    std::unique_ptr<_historic_image> state(
        _historic_image::create(QString::fromStdString(path), vov::ui::common_types::WB_DEFAULT));
    ASSERT_TRUE(state->is_resident());
    EXPECT_EQ(state->get_internal_image()->get_width(), 12);
    EXPECT_EQ(state->get_rgb_image()->height(), 8);
    state->store();
    state->release_internal_image();
    state->restore();
    EXPECT_EQ(state->get_internal_image()->get_height(), 8);

    const std::string missing = folder.path() + "/missing.tif";
    try {
        delete _historic_image::create(QString::fromStdString(missing),
                                       vov::ui::common_types::WB_DEFAULT);
        ADD_FAILURE() << "no error";
    } catch (const vov::_brxerror& e) {
        // Only the phrase is matched, and the whole text is printed if it is missing.
        EXPECT_NE(std::string(e.what()).find("can't be opened"), std::string::npos) << e.what();
    }
    EXPECT_EQ(vov_test::what_of([&] {
                  // x.txt is never written, yet the error is the file type rather than "can't be
                  // opened" as it was for missing.tif, so the extension is refused before any
                  // read.
                  delete _historic_image::create(QString::fromStdString(folder.path() + "/x.txt"),
                                                 vov::ui::common_types::WB_DEFAULT);
              }),
              "Unsupported file type");
}

class HistoricRaw : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        vov_test::_dng_shot shot;
        shot.width = 64;
        shot.height = 48;
        // A 64×48 synthetic DNG is written to the test's own folder, and every raw test opens it
        // from there.
        const std::string bytes = vov_test::synthetic_dng(shot);
        m_path = m_folder.path() + "/shot.dng";
        std::ofstream(m_path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }

    // The desktop size is passed through to create; only the manual white-balance case uses it to
    // size what it develops.
    std::unique_ptr<_historic_image> open(vov::ui::common_types::e_wb_type wb, QSize desktop) {
        return std::unique_ptr<_historic_image>(
            _historic_image::create(QString::fromStdString(m_path), wb, desktop));
    }

    vov_test::TempFolder m_folder;
    std::string m_path;
};

TEST_F(HistoricRaw, DefaultAndAsShotDevelopWithoutKeepingTheRawBitmap) {
    for (auto wb : {vov::ui::common_types::WB_DEFAULT, vov::ui::common_types::WB_AS_SHOT}) {
        SCOPED_TRACE(int(wb));
        auto state = open(wb, QSize(1920, 1080));
        EXPECT_EQ(state->get_internal_image()->get_width(), 64);
        EXPECT_EQ(state->get_rgb_image()->height(), 48);
        EXPECT_TRUE(state->get_params().empty());
        EXPECT_EQ(vov_test::what_of([&] { state->get_raw_image(); }),
                  "Assertion 'm_raw_image.get() != 0'");
        // The camera's blocks reach the internal image and survive swapping.
        const auto blocks = state->get_internal_image()->get_meta().get_format_blocks();
        // The LibRaw block comes from the camera file, and comparing the whole block set after a
        // swap shows that store and restore keep metadata as well as pixels.
        EXPECT_EQ(blocks.count("LibRaw"), 1u);
        state->store();
        state->release_internal_image();
        state->restore();
        EXPECT_EQ(state->get_internal_image()->get_meta().get_format_blocks(), blocks);
    }
}

TEST_F(HistoricRaw, ManualWhiteBalanceShowsTheImageAtDesktopSize) {
    struct Case {
        QSize desktop;
        int width, height;
    };
    const Case cases[] = {
        {QSize(32, 100), 32, 24},    // narrower desktop: scaled down
        {QSize(1000, 96), 128, 96},  // larger desktop: scaled up
        {QSize(), 64, 48},           // no desktop known: as developed
    };
    // Worked scaling of the 64×48 shot: a 32×100 desktop limits the width, so 32 wide gives
    // 32·48/64 = 24 high; a 1000×96 desktop limits the height, so 96 high gives 96·64/48 = 128
    // wide; an empty QSize leaves 64×48.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto state = open(vov::ui::common_types::WB_MANUAL, c.desktop);
        EXPECT_EQ(state->get_internal_image()->get_width(), c.width);
        EXPECT_EQ(state->get_internal_image()->get_height(), c.height);
        // The raw bitmap kept for later redevelopment stays at the developed width whatever the
        // desktop.
        EXPECT_EQ(state->get_raw_image()->get_meta().get_width(), 64);
        const auto params = state->get_params();
        EXPECT_TRUE(params.has_float("tone_e"));
        EXPECT_TRUE(params.has_float("tone_f"));
        EXPECT_TRUE(params.has_bool("has_overlights"));
        // The scaled bitmap is handed over as a pointer inside the params, and it has the same
        // size as the internal image shown.
        const auto* scaled = static_cast<const vov::image::_bitmap_image_common<float>*>(
            params.get_pointer("bitmap_image_scaled"));
        ASSERT_NE(scaled, nullptr);
        EXPECT_EQ(scaled->get_meta().get_width(), c.width);
    }
}

}  // namespace
