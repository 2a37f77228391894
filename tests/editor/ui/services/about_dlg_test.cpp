// The about box: its title, version and library lines, the logo's place in
// the fixed box, the licence link and OK.

#include "ui/services/about_dlg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include "recording_url_opener.h"

namespace {

// Sets the application's name and version for a test, and restores them.
class AboutDlgTest : public testing::Test {
protected:
    // Pinned because the title and version line are built from the application name and version.
    // The originals are saved in the members when the fixture is constructed, before SetUp runs.
    void SetUp() override {
        QCoreApplication::setApplicationName(QStringLiteral("REV Arozezor 2"));
        QCoreApplication::setApplicationVersion(QStringLiteral("2.15.29.4487"));
    }
    void TearDown() override {
        QCoreApplication::setApplicationName(m_name);
        QCoreApplication::setApplicationVersion(m_version);
    }

    static QLabel* label(const aboutDlg& dialog, const char* name) {
        // EXPECT rather than ASSERT so a missing label is recorded and null is returned; labelText
        // turns null into an empty string.
        auto* l = dialog.findChild<QLabel*>(name);
        EXPECT_NE(l, nullptr) << name;
        return l;
    }
    static QString labelText(const aboutDlg& dialog, const char* name) {
        const QLabel* l = label(dialog, name);
        return l ? l->text() : QString();
    }

    // Passed to each dialog; it records the URLs the dialog asks to open, so the tests can check
    // them without opening anything.
    urlRecorder urls;

private:
    QString m_name = QCoreApplication::applicationName();
    QString m_version = QCoreApplication::applicationVersion();
};

TEST_F(AboutDlgTest, TitleAndLines) {
    aboutDlg dialog(nullptr, urls);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About REV Arozezor 2"));
    EXPECT_EQ(labelText(dialog, "versionLabel"), QStringLiteral("REV Arozezor 2 64-bit version 2.15.29, build 4487"));
    EXPECT_EQ(labelText(dialog, "libraryLabel"), QStringLiteral("ZUZivu version 4.10.22.4387"));
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
}

TEST_F(AboutDlgTest, VersionLineShowsTheBuildOfFourPartsOnly) {
    struct Case {
        const char* version;
        const char* line;
    };
    // Four dot-separated parts show as three plus a build. Three or five parts are shown whole.
    // "2..29." splits into four parts, two of them empty, giving "2..29" and an empty build.
    const Case kCases[] = {
        {"2.15.29.4487", "REV Arozezor 2 64-bit version 2.15.29, build 4487"},
        {"2.15.29", "REV Arozezor 2 64-bit version 2.15.29"},
        {"2.15.29.4487.1", "REV Arozezor 2 64-bit version 2.15.29.4487.1"},
        {"2..29.", "REV Arozezor 2 64-bit version 2..29, build "},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.version);
        QCoreApplication::setApplicationVersion(QString::fromLatin1(c.version));
        aboutDlg dialog(nullptr, urls);
        EXPECT_EQ(labelText(dialog, "versionLabel"), QString::fromLatin1(c.line));
    }
}

TEST_F(AboutDlgTest, FixedBoxWithTheLogoCentred) {
    aboutDlg dialog(nullptr, urls);
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(508, 403));
    // Equal minimum and maximum sizes mean the box cannot be resized.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    const QLabel* logo = label(dialog, "logoLabel");
    ASSERT_NE(logo, nullptr);
    ASSERT_FALSE(logo->pixmap().isNull()) << "the logo is in the resources";
    EXPECT_EQ(logo->pixmap().size(), QSize(500, 128));
    EXPECT_EQ(logo->geometry(), QRect(4, 0, 500, 128));
    const QLabel* version = label(dialog, "versionLabel");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->geometry(), QRect(40, 140, 350, 16));
    struct Place {
        const char* name;
        QPoint at;
    };
    for (const Place& p : {Place{"libraryLabel", {40, 160}}, Place{"rightsLabel", {40, 180}},
                           Place{"legalLabel", {40, 220}}, Place{"licenseLabel", {40, 370}}}) {
        SCOPED_TRACE(p.name);
        const QLabel* l = label(dialog, p.name);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->pos(), p.at);
        // The legal label is checked afterwards to end above y 365, the OK button's top in the
        // Return test.
        EXPECT_LE(l->geometry().right(), dialog.width()) << "the text fits the box";
    }
    // The legal notice ends above the link and the OK button.
    EXPECT_LT(label(dialog, "legalLabel")->geometry().bottom(), 365);
}

// The link opens the installed licence as a local file, each time it is
// activated, and the box stays open.
TEST_F(AboutDlgTest, LicenseLinkOpensTheInstalledDocument) {
    aboutDlg dialog(nullptr, urls);
    dialog.show();
    QLabel* link = label(dialog, "licenseLabel");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->text().contains(QStringLiteral("View License Agreement")));
    // Two different link texts open the same file, so the link text does not choose the target.
    emit link->linkActivated(QStringLiteral("license"));
    emit link->linkActivated(QStringLiteral("something else"));
    ASSERT_EQ(urls.opened.size(), 2u);
    for (const QUrl& url : urls.opened) {
        SCOPED_TRACE(url.toString().toStdString());
        EXPECT_TRUE(url.isLocalFile());
        // Exactly three slashes: a local file URL with an empty host, not four.
        EXPECT_TRUE(url.toString().startsWith(QStringLiteral("file:///")));
        EXPECT_FALSE(url.toString().startsWith(QStringLiteral("file:////")));
        EXPECT_EQ(url.toLocalFile(), QCoreApplication::applicationDirPath() + QStringLiteral("/license_en.pdf"));
        const QFileInfo pdf(url.toLocalFile());
        EXPECT_TRUE(pdf.isFile()) << "the build puts the licence beside the program";
        EXPECT_GT(pdf.size(), 1000);
    }
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(AboutDlgTest, EnterClosesWithTheRejectResult) {
    aboutDlg dialog(nullptr, urls);
    // The result is set to Accepted beforehand, so reading Rejected afterwards proves OK rejects
    // rather than just leaving the default.
    dialog.setResult(QDialog::Accepted);
    dialog.show();
    auto* ok = dialog.findChild<QPushButton*>("okButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->geometry(), QRect(340, 365, 75, 25));
    // Return triggers the default button, OK.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(AboutDlgTest, RussianReachesTheTexts) {
    QTranslator translator;
    // Loaded from the resources. The dialog lives in an inner scope so it is destroyed before the
    // translator is removed.
    ASSERT_TRUE(translator.load(QStringLiteral(":/translations/translations/ru_RU.qm")));
    QCoreApplication::installTranslator(&translator);
    {
        aboutDlg dialog(nullptr, urls);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("О программе REV Arozezor 2"));
        EXPECT_EQ(labelText(dialog, "libraryLabel"), QStringLiteral("ZUZivu версия 4.10.22.4387"));
        EXPECT_TRUE(labelText(dialog, "licenseLabel").contains(QStringLiteral("Лицензионное соглашение")));
    }
    QCoreApplication::removeTranslator(&translator);
}

}  // namespace
