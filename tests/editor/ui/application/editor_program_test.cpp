// The editor's program as a user starts it, without a window: the command
// line preset merge and the refusal to start without a display.

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

#include "core/presets/q_preset_manager.h"
#include "editor/support/editor_program.h"
#include "support/temp_folder.h"

using editor_test::runEditor;

TEST(EditorProgram, WithoutADisplayItSaysSoAndFails) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(var);
    const auto run = runEditor({}, env);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.exitCode, -1000) << "ended by a signal (Qt's abort) or did not start";
    EXPECT_TRUE(run.errors.contains("needs a graphical display")) << run.errors.toStdString();
}

TEST(EditorProgram, PresetMergeExitCodes) {
    vov_test::TempFolder dir;
    const QString folder = QString::fromStdString(dir.path());
    QSettings().remove("Settings/Presets");

    // A source file with one Tint preset, saved where the user's presets go
    // and then moved aside.
    _preset_item tint(_preset_item::e_operation_type::OT_TINT);
    tint.set_description("Warm");
    tint.set_kind(PKT_USER);
    tint.set_param("hue", "45");
    const QString kept = QPresetManager::getPresetsPath();
    QPresetManager::setPresetsPath(folder + "/source.xml");
    QPresetManager source;
    source.merge({tint});
    ASSERT_TRUE(source.savePresets());
    QSettings().remove("Settings/Presets");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(var);

    struct Case {
        const char* name;
        QStringList args;
        int exitCode;  // as the system reports it: -1 becomes 255
    };
    const Case kCases[] = {
        {"unreadable presets file", {"-preset_merge", folder + "/missing.xml"}, 255},
        {"merged into the user's presets", {"-PRESET_MERGE", folder + "/source.xml"}, 0},
        {"merged into a new folder", {"-preset_merge", folder + "/source.xml", folder + "/new"}, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto run = runEditor(c.args, env);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
    }
    QPresetManager user;
    ASSERT_TRUE(user.openPresets(kept));
    EXPECT_EQ(user.getPresets(), QList<_preset_item>{tint});
    // The program's own settings keep the new path.
    QSettings program("ZUZ", "REV Arozezor 2");
    EXPECT_EQ(program.value("Settings/Presets").toString(), folder + "/new/REV Arozezor/presets/presets.xml");
    EXPECT_TRUE(QFile::exists(folder + "/new/REV Arozezor/presets/presets.xml"));
    program.remove("Settings/Presets");
}
