// The editor's start-up pieces: the application object's collector of
// desktop open-file requests, the language choice, and the welcome dialog.

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileOpenEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTranslator>
#include <gtest/gtest.h>

#include "ui/application/application.h"
#include "ui/application/start_up_dlg.h"
#include "ui/application/translator_path.h"

namespace {

// Records a failure and returns null when the running application is not an Application; callers
// assert on the result before using it.
Application* application() {
    auto* app = qobject_cast<Application*>(QCoreApplication::instance());
    EXPECT_NE(app, nullptr) << "the test program runs on the editor's application object";
    return app;
}

// Delivers the posted open events, then the hand-over the first of them
// posted in turn.
void deliverOpenEvents() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

}  // namespace

TEST(ApplicationOpenEvents, FilesOpenedTogetherArriveAsOneList) {
    Application* app = application();
    ASSERT_NE(app, nullptr);
    // exportFinished carries the handed-on path list as its first argument.
    QSignalSpy exported(app, &Application::exportFinished);

    // Posted rather than sent, so both events wait in the queue and are collected before the
    // hand-over that follows them runs.
    QCoreApplication::postEvent(app, new QFileOpenEvent(QStringLiteral("/photos/a.jpg")));
    // A Cyrillic name with a space must arrive unchanged.
    QCoreApplication::postEvent(app, new QFileOpenEvent(QStringLiteral("/photos/снимок b.tif")));
    deliverOpenEvents();

    ASSERT_EQ(exported.size(), 1);
    EXPECT_EQ(exported[0][0].toStringList(),
              (QStringList{QStringLiteral("/photos/a.jpg"), QStringLiteral("/photos/снимок b.tif")}));
    EXPECT_TRUE(app->popFileNames().isEmpty()) << "handed-on paths are not kept";

    // A later request starts a new list.
    QCoreApplication::postEvent(app, new QFileOpenEvent(QStringLiteral("/photos/c.vav")));
    deliverOpenEvents();
    ASSERT_EQ(exported.size(), 2);
    EXPECT_EQ(exported[1][0].toStringList(), QStringList{QStringLiteral("/photos/c.vav")});
}

TEST(ApplicationOpenEvents, LaunchTimePathsCanBeTakenBeforeTheHandOver) {
    Application* app = application();
    ASSERT_NE(app, nullptr);
    QSignalSpy exported(app, &Application::exportFinished);

    // Sent, so the path is collected at once and popFileNames can take it before the hand-over
    // runs; the hand-over then finds nothing and emits an empty list.
    QFileOpenEvent open(QStringLiteral("/photos/first.jpg"));
    QCoreApplication::sendEvent(app, &open);
    EXPECT_EQ(app->popFileNames(), QStringList{QStringLiteral("/photos/first.jpg")});
    deliverOpenEvents();
    ASSERT_EQ(exported.size(), 1);
    EXPECT_TRUE(exported[0][0].toStringList().isEmpty());
}

