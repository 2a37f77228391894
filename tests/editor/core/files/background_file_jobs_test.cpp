// File work behind the window's thread: replacements in the order given,
// each file replaced whole, a failed one silent and harmless to the ones
// after it; descriptors closed there; the presets read or saved only after
// the replacements given before.

#include "core/files/background_file_jobs.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <QFile>
#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include "core/presets/q_preset_manager.h"
#include "support/temp_folder.h"

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

class BackgroundFileJobs : public testing::Test {
protected:
    void TearDown() override {
        jobs.flush();
        QSettings().remove("Settings/Presets");
    }
    QString path(const char* name) const { return QString::fromStdString(folder.path()) + "/" + name; }

    vov_test::TempFolder folder;
    _background_file_jobs& jobs = _background_file_jobs::instance();
};

TEST_F(BackgroundFileJobs, WritesInOrderAndAFailureStopsNothing) {
    jobs.replace(path("a.txt"), "first, and longer than the second");
    jobs.replace(path("b.txt"), "b");
    jobs.replace(path("no/such/folder/c.txt"), "lost");
    jobs.replace(path("a.txt"), "second");
    jobs.flush();
    EXPECT_EQ(contents(path("a.txt")), "second");  // replaced whole, not overwritten in part
    EXPECT_EQ(contents(path("b.txt")), "b");
    EXPECT_EQ(contents(path("no/such/folder/c.txt")), "(none)");
}

// As a swap file goes: deleted, its last descriptor handed over.
TEST_F(BackgroundFileJobs, ClosesTheDescriptorsItIsGiven) {
    const std::string name = QFile::encodeName(path("swap")).toStdString();
    const int fd = ::open(name.c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::unlink(name.c_str()), 0);
    const auto held = [&name] {
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (std::filesystem::read_symlink(e.path(), ec).string().rfind(name, 0) == 0) return true;
        }
        return false;
    };
    ASSERT_TRUE(held());
    jobs.close(fd);
    jobs.flush();
    EXPECT_FALSE(held());
}

// The recent preset is saved behind the window's thread; whoever opens or
// saves the presets next sees it or comes after it.
TEST_F(BackgroundFileJobs, PresetsSavedLaterAreSeenByTheNextReaderAndWriter) {
    QPresetManager::setPresetsPath(path("presets.xml"));
    _preset_item recent(_preset_item::e_operation_type::OT_TINT);
    recent.set_kind(PKT_RECENT);
    recent.set_param("chroma", "20");
    QPresetManager mine;
    mine.insertPresetItem(recent);
    mine.savePresetsLater();
    QPresetManager reader;
    ASSERT_TRUE(reader.openPresets());
    EXPECT_EQ(reader.getPresets(), QList<_preset_item>{recent});

    mine.clear();
    mine.savePresetsLater();
    ASSERT_TRUE(reader.savePresets());  // after the empty list: the recent preset stays
    QPresetManager last;
    ASSERT_TRUE(last.openPresets());
    EXPECT_EQ(last.getPresets(), QList<_preset_item>{recent});
}

}  // namespace
