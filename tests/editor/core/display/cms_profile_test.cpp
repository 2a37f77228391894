// The monitor profile: reading profile files, the display's profile and its
// stand-in, the stored choice with its fall-backs, and the profile dialog.

#include "core/display/cms_profile.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QSettings>
#include <QStandardPaths>
#include <QWidget>
#include <gtest/gtest.h>

#include "editor/support/display_profile_double.h"
#include "support/error_text.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "ui/status_bar/cms_profile_dialog.h"
#include "ui/files/file_dialog_seam.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/init.h"

namespace {

using vov_test::kColordAdobeRGB;
using vov_test::kColordSRGB;

// Collects the lines of Qt's warning output while it lives.
class WarningRecorder {
public:
    // Points the shared sink at this recorder's list first, then installs record as Qt's handler
    // and keeps the handler it replaced so the destructor can put it back.
    WarningRecorder() { s_lines = &m_lines, m_previous = qInstallMessageHandler(&record); }
    // Restores the earlier handler before clearing the sink, so nothing is recorded once this
    // object is gone.
    ~WarningRecorder() {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList& lines() const { return m_lines; }

private:
    // Keeps only warnings, and only while a recorder is alive; messages of any type are not passed
    // on to the earlier handler.
    static void record(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg && s_lines) s_lines->append(text);
    }
    // Static because a Qt message handler is a plain function pointer with no slot for user data,
    // so record reaches the live recorder's list through this pointer.
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous;
};

// Initialises the library once per suite and clears both stored keys before and after each test,
// so a choice or list written by one test never reaches the next.
class CmsProfile : public testing::Test {
protected:
    static void SetUpTestSuite() { vov::init(); }
    void SetUp() override { clear_settings(); }
    void TearDown() override { clear_settings(); }
    static void clear_settings() {
        QSettings settings;
        // The stored monitor-profile choice; the next key holds the recent-profiles list, which is
        // kept apart from it.
        settings.remove("Settings/ICC Profile");
        settings.remove("ICC Profiles/ICCProfilesList");
    }

    // Writes the given bytes to a file of that name in the test's temporary folder and returns its
    // path as a QString, ready for the profile calls.
    QString file(const std::string& name, const std::string& bytes) const {
        const auto path = std::filesystem::path(m_folder.path()) / name;
        vov_test::write_bytes(path, bytes);
        return QString::fromStdString(path.string());
    }

    vov_test::TempFolder m_folder;
};

// Checks that the profile's data is exactly the file's bytes, and that a missing file is reported
// with one fixed message.
TEST_F(CmsProfile, ReadsTheWholeFileByteForByte) {
    // Covers an empty file, a single byte and files past a kilobyte.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(1024), std::size_t(2500)}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        // 7 is odd, so every 256 consecutive bytes take all 256 values, nul included; a reader
        // stopping at a nul or treating the data as text would fail. For example, byte 0 is 3 and
        // byte 1 is 10.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 + 3);
        const QString path = file("p" + std::to_string(size) + ".icc", bytes);
        const std::unique_ptr<_cms_profile> profile(_cms_profile::create(path.toStdWString()));
        EXPECT_EQ(profile->get_profile_data(), bytes);
    }
    // Creating from a missing path must throw; the comparison is against the error's text.
    EXPECT_EQ(vov_test::what_of([&] {
                  const QString missing = QString::fromStdString(m_folder.path() + "/missing.icc");
                  // Deleting the result keeps the object from leaking if create returned instead
                  // of throwing.
                  delete _cms_profile::create(missing.toStdWString());
              }),
              "Can't open profile data file");
}

// A file beyond the bound, or a device that never ends, is refused rather
// than read into memory; as the stored choice it falls back like a damaged one.
TEST_F(CmsProfile, RefusesFilesBeyondTheBound) {
    const auto at_bound = std::filesystem::path(m_folder.path()) / "at_bound.icc";
    const auto beyond = std::filesystem::path(m_folder.path()) / "beyond.icc";
    vov_test::write_bytes(at_bound, "");
    vov_test::write_bytes(beyond, "");
    // resize_file pads with zeros, so the two files are exactly at the bound and one byte past it
    // without writing their contents.
    std::filesystem::resize_file(at_bound, _cms_profile::kMaxProfileBytes);
    std::filesystem::resize_file(beyond, _cms_profile::kMaxProfileBytes + 1);

    const std::unique_ptr<_cms_profile> whole(_cms_profile::create(at_bound.wstring()));
    EXPECT_EQ(whole->get_profile_data().size(), _cms_profile::kMaxProfileBytes);
    // /dev/zero reports a size of zero yet never ends, so the bound must hold while reading, not
    // only from the file's reported size.
    for (const std::wstring& path : {beyond.wstring(), std::wstring(L"/dev/zero")}) {
        SCOPED_TRACE(QString::fromStdWString(path).toStdString());
        EXPECT_EQ(vov_test::what_of([&] { delete _cms_profile::create(path); }),
                  "Can't open profile data file");
    }

    // With an endless file as the stored choice, the current profile has to be the display's
    // AdobeRGB rather than an error.
    QSettings().setValue("Settings/ICC Profile", "/dev/zero");
    vov_test::FixedDisplayProfile display(kColordAdobeRGB);
    const std::unique_ptr<vov::color::_colorspace> space(_cms_profile::getCurrentMonitorProfile());
    const auto* icc = dynamic_cast<const vov::color::_colorspace_ICC*>(space.get());
    ASSERT_NE(icc, nullptr);
    EXPECT_EQ(icc->get_profile(), vov_test::read_file(kColordAdobeRGB.toStdString()));
}