TEST(TranslatorPath, OnlyRussianLoadsATranslation) {
    struct Case {
        const char* name;
        QVariant stored;  // invalid: no value
        bool russian;
    };
    // Only 1049, stored as a number or as text, gives a path. Any other value, or none, gives an
    // empty path, and loading that fails.
    const Case kCases[] = {
        {"Russian", 1049, true},
        {"Russian as text", QStringLiteral("1049"), true},
        {"English", 1033, false},
        {"German", 1031, false},
        {"no value", QVariant(), false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // An invalid QVariant stands for no stored value, so the key is removed.
        if (c.stored.isValid())
            QSettings().setValue("Settings/Current language", c.stored);
        else
            QSettings().remove("Settings/Current language");

        const QString path = getTranslatorPath();
        QTranslator translator;
        const bool loaded = translator.load(path, QString(), QString(), QString());
        EXPECT_EQ(loaded, c.russian) << path.toStdString();
        if (c.russian) {
            EXPECT_EQ(path, QStringLiteral(":/translations/translations/ru_RU.qm"));
            // Two contexts are checked, so the file must hold both the dialog's texts and the main
            // window's texts.
            EXPECT_EQ(translator.translate("StartUpDlg", "Batch processing"), QStringLiteral("Пакетная обработка"));
            EXPECT_EQ(translator.translate("MainWindow", "Merge to HDR"), QStringLiteral("Слияние в HDR"));
        } else {
            EXPECT_TRUE(path.isEmpty());
        }
    }
    // Removed so that later tests start without a stored language.
    QSettings().remove("Settings/Current language");
}

TEST(TranslatorPath, InstalledRussianReachesTheWelcomeDialog) {
    QSettings().setValue("Settings/Current language", 1049);
    QTranslator translator;
    ASSERT_TRUE(translator.load(getTranslatorPath(), QString(), QString(), QString()));
    // Installed before the dialog is built; its texts are read straight after construction.
    QCoreApplication::installTranslator(&translator);
    {
        // The block destroys the Russian dialog before its translator is removed. The dialog built
        // afterwards shows the English source text.
        StartUpDlg dialog(nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Добро пожаловать в REV Arozezor"));
        EXPECT_EQ(dialog.dontShowDialogCheck->text(), QStringLiteral("Не показывать это окно при запуске"));
    }
    QCoreApplication::removeTranslator(&translator);
    QSettings().remove("Settings/Current language");
    StartUpDlg english(nullptr);
    EXPECT_EQ(english.windowTitle(), QStringLiteral("Welcome to REV Arozezor"));
}

TEST(StartUpDlg, EachButtonClosesTheDialogAndEmitsItsSignal) {
    struct Case {
        const char* button;
        const char* signal;
    };
    // SIGNAL strings let one QSignalSpy per case watch that case's own signal, while the three
    // lambdas below record visibility for whichever signal fires.
    const Case kCases[] = {
        {"mergeButton", SIGNAL(mergeImage())},
        {"openButton", SIGNAL(openImage())},
        {"batchButton", SIGNAL(batchProcessing())},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.button);
        StartUpDlg dialog(nullptr);
        // Starts true, so a signal that is never emitted also fails the check below.
        bool visibleWhenEmitted = true;
        QObject::connect(&dialog, &StartUpDlg::mergeImage, [&] { visibleWhenEmitted = dialog.isVisible(); });
        QObject::connect(&dialog, &StartUpDlg::openImage, [&] { visibleWhenEmitted = dialog.isVisible(); });
        QObject::connect(&dialog, &StartUpDlg::batchProcessing, [&] { visibleWhenEmitted = dialog.isVisible(); });
        QSignalSpy spy(&dialog, c.signal);
        // Shown first, so hiding before the emit can be told apart from never having been shown.
        dialog.show();
        auto* button = dialog.findChild<QPushButton*>(c.button);
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(spy.size(), 1);
        EXPECT_FALSE(visibleWhenEmitted) << "closed before the signal";
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(StartUpDlg, TheCheckBoxTellsWhetherToShowTheDialogNextTime) {
    StartUpDlg dialog(nullptr);
    // The signal carries whether to show the dialog next time: checking the "don't show" box emits
    // false, and unchecking it emits true.
    QSignalSpy spy(&dialog, &StartUpDlg::startUpDlgStateChanged);
    dialog.dontShowDialogCheck->setChecked(true);
    dialog.dontShowDialogCheck->setChecked(false);
    ASSERT_EQ(spy.size(), 2);
    EXPECT_FALSE(spy[0][0].toBool());
    EXPECT_TRUE(spy[1][0].toBool());
}

TEST(StartUpDlg, KeepsItsLayoutSizeAndButtonPictures) {
    StartUpDlg dialog(nullptr);
    // Equal minimum and maximum sizes mean the user cannot resize the dialog; 463 by 255 is the
    // size it must keep.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "fixed size";
    EXPECT_EQ(dialog.size(), QSize(463, 255));
    for (QPushButton* button : {dialog.mergeButton, dialog.openButton, dialog.batchButton}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->icon().isNull()) << "the welcome pictures are compiled in";
        // 100 by 100 matches the size of the welcome button pictures themselves.
        EXPECT_EQ(button->iconSize(), QSize(100, 100));
    }
    // The label must carry the macOS small-size attribute.
    EXPECT_TRUE(dialog.label->testAttribute(Qt::WA_MacSmallSize));
}
