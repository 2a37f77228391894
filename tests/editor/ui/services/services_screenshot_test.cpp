// Pictures of the presets manager with rows, the about box and the update
// check's three boxes, drawn under Xvfb and saved as PNG files in the build
// folder for a look by eye; each must show drawn widgets.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "core/presets/q_preset_manager.h"
#include "local_http_server.h"
#include "editor/support/recording_modal_runner.h"
#include "recording_url_opener.h"
#include "editor/support/window_picture.h"
#include "support/temp_folder.h"
#include "ui/services/about_dlg.h"
#include "ui/presets/q_preset_dialog.h"
#include "ui/services/update_check.h"

namespace {

using T = vov::ui::common_types::_operation_type;


// The fixture fails early unless the platform is xcb, because the pictures need real drawing. It
// pins the application name and version so the about box and the update boxes show fixed text.
// TearDown puts back the old name, version and domain, including the domain that UpdateBoxes
// changes.
class ServicesScreenshotEnv : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with the xcb platform";
        m_name = QCoreApplication::applicationName();
        m_version = QCoreApplication::applicationVersion();
        m_domain = QCoreApplication::organizationDomain();
        QCoreApplication::setApplicationName(QStringLiteral("REV Arozezor 2"));
        QCoreApplication::setApplicationVersion(QStringLiteral("2.15.29.4487"));
    }
    void TearDown() override {
        QCoreApplication::setApplicationName(m_name);
        QCoreApplication::setApplicationVersion(m_version);
        QCoreApplication::setOrganizationDomain(m_domain);
    }

private:
    QString m_name, m_version, m_domain;
};

TEST_F(ServicesScreenshotEnv, PresetsManager) {
    vov_test::TempFolder folder;
    // Points the preset store at a temporary folder, so the rows written here never reach the
    // user's presets file.
    QPresetManager::setPresetsPath(QString::fromStdString(folder.path()) + "/presets.xml");
    QPresetManager manager;
    const std::pair<T::e_operation_type, const char*> presets[] = {
        {T::OT_TINT, "Warm evening"},  {T::OT_CROP, "Square"},           {T::OT_SHADOW_HIGHLIGHT, "Open shadows"},
        {T::OT_SATURATION, "Vivid"},   {T::OT_LOCAL_CONTRAST, "Crisp"},  {T::OT_WHITE_BALANCE, "Daylight"},
        {T::OT_RESIZE, "Web 1600"},    {T::OT_NOISE_ELIMINATION, "Night"},
    };
    for (const auto& [type, name] : presets) {
        _preset_item item(type);
        item.set_description(QString::fromUtf8(name));
        // Crop is stored as a constant preset and every other entry as a user preset, so the
        // picture shows both kinds.
        item.set_kind(type == T::OT_CROP ? PKT_CONST : PKT_USER);
        item.set_param("value", "1");
        manager.insertPresetItem(item);
    }
    ASSERT_TRUE(manager.savePresets());
    QPresetDialog dialog(nullptr);
    dialog.show();
    // A row is selected and the row count is checked before the picture is taken, so the image
    // shows all eight rows with one highlighted.
    dialog.tablePresets->selectRow(2);
    ASSERT_EQ(dialog.tablePresets->rowCount(), 8);
    vov_test::saveWindowPicture(dialog, "presets_manager");
    // Clears the Settings/Presets key so that later tests start without a stored presets entry.
    QSettings().remove("Settings/Presets");
}

TEST_F(ServicesScreenshotEnv, AboutBox) {
    urlRecorder urls;
    aboutDlg dialog(nullptr, urls);
    dialog.show();
    vov_test::saveWindowPicture(dialog, "about_box");
}

TEST_F(ServicesScreenshotEnv, UpdateBoxes) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    localHttpServer server;
    QCoreApplication::setOrganizationDomain(server.domain());
    urlRecorder urls;
    recordingModalRunner boxes;
    QString name;
    // Each box is pictured under the current case's name and then rejected, so the check ends
    // without opening any address.
    boxes.on_shown = [&](QDialog& box, QObject&) {
        vov_test::saveWindowPicture(box, name);
        box.reject();
    };
    _update_check checker(nullptr, urls, boxes);
    struct Case {
        const char* name;
        int status;
        QByteArray body;
    };
    const Case kCases[] = {
        {"update_available", 200, "<info><ZUZStudio version=\"2.16.0.5000\"/></info>"},
        {"update_none", 200, "<info><ZUZStudio version=\"2.15.29.4487\"/></info>"},
        {"update_failed", 404, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        name = QString::fromLatin1(c.name);
        server.status = c.status;
        server.body = c.body;
        const int before = boxes.calls;
        QSignalSpy idle(&checker, &_update_check::isUpdateCheck);
        checker.check();
        // A check emits isUpdateCheck once as it starts and once as it ends, so two emissions on
        // this fresh spy mean that this case's box has been shown and closed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return idle.size() == 2; }, 10000));
        // The runner is shared across cases, so its running total is compared with the count taken
        // before this check: exactly one box per case.
        EXPECT_EQ(boxes.calls, before + 1);
    }
    QNetworkProxy::setApplicationProxy(QNetworkProxy::DefaultProxy);
}

}  // namespace
