/*
 * Tests the recent image list, the recent colour profile list and the theme menu, each of which
 * reads and writes its state through QSettings. Image paths go to a list of ten entries under one
 * settings key, newest first. Profiles go through _cms_profile's monitor profile list, where the
 * default display profile stays last. Themes store an index and set the application's style sheet.
 * ListOwner stands in for the windows: the actions made by the lists and the menu reach its slots,
 * which record what they were asked for. The fixtures remove the settings keys they touch, so no
 * test sees another test's lists or theme.
 */
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/display/cms_profile.h"
#include "editor/support/display_profile_double.h"
#include "ui/application/editor_art.h"
#include "ui/status_bar/recent_files_icc.h"
#include "ui/window/recent_files_images.h"
#include "ui/window/theme_menu.h"

namespace {

// The settings key the image list is created with and stores its paths under; the fixture clears
// it before and after each test.
const char* const kImagesKey = "Recent Files/recentFileList";

// Stands in for the lists' owners: records what their entries ask for.
class ListOwner : public QWidget {
    Q_OBJECT
public:
    // Filled by the slots below with the data of each triggered action, so a test can check which
    // path or profile an entry asks for.
    QStringList opened, profiles;
    int backgrounds = 0;
    // The current theme at the moment the background slot runs, or -1 until it has run. It shows
    // whether the theme had already changed when the owner was told.
    int themeOnBackground = -1;
public slots:
    // The sender is the triggered entry; its data holds the full path, not the shortened text the
    // entry shows.
    void _open_recent_file_slot() { opened << qobject_cast<QAction*>(sender())->data().toString(); }
    void color_profile_slot() { profiles << qobject_cast<QAction*>(sender())->data().toString(); }
    void themeChangeBackground() {
        ++backgrounds;
        themeOnBackground = themeMenu::currentTheme();
    }
};

// The lists keep a fixed set of actions and hide the unused ones, so only the visible ones are
// entries.
QStringList visibleTexts(const _recent_files& list) {
    QStringList out;
    for (QAction* action : list.actions())
        if (action->isVisible()) out << action->text();
    return out;
}

QStringList numbered(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << QString("/photos/img%1.jpg").arg(i);
    return out;
}

struct RecentImages : ::testing::Test {
    ListOwner owner;
    QMenu menu;
    _recent_files_images list{&owner, 10, kImagesKey};
    RecentImages() {
        QSettings().remove(kImagesKey);
        // Puts the ten entry actions and a separator into the menu, 11 actions in all.
        list.createRecentMenu(&menu);
    }
    ~RecentImages() override { QSettings().remove(kImagesKey); }
    QStringList stored() const { return QSettings().value(kImagesKey).toStringList(); }
};

}  // namespace

TEST_F(RecentImages, EmptyListShowsNoEntryAndNoSeparator) {
    EXPECT_EQ(list.actions().size(), 10);
    EXPECT_TRUE(visibleTexts(list).isEmpty());
    EXPECT_FALSE(list.separator()->isVisible());
    EXPECT_EQ(menu.actions().size(), 11);
}

TEST_F(RecentImages, AddingMovesThePathToTheFrontOnce) {
    list.addRecentFile("/photos/a.jpg");
    list.addRecentFile("/photos/b.jpg");
    list.addRecentFile("/photos/a.jpg");
    // Adding a again moves it to the front instead of adding a second copy.
    EXPECT_EQ(stored(), QStringList({"/photos/a.jpg", "/photos/b.jpg"}));
    // Entries are numbered from 1, with an & before the number.
    EXPECT_EQ(visibleTexts(list), QStringList({"&1 /photos/a.jpg", "&2 /photos/b.jpg"}));
    EXPECT_TRUE(list.separator()->isVisible());
    // The comparison is exact: another spelling is another entry.
    list.addRecentFile("/photos/A.jpg");
    EXPECT_EQ(stored().size(), 3);
}

