// What a save in the window leaves of the protection of the file it
// replaces: Save over a private photograph keeps it private, Save As over a
// read-only file (after the user agreed to replace it) keeps it read-only,
// and a new file gets the usual bits of a new file.

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include <string>

#include <gtest/gtest.h>

#include "core/files/supported_file_formats.h"
#include "editor/support/main_window_fixture.h"

namespace {

unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : ~0u;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SaveProtection : public MainWindowTest {};

TEST_F(SaveProtection, ASaveKeepsTheBitsOfTheFileItReplaces) {
    enum class how { save, saveAsChosen, saveAsTyped };
    struct Case {
        const char* what;
        how by;
        const char* file;  // as chosen or typed, in the test's folder
        int replaced;      // the bits of the file replaced, -1 for none
        unsigned expected;
    };
    const Case kCases[] = {
        {"Save over a private photograph", how::save, "photo.vav", 0600, 0600},
        {"Save As over a read-only file, after Replace?", how::saveAsTyped, "edited", 0444, 0444},
        {"Save As onto a file the dialog asked about", how::saveAsChosen, "edited.vav", 0640, 0640},
        {"Save As to a new file", how::saveAsChosen, "new.vav", -1, 0644},
    };
    const mode_t oldMask = ::umask(022);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        openSavedPhoto();
        const QString written = dir.filePath(c.by == how::saveAsTyped ? QString(c.file) + ".vav" : c.file);
        if (written != dir.filePath("photo.vav")) QFile::remove(written);
        if (c.replaced >= 0) {
            if (!QFile::exists(written)) {
                QFile file(written);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("an earlier file");
            }
            ASSERT_EQ(::chmod(QFile::encodeName(written).constData(), mode_t(c.replaced)), 0);
        }
        const QByteArray before = contentOf(written);
        prompts.answer = QMessageBox::Yes;
        files.answer = dir.filePath(c.file);
        files.filter_answer = _supported_file_formats(FA_SAVE, FT_NONE).get_filter(FT_VAV);

        if (c.by == how::save)
            window->action(_window_action::Save)->trigger();
        else
            EXPECT_TRUE(window->saveAs());

        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(prompts.questions.size(), c.by == how::saveAsTyped ? 1u : 0u);
        EXPECT_FALSE(window->isModified());
        EXPECT_EQ(window->savedFileName().toStdString(), written.toStdString());
        EXPECT_FALSE(contentOf(written) == before) << "the file is written";
        EXPECT_EQ(modeOf(written), c.expected);
    }
    ::umask(oldMask);
}

}  // namespace