TEST_F(CmsProfile, OpensNamesOutsideAsciiThroughTheFileSystemEncoding) {
    // Both the folder and the file name hold characters outside ASCII.
    const auto folder = std::filesystem::path(m_folder.path()) / "Profilé ß Ωmega";
    std::filesystem::create_directory(folder);
    const std::string srgb = vov_test::read_file(kColordSRGB.toStdString());
    ASSERT_FALSE(srgb.empty());
    vov_test::write_bytes(folder / "écran.icc", srgb);
    // The path goes from the native narrow string to a QString and then to a wide string; create
    // must turn it back into the file system's encoding for the file to be found.
    const QString path = QString::fromStdString((folder / "écran.icc").string());

    const std::unique_ptr<_cms_profile> profile(_cms_profile::create(path.toStdWString()));
    EXPECT_EQ(profile->get_profile_data(), srgb);

    // The same file chosen as the monitor profile is the one shown with.
    _cms_profile::setCurrentMonitorProfile(path);
    // The display reports AdobeRGB, so a fall-back would show up as bytes other than the chosen
    // sRGB file.
    vov_test::FixedDisplayProfile display(kColordAdobeRGB);
    EXPECT_EQ(_cms_profile::getCurrentMonitorProfileName(), path);
    const std::unique_ptr<vov::color::_colorspace> space(_cms_profile::getCurrentMonitorProfile());
    const auto* icc = dynamic_cast<const vov::color::_colorspace_ICC*>(space.get());
    ASSERT_NE(icc, nullptr);
    EXPECT_EQ(icc->get_profile(), srgb);
}

TEST_F(CmsProfile, TheDisplaysProfileOrTheStandInWithOneWarning) {
    {
        vov_test::FixedDisplayProfile display(kColordAdobeRGB);
        WarningRecorder warnings;
        EXPECT_EQ(_cms_profile::getDefaultMonitorProfileName(), kColordAdobeRGB);
        EXPECT_TRUE(warnings.lines().isEmpty());
    }
    vov_test::FixedDisplayProfile none;
    WarningRecorder warnings;
    EXPECT_EQ(_cms_profile::getDefaultMonitorProfileName(), kColordSRGB);
    EXPECT_EQ(warnings.lines(),
              QStringList{"warning: couldn't retrieve monitor profile, falling back to default "
                          "sRGB profile"});
    EXPECT_EQ(_cms_profile::fallbackProfileNames().front(), kColordSRGB);
}

