// The about box: the program's icon, name and version as the application
// object reports them, and a Close button that ends it.

#include "ui/about_dlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Sets the application's name and version for a test, and restores them.
class AboutDlgTest : public testing::Test {
protected:
    // A fixed name and version, so the expected title and label texts are known exactly.
    void SetUp() override {
        QCoreApplication::setApplicationName(QStringLiteral("REV Arozezor 2"));
        QCoreApplication::setApplicationVersion(QStringLiteral("2.15.29.4487"));
    }
    // The application name and version are process-wide, so the values held before the test are
    // put back for the tests that follow.
    void TearDown() override {
        QCoreApplication::setApplicationName(m_name);
        QCoreApplication::setApplicationVersion(m_version);
    }

    // Finds a label by object name; a missing one records a failure and yields an empty string, so
    // the test goes on to its other checks.
    static QString labelText(const aboutDlg& dialog, const char* name) {
        const auto* label = dialog.findChild<QLabel*>(name);
        EXPECT_NE(label, nullptr) << name;
        return label ? label->text() : QString();
    }

private:
    // Initialised when the fixture is made, before SetUp() changes them, so these hold the values
    // to restore.
    QString m_name = QCoreApplication::applicationName();
    QString m_version = QCoreApplication::applicationVersion();
};

TEST_F(AboutDlgTest, ShowsTheProgramsIconNameAndVersion) {
    aboutDlg dialog(nullptr);
    EXPECT_TRUE(dialog.isModal());
    // The title is the translated "About" followed by the application name set in SetUp().
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About REV Arozezor 2"));
    EXPECT_EQ(labelText(dialog, "nameLabel"), QStringLiteral("REV Arozezor 2"));
    EXPECT_EQ(labelText(dialog, "versionLabel"), QStringLiteral("Version 2.15.29.4487"));
    const auto* icon = dialog.findChild<QLabel*>("iconLabel");
    ASSERT_NE(icon, nullptr);
    // The pixmap is expected to be shown 64 pixels wide.
    EXPECT_FALSE(icon->pixmap().isNull()) << "the program's icon is in the resources";
    EXPECT_EQ(icon->pixmap().width(), 64);
}

TEST_F(AboutDlgTest, TheNameIsReadWhenTheBoxIsMade) {
    // Set after SetUp() and before the dialog exists: the labels show these only if the dialog
    // reads them when it is constructed.
    QCoreApplication::setApplicationName(QStringLiteral("Ärozezor «β»"));
    QCoreApplication::setApplicationVersion(QStringLiteral("9.0"));
    aboutDlg dialog(nullptr);
    EXPECT_EQ(labelText(dialog, "nameLabel"), QStringLiteral("Ärozezor «β»"));
    EXPECT_EQ(labelText(dialog, "versionLabel"), QStringLiteral("Version 9.0"));
}

TEST_F(AboutDlgTest, CloseEndsTheBox) {
    aboutDlg dialog(nullptr);
    dialog.show();
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    ASSERT_NE(close, nullptr);
    // Clicking Close is expected to end the dialog, so it is no longer visible.
    close->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AboutDlgTest, RussianReachesTitleAndVersion) {
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/translations/translations/ru_RU.qm")));
    // Installed only for this test and removed at its end, so later tests get the untranslated
    // texts.
    QCoreApplication::installTranslator(&translator);
    {
        // The dialog lives in its own block, so it is destroyed before the translator is removed.
        aboutDlg dialog(nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("О программе REV Arozezor 2"));
        EXPECT_EQ(labelText(dialog, "versionLabel"), QStringLiteral("Версия 2.15.29.4487"));
    }
    QCoreApplication::removeTranslator(&translator);
}

}  // namespace
