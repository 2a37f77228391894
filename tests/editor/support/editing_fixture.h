#pragma once
// Test support of the editing model's tests: a display on sRGB, small image
// states with metadata, and the comparisons the tests share.

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QSettings>
#include <gtest/gtest.h>

#include "core/facade/doraravovoz.h"
#include "core/document/historic_image.h"
#include "core/records/operation_lib.h"
#include "core/records/operation_ui.h"
#include "core/facade/progress_reporter.h"
#include "display_profile_double.h"
#include "saved_images.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_history.h"
#include "vivirovar/meta/meta_adapter_int.h"

namespace vov_test {

// The facade on an sRGB display, released after each test.
class EditingTest : public testing::Test {
protected:
    void SetUp() override {
        QSettings().remove("Settings/ICC Profile");
        _doraravovoz::instance();
        _progress_reporter::get()->reset();
    }
    void TearDown() override {
        _progress_reporter::get()->clear_abort();
        _doraravovoz::release();
    }

    FixedDisplayProfile m_display{kColordSRGB};
};

// Makes the progress singleton cancel at its first percentage, as a user who
// presses Cancel at once. The singleton outlives the test, and the tests
// after it in the same process: disconnect the connection once the cancelled
// work has run.
inline QMetaObject::Connection cancel_at_first_percentage() {
    _progress_reporter* reporter = _progress_reporter::get();
    return QObject::connect(reporter, qOverload<int>(&_progress_reporter::report_progress), reporter,
                            [reporter](int) { reporter->abort(); }, Qt::DirectConnection);
}

// A ramp carrying the metadata an opened photograph has: camera blocks, the
// operations history, a resolution and a thumbnail.
// `ev` stops brighter, as an operation of `type` (a Brightness/Contrast
// step unless given) with the recipe "Brightness(<ev>)".
inline _operation_ui brightness(
    float ev, _operation_ui::e_operation_type type = _operation_ui::e_operation_type::OT_BRIGHTNESS_CONTRAST) {
    vov::configuration::_config_params params;
    params.set_float("brightness.EV", ev);
    _operation_ui op(_operation_lib("brightness", params), type);
    op.setRecipe(QString("Brightness(%1)").arg(ev));
    return op;
}

inline std::unique_ptr<vov::image::_internal_image> tagged_ramp(int w, int h) {
    auto image = ramp_internal(w, h);
    auto& meta = image->get_meta();
    auto& blocks = meta.get_format_blocks();
    blocks["EXIF"].put_tag("ISOSpeedRatings", vov::image::_meta_tag_write_int::create_tag(200));
    blocks["LibRaw"].put_tag("Shot White Tone", vov::image::_meta_tag_write_float::create_tag(
                                                    std::vector<float>{0.1f, -0.05f}));
    std::wstring software = L"REV Arozezor 2", version = L"2.15.29.4487", when = L"2026-01-02 03:04:05";
    std::vector<std::wstring> operations{L"Brightness(0.5EV)"};
    blocks["Operations History"].put_tag(
        "2026-01-02 03:04:05", vov::image::_meta_tag_write_history::create_tag(
                                   vov::image::_history_op(software, version, when, operations)));
    meta.put_tag("DPI", vov::image::_meta_tag_write_float::create_tag(300.f));
    meta.put_tag("Thumbnail", vov::image::_meta_tag_write_int::create_tag(42));
    // Samples no display could tell apart, so that bit-exactness is tested.
    image->channelb().data()[0] = 0x1.000002p-3f;
    image->channele().data()[1] = -0x1.fffffep-5f;
    return image;
}

inline std::unique_ptr<_historic_image> state_of(const vov::image::_internal_image& image) {
    return std::unique_ptr<_historic_image>(
        _historic_image::create(image, *_progress_reporter::get()));
}

// Planes, B0 and every tag of the two images are the same, bit for bit.
inline void expect_same_image(const vov::image::_internal_image& a,
                              const vov::image::_internal_image& b) {
    ASSERT_EQ(a.get_width(), b.get_width());
    ASSERT_EQ(a.get_height(), b.get_height());
    const size_t bytes = size_t(a.get_width()) * size_t(a.get_height()) * sizeof(float);
    EXPECT_EQ(std::memcmp(a.channelb().data(), b.channelb().data(), bytes), 0);
    EXPECT_EQ(std::memcmp(a.channele().data(), b.channele().data(), bytes), 0);
    EXPECT_EQ(std::memcmp(a.channelf().data(), b.channelf().data(), bytes), 0);
    const float B0a = a.get_B0(), B0b = b.get_B0();
    EXPECT_EQ(std::memcmp(&B0a, &B0b, sizeof B0a), 0);
    EXPECT_EQ(a.get_meta().get_format_blocks(), b.get_meta().get_format_blocks());
    EXPECT_EQ(static_cast<const vov::image::_meta_collection&>(a.get_meta()),
              static_cast<const vov::image::_meta_collection&>(b.get_meta()));
}

// The swap files that states made while TMPDIR named `folder` hold open.
// They have no name on disk; each is reached as /proc/self/fd/N.
inline std::vector<std::string> open_swap_files(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(e.path(), ec).string().rfind(folder + "/", 0) == 0)
            found.push_back(e.path().string());
    }
    return found;
}

// Temporary files go to `folder` while it lives.
class TmpDirIn {
public:
    explicit TmpDirIn(const std::string& folder) : m_old(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QByteArray::fromStdString(folder));
    }
    ~TmpDirIn() {
        if (m_old.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_old);
    }
    TmpDirIn(const TmpDirIn&) = delete;
    TmpDirIn& operator=(const TmpDirIn&) = delete;

private:
    QByteArray m_old;
};

}  // namespace vov_test