// The stored choice, then the display's profile, then the built-in sRGB.
TEST_F(CmsProfile, ADeletedOrDamagedChoiceFallsBack) {
    const std::string srgb = vov_test::read_file(kColordSRGB.toStdString());
    const std::string adobe = vov_test::read_file(kColordAdobeRGB.toStdString());
    const QString text = file("notes.icc", "this is no profile\n");
    const QString empty = file("empty.icc", "");
    const QString chosen = file("chosen.icc", srgb);
    const QString missing = QString::fromStdString(m_folder.path() + "/deleted.icc");

    struct Case {
        const char* name;
        QString stored;
        QString display;
        const std::string* expected;  // null: the built-in sRGB
    };
    // The last case damages both levels: the choice is a text file and the display's profile is an
    // empty file, which leaves only the built-in sRGB.
    const Case cases[] = {
        {"usable choice", chosen, kColordAdobeRGB, &srgb},
        {"no choice", QString(), kColordAdobeRGB, &adobe},
        {"deleted choice", missing, kColordAdobeRGB, &adobe},
        {"text file chosen", text, kColordAdobeRGB, &adobe},
        {"empty file chosen", empty, kColordAdobeRGB, &adobe},
        {"damaged choice and display", text, empty, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings().setValue("Settings/ICC Profile", c.stored);
        vov_test::FixedDisplayProfile display(c.display);
        std::unique_ptr<vov::color::_colorspace> space;
        // A damaged or missing choice must not throw; the fall-back happens inside the call.
        ASSERT_NO_THROW(space.reset(_cms_profile::getCurrentMonitorProfile()));
        if (c.expected) {
            const auto* icc = dynamic_cast<const vov::color::_colorspace_ICC*>(space.get());
            ASSERT_NE(icc, nullptr);
            EXPECT_EQ(icc->get_profile(), *c.expected);
        } else {
            const auto* builtin = dynamic_cast<const vov::color::_colorspace_sRGB*>(space.get());
            ASSERT_NE(builtin, nullptr);
            EXPECT_TRUE(builtin->is_nonlinear());
        }
        // The setting itself is never changed by the fall-back.
        EXPECT_EQ(QSettings().value("Settings/ICC Profile").toString(), c.stored);
    }
}

// The name follows the same fall-back as the profile: a deleted choice reports the display's
// profile, while the stored path stays as it was.
TEST_F(CmsProfile, ADeletedChoiceNamesTheDisplaysProfile) {
    const QString missing = QString::fromStdString(m_folder.path() + "/deleted.icc");
    _cms_profile::setCurrentMonitorProfile(missing);
    vov_test::FixedDisplayProfile display(kColordAdobeRGB);
    EXPECT_EQ(_cms_profile::getCurrentMonitorProfileName(), kColordAdobeRGB);
    EXPECT_EQ(QSettings().value("Settings/ICC Profile").toString(), missing);
}

TEST_F(CmsProfile, TheRecentListAndTheChoiceAreStoredApart) {
    EXPECT_TRUE(_cms_profile::getMonitorProfileList().isEmpty());
    const QStringList list{kColordSRGB, kColordAdobeRGB};
    // Stores the list and also makes the first argument the stored choice.
    _cms_profile::setMonitorProfileList(kColordAdobeRGB, list);
    EXPECT_EQ(_cms_profile::getMonitorProfileList(), list);
    EXPECT_EQ(QSettings().value("Settings/ICC Profile").toString(), kColordAdobeRGB);

    // Clearing empties only the recent list; the stored choice under its own key survives.
    _cms_profile::clearMonitorProfile();
    EXPECT_TRUE(_cms_profile::getMonitorProfileList().isEmpty());
    EXPECT_EQ(QSettings().value("Settings/ICC Profile").toString(), kColordAdobeRGB);
}

// Records the dialog's arguments and answers a fixed path.
class RecordingFileDialog : public _file_dialog_seam {
public:
    // Installs itself as the dialog seam for its lifetime, so openColorProfile asks this object
    // instead of showing a real dialog; the destructor removes it.
    explicit RecordingFileDialog(QString answer) : m_answer(std::move(answer)) { install(this); }
    ~RecordingFileDialog() override { install(nullptr); }

    QString get_open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) const override {
        calls.push_back({parent, caption, dir, filter});
        return m_answer;
    }

    struct Call {
        QWidget* parent;
        QString caption, dir, filter;
    };
    // Mutable because get_open_file_name is a const override yet must record each call.
    mutable std::vector<Call> calls;

private:
    QString m_answer;
};

TEST_F(CmsProfile, TheProfileDialogStartsInTheTypesFolder) {
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    struct Case {
        int type;
        QString dir;
    };
    // Type 0 starts in the user folder under the home directory, type 1 in the Debian profile
    // folder, and 7, a code with no folder of its own, gets an empty start folder.
    const Case cases[] = {
        {0, home + "/.local/share/icc/"},
        {1, QString(vov_test::kDebianProfileFolder) + "/"},
        {7, QString()},
    };
    QWidget parent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RecordingFileDialog dialog(kColordSRGB);
        // Preset so that the dialog's answer visibly replaces it.
        QString path = "before";
        _cms_profile_dialog::openColorProfile(path, &parent, _cms_profile::_profile_type(c.type));
        EXPECT_EQ(path, kColordSRGB);
        // Exactly one dialog per openColorProfile call, with the parent, caption and filter passed
        // through unchanged.
        ASSERT_EQ(dialog.calls.size(), 1u);
        EXPECT_EQ(dialog.calls[0].parent, &parent);
        EXPECT_EQ(dialog.calls[0].dir, c.dir);
        EXPECT_EQ(dialog.calls[0].caption, "Open ICC profile");
        EXPECT_EQ(dialog.calls[0].filter, "ICC profiles (*.icc *.icm);;All Files (*.*)");
    }
    // A cancelled dialog answers an empty string, and the path is replaced by that empty string
    // rather than left as it was.
    RecordingFileDialog cancelled{QString()};
    QString path = "before";
    _cms_profile_dialog::openColorProfile(path, nullptr, _cms_profile::USER_PROFILES);
    EXPECT_TRUE(path.isEmpty());
}

}  // namespace