// Every edit names the document's file again: the settings file, which each
// write replaces and syncs to disk, is written only when the list changes.
TEST_F(RecentImages, TheFrontPathAgainLeavesTheSettingsFileAlone) {
    list.addRecentFile("/photos/a.jpg");
    list.addRecentFile("/photos/b.jpg");
    const QString file = QSettings().fileName();
    // Gives the file's inode, or 0 when stat fails. Because a write replaces the file, a new inode
    // means the file was written again.
    const auto inode = [&file] {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t written = inode();
    ASSERT_NE(written, ino_t(0));
    // b is already first, so the list is unchanged and the file keeps its inode.
    list.addRecentFile("/photos/b.jpg");
    EXPECT_EQ(inode(), written);
    EXPECT_EQ(visibleTexts(list), QStringList({"&1 /photos/b.jpg", "&2 /photos/a.jpg"}));
    // Moving a to the front changes the list, so the file is rewritten.
    list.addRecentFile("/photos/a.jpg");
    EXPECT_NE(inode(), written);
    EXPECT_EQ(stored(), QStringList({"/photos/a.jpg", "/photos/b.jpg"}));
}

TEST_F(RecentImages, TheOldestDropsPastTheMaximum) {
    for (const QString& path : numbered(1, 10)) list.addRecentFile(path);
    list.addRecentFile("/photos/img11.jpg");
    // img1, the oldest, drops out; the list is stored newest first, hence the reversal.
    QStringList expected = numbered(2, 11);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(stored(), expected);
    EXPECT_TRUE(visibleTexts(list).back().startsWith("&10 /photos/img2.jpg"));

    // A longer stored list is cut by the next addition.
    QSettings().setValue(kImagesKey, numbered(1, 14));
    list.addRecentFile("/photos/new.jpg");
    // The 14 stored entries are cut to the new path and the first nine old ones: ten in all.
    EXPECT_EQ(stored(), QStringList({"/photos/new.jpg"}) + numbered(1, 9));
}

TEST_F(RecentImages, EntriesShowAbsoluteOrShortenedPathsAndOpenTheFullOne) {
    // 82 characters (1 + 70 + 11), shown as its first 60 followed by "...".
    const QString longPath = "/" + QString(70, QChar(u'd')) + "/sunset.tif";
    struct Case { QString path; QString shown; };
    const Case cases[] = {
        {"/photos/Łódź/ночь.jpg", "/photos/Łódź/ночь.jpg"},
        {"relative/shot.jpg", "/relative/shot.jpg"},
        {longPath, longPath.left(60) + "..."},
    };
    // A relative path is shown from the working folder, which is "/" here so
    // that the folder the tests run in cannot make the path long.
    const QString workingFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent("/"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(list.strippedName(c.path), c.shown);
    }
    // Restores the working folder so that later tests see the folder they started in.
    QDir::setCurrent(workingFolder);
    list.addRecentFile(longPath);
    // The entry shows the shortened text but opens the full path from its data.
    list.actions().front()->trigger();
    EXPECT_EQ(owner.opened, QStringList({longPath}));
}

TEST_F(RecentImages, EnableMenuReachesEveryEntry) {
    for (const QString& path : numbered(1, 10)) list.addRecentFile(path);
    list.setEnableMenu(false);
    for (QAction* action : list.actions()) EXPECT_FALSE(action->isEnabled());
    list.setEnableMenu(true);
    for (QAction* action : list.actions()) EXPECT_TRUE(action->isEnabled());
}

namespace {

struct RecentProfiles : ::testing::Test {
    // Made with the sRGB id, which the list then uses as its default profile, as the first profile
    // test shows.
    vov_test::FixedDisplayProfile display{vov_test::kColordSRGB};
    ListOwner owner;
    QMenu menu;
    _recent_files_icc list{&owner, 10};
    RecentProfiles() { clear(); }
    ~RecentProfiles() override { clear(); }
    // Clears both the stored profile list and the current profile, before and after each test.
    static void clear() {
        QSettings().remove("ICC Profiles/ICCProfilesList");
        QSettings().remove("Settings/ICC Profile");
    }
    // The data of the checked entries; the group is exclusive, so there is at most one.
    QStringList checkedData() const {
        QStringList out;
        for (QAction* action : list.actions())
            if (action->isChecked()) out << action->data().toString();
        return out;
    }
};

}  // namespace

TEST_F(RecentProfiles, AnEmptyListGetsTheDefaultProfileChecked) {
    QSignalSpy changed(&list, &_recent_files_icc::colorspaceChanged);
    list.createRecentMenu(&menu);
    list.addDefRecentFile();
    // The empty list gets only the default profile, which is checked and reported once by
    // colorspaceChanged.
    EXPECT_EQ(_cms_profile::getMonitorProfileList(), QStringList({vov_test::kColordSRGB}));
    EXPECT_EQ(visibleTexts(list), QStringList({"sRGB"}));
    EXPECT_EQ(checkedData(), QStringList({vov_test::kColordSRGB}));
    EXPECT_EQ(changed.count(), 1);

    list.addDefRecentFile();  // not empty any more: nothing
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(RecentProfiles, NewProfilesEnterAtTheFrontAndTheDefaultStaysLast) {
    QStringList full;
    for (char c = 'A'; c <= 'I'; ++c) full << QString("/icc/%1.icc").arg(c);
    full << vov_test::kColordSRGB;
    _cms_profile::setMonitorProfileList(vov_test::kColordSRGB, full);
    list.createRecentMenu(&menu);

    list.addRecentFile("/icc/P.icc");
    // P enters at the front and A to H follow. I, the ninth, drops so that the list stays at ten
    // with the default still last.
    QStringList expected = QStringList({"/icc/P.icc"}) + full.mid(0, 8) + QStringList({vov_test::kColordSRGB});
    EXPECT_EQ(_cms_profile::getMonitorProfileList(), expected);
    EXPECT_EQ(QSettings().value("Settings/ICC Profile").toString(), "/icc/P.icc");

    // Choosing the default moves it to the end, untrimmed.
    _cms_profile::setMonitorProfileList(vov_test::kColordSRGB,
                                        QStringList({vov_test::kColordSRGB, "/icc/A.icc"}));
    list.addRecentFile(vov_test::kColordSRGB);
    EXPECT_EQ(_cms_profile::getMonitorProfileList(), QStringList({"/icc/A.icc", vov_test::kColordSRGB}));
}

TEST_F(RecentProfiles, TheCurrentExistingProfileIsCheckedAndEntriesReachTheOwner) {
    list.createRecentMenu(&menu);
    list.addDefRecentFile();
    list.addRecentFile(vov_test::kColordAdobeRGB);
    EXPECT_EQ(visibleTexts(list), QStringList({"AdobeRGB1998", "sRGB"}));
    // The newly added profile is the current one and is checked; the default stays listed after
    // it.
    EXPECT_EQ(checkedData(), QStringList({vov_test::kColordAdobeRGB}));
    EXPECT_TRUE(list.group()->isExclusive());

    // The second entry is the default; triggering it hands its data to the owner's profile slot.
    list.actions().at(1)->trigger();
    EXPECT_EQ(owner.profiles, QStringList({vov_test::kColordSRGB}));

    // Clearing leaves the default alone, and current.
    list._clear_list_slot();
    EXPECT_EQ(_cms_profile::getMonitorProfileList(), QStringList({vov_test::kColordSRGB}));
    EXPECT_EQ(checkedData(), QStringList({vov_test::kColordSRGB}));
    EXPECT_EQ(visibleTexts(list), QStringList({"sRGB"}));
}

TEST_F(RecentProfiles, AVanishedCurrentProfileLeavesTheDefaultChecked) {
    list.createRecentMenu(&menu);
    list.addDefRecentFile();
    list.addRecentFile("/nonexistent/gone.icc");
    // The entry is listed by its base name, yet with its file absent the check stays on the
    // default.
    EXPECT_EQ(visibleTexts(list), QStringList({"gone", "sRGB"}));
    EXPECT_EQ(checkedData(), QStringList({vov_test::kColordSRGB}));
}

namespace {

struct ThemeMenu : ::testing::Test {
    ListOwner window;
    QMenu view;
    // Removes the stored theme and the application's sheet, which the tests change, so later tests
    // start from the system look.
    ~ThemeMenu() override {
        QSettings().remove("Settings/Style");
        qApp->setStyleSheet(QString());
    }
    QStringList checkedTexts(themeMenu& themes) const {
        QStringList out;
        // Themes are indexed 0 to 2, and 2 is the system theme, as the tests below show.
        for (int t = 0; t < 3; ++t)
            if (themes.getAction(t)->isChecked()) out << themes.getAction(t)->text();
        return out;
    }
};

QStringList captured;
// Collects the text of every Qt message while it is installed; each one later becomes a test
// failure.
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& text) { captured << text; }

}  // namespace

TEST_F(ThemeMenu, AnUnknownStoredThemeGivesTheSystemLook) {
    QSettings().setValue("Settings/Style", 7);
    qApp->setStyleSheet("QWidget { color: red; }");
    auto* themes = new themeMenu(&window);
    // The stored 7 is returned as read, but no such theme exists: the system theme is checked, 2
    // is stored and the sheet is emptied.
    EXPECT_EQ(themes->createThemeMenu(&view), 7);
    EXPECT_EQ(checkedTexts(*themes), QStringList({"System Theme"}));
    EXPECT_EQ(QSettings().value("Settings/Style").toInt(), 2);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    ASSERT_EQ(view.actions().size(), 1);
    // Only one entry is added to the view menu, not the three theme actions.
    EXPECT_EQ(view.actions().front()->text(), "Display &Theme");
}

TEST_F(ThemeMenu, EachThemeAppliesItsSheetBeforeTheWindowRepaints) {
    QSettings().remove("Settings/Style");
    auto* themes = new themeMenu(&window);
    EXPECT_EQ(themes->createThemeMenu(&view), 2);
    EXPECT_EQ(checkedTexts(*themes), QStringList({"System Theme"}));

    struct Case { int theme; const char* file; QString colour; };
    const Case cases[] = {{0, "/DarkGrey.qss", "#3e3c3b"}, {1, "/LightGrey.qss", "#d2d3d4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(themeMenu::styleSheetPath(c.theme), QCoreApplication::applicationDirPath() + c.file);
        const int before = window.backgrounds;
        // One trigger calls the owner's background slot once, and the theme the slot reads there
        // is already the new one.
        themes->getAction(c.theme)->trigger();
        EXPECT_EQ(window.backgrounds, before + 1);
        EXPECT_EQ(window.themeOnBackground, c.theme);
        EXPECT_EQ(QSettings().value("Settings/Style").toInt(), c.theme);
        EXPECT_EQ(checkedTexts(*themes), QStringList({themes->getAction(c.theme)->text()}));
        EXPECT_TRUE(qApp->styleSheet().contains(c.colour));
    }
    themes->getAction(2)->trigger();
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(themeMenu::currentTheme(), 2);
}

// Qt parses an application sheet only when a widget is polished and says
// nothing but a warning about a fault, so each sheet is parsed here on the
// widgets it styles, and every picture it names must be compiled in.
TEST_F(ThemeMenu, TheSheetsParseAndTheirPicturesExist) {
    initEditorArt();
    for (int theme : {0, 1}) {
        QFile file(themeMenu::styleSheetPath(theme));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString sheet = QString::fromLatin1(file.readAll());
        SCOPED_TRACE(file.fileName().toStdString());

        captured.clear();
        // The handler is installed only while the sheet is set and parsed. The previous handler is
        // restored before the failures are reported.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
        qApp->setStyleSheet(sheet);
        QMenu menu;
        menu.addAction("Entry")->setCheckable(true);
        QPushButton button("OK", &window);
        // Polishing makes Qt parse the sheet for a menu with a checkable entry and for a push
        // button, the widgets the sheet styles.
        menu.ensurePolished();
        button.ensurePolished();
        qInstallMessageHandler(previous);
        for (const QString& line : captured) ADD_FAILURE() << line.toStdString();

        // Captures what lies between "url(" and ")"; "none" names no picture and is skipped.
        const QRegularExpression url("url\\(([^)]+)\\)");
        for (auto it = url.globalMatch(sheet); it.hasNext();) {
            const QString picture = it.next().captured(1);
            if (picture != "none") { EXPECT_TRUE(QFile::exists(picture)) << picture.toStdString(); }
        }
    }
}

#include "recent_files_test.moc"
