// The update check against a local HTTP server on 127.0.0.1: the weekly
// rule, the version comparison, the answers of the server and the boxes
// they bring, and the end of a check that gets no answer.

#include <QAction>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/services/update_version_reader.h"
#include "local_http_server.h"
#include "editor/support/main_window_fixture.h"
#include "editor/support/recording_modal_runner.h"
#include "recording_url_opener.h"
#include "ui/services/update_check.h"

namespace {

// Builds a server answer in the form the checker reads: an info root holding the version element
// with the given version attribute. The date attribute comes along, but no test here looks at it.
QByteArray versionBody(const char* version) {
    return QByteArray("<?xml version=\"1.0\"?>\n<info>\n  <ZUZStudio version=\"") + version +
           "\" date=\"2026-01-01\"/>\n</info>\n";
}

// One box the checker showed.
struct shownBox {
    QString name;
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QStringList buttons;
};

class UpdateCheck : public testing::Test {
protected:
    void SetUp() override {
        m_domain = QCoreApplication::organizationDomain();
        m_name = QCoreApplication::applicationName();
        m_version = QCoreApplication::applicationVersion();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QCoreApplication::setOrganizationDomain(server.domain());
        QCoreApplication::setApplicationName(QStringLiteral("REV Arozezor 2"));
        QCoreApplication::setApplicationVersion(QStringLiteral("2.15.29.4487"));
        QSettings().remove(QLatin1String(_update_check::kLastCheckKey));
        // Records each box's name, icon, title, text and button labels. It then clicks the button
        // whose text equals answer, or rejects the box when none matches; while answer is empty,
        // every box is rejected.
        boxes.on_shown = [this](QDialog& dialog, QObject&) {
            auto& box = static_cast<QMessageBox&>(dialog);
            shownBox seen{box.objectName(), box.icon(), box.windowTitle(), box.text(), {}};
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* b : box.buttons()) {
                seen.buttons << b->text();
                if (b->text() == answer) chosen = b;
            }
            shown.push_back(seen);
            if (chosen)
                chosen->click();
            else
                box.reject();
        };
        // The checker is made last, once the domain and the runner are ready, and it gets the
        // recording opener and runner in place of the desktop.
        checker = std::make_unique<_update_check>(nullptr, urls, boxes);
    }
    void TearDown() override {
        checker.reset();
        QSettings().remove(QLatin1String(_update_check::kLastCheckKey));
        QCoreApplication::setOrganizationDomain(m_domain);
        QCoreApplication::setApplicationName(m_name);
        QCoreApplication::setApplicationVersion(m_version);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::DefaultProxy);
    }

    // Runs the event loop until the check has ended.
    bool waitForEnd(QSignalSpy& idle, int ms = 10000) {
        // A check emits isUpdateCheck(false) when it starts and isUpdateCheck(true) when it ends,
        // so the check is over once the latest recorded emission carries true.
        return QTest::qWaitFor([&] { return !idle.isEmpty() && idle.last().at(0).toBool(); }, ms);
    }

    localHttpServer server;
    urlRecorder urls;
    recordingModalRunner boxes;
    QString answer;  // the button the box double clicks
    std::vector<shownBox> shown;
    std::unique_ptr<_update_check> checker;

private:
    QString m_domain, m_name, m_version;
};

TEST(UpdateVersion, NewerIsComparedNumberByNumber) {
    struct Case {
        const char* application;
        const char* server;
        bool newer;
    };
    const Case kCases[] = {
        {"2.15.29.4487", "2.15.29.4488", true},
        {"2.15.29.4487", "2.15.29", false},
        {"2.15.29.4487", "3", true},
        {"2.16.0.1", "2.15.30", false},
        {"2.15.29.4487", "2.16", true},
        {"2.15.29.4487", "2.15", false},
        {"2.15.29.4487", "2.15.29.4487", false},
        {"2.15.29.4487", "", false},
        {"2.15.29.4487", "2.15.x.9999", false},   // a part that is no number counts as 0
        {"2.15.29.4487", "2.15.30abc", false},
        {"2.15.29.4487", "2.15.100", true},       // numbers, not texts
        {"2.15.29.4487", "99999999999999999999", false},  // too long a number is 0
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.application) + " vs " + c.server);
        EXPECT_EQ(_update_version_reader::isNewer(QString::fromLatin1(c.application), QString::fromLatin1(c.server)),
                  c.newer);
    }
}

// The padding alone fills kMaxAnswerBytes, so adding the real body afterwards pushes the total
// past the bound, and parse fails before the element is ever seen.
TEST(UpdateVersion, AnAnswerLongerThanTheBoundFails) {
    const QByteArray padding(_update_version_reader::kMaxAnswerBytes, ' ');
    _update_version_reader reader;
    reader.addData("<info>" + padding);
    reader.addData(versionBody("2.16"));
    EXPECT_EQ(reader.parse(), _update_version_reader::Failed);
    EXPECT_TRUE(reader.errorText().contains(QStringLiteral("longer than")));

    // The element found before the bound counts, whatever follows.
    reader.clear();
    reader.addData(versionBody("2.16"));
    ASSERT_EQ(reader.parse(), _update_version_reader::Found);
    reader.addData(padding);
    EXPECT_EQ(reader.parse(), _update_version_reader::Found);
    EXPECT_EQ(reader.version(), QStringLiteral("2.16"));
}

TEST(UpdateVersion, ReaderTakesTheBodyInPieces) {
    _update_version_reader reader;
    const QByteArray body = versionBody("2.16.1.5000");
    // Feeds the body seven bytes at a time and parses after each piece; no partial parse may
    // report Failed, and the loop stops early once Found is reported.
    for (qsizetype i = 0; i + 7 < body.size(); i += 7) {
        reader.addData(body.mid(i, 7));
        const auto status = reader.parse();
        ASSERT_NE(status, _update_version_reader::Failed) << "a premature end is no error";
        if (status == _update_version_reader::Found) break;
    }
    reader.addData(body.mid(body.size() / 7 * 7));
    EXPECT_EQ(reader.parse(), _update_version_reader::Found);
    EXPECT_EQ(reader.version(), QStringLiteral("2.16.1.5000"));

    // A later document without the element keeps the version found before.
    reader.clear();
    reader.addData("<info><other version=\"9\"/></info>");
    EXPECT_EQ(reader.parse(), _update_version_reader::NeedMore);
    EXPECT_EQ(reader.version(), QStringLiteral("2.16.1.5000"));

    // The closing info tag does not match the open element and sits after the newline, so
    // errorLine reports 2, counting lines from 1.
    reader.clear();
    reader.addData("<info>\n<ZUZ x=\"1\"></info>");
    EXPECT_EQ(reader.parse(), _update_version_reader::Failed);
    EXPECT_EQ(reader.errorLine(), 2);
    EXPECT_FALSE(reader.errorText().isEmpty());
}

// On a first run, with no stored date, the automatic check only stores the current time. The 300
// ms wait gives a request time to reach the server, and none may arrive.
TEST_F(UpdateCheck, FirstStartOnlyStoresTheDate) {
    const QDateTime before = QDateTime::currentDateTime();
    checker->automaticCheckForUpdate();
    const QDateTime stored = QSettings().value(QLatin1String(_update_check::kLastCheckKey)).toDateTime();
    EXPECT_GE(stored.toSecsSinceEpoch(), before.toSecsSinceEpoch());
    QTest::qWait(300);
    EXPECT_TRUE(server.paths.empty());
}

// Six days after the last check nothing happens; seven days after, a silent
// check starts and the date is renewed before the answer, whatever it is.
TEST_F(UpdateCheck, ChecksSilentlyOnceAWeek) {
    struct Case {
        int days;
        int status;
        bool checks;
    };
    // The stored date is read right after the call, before any waiting, so a later value shows it
    // was renewed within the call itself. The 404 case shows that a failed answer keeps the
    // renewal and, being silent, shows no box.
    for (const Case c : {Case{6, 200, false}, Case{7, 200, true}, Case{7, 404, true}, Case{30, 200, true}}) {
        SCOPED_TRACE(testing::Message() << c.days << " days, status " << c.status);
        server.paths.clear();
        shown.clear();
        server.status = c.status;
        server.body = versionBody("2.15.29.4487");
        const QDateTime last = QDateTime::currentDateTime().addDays(-c.days);
        QSettings().setValue(QLatin1String(_update_check::kLastCheckKey), last);
        QSignalSpy idle(checker.get(), &_update_check::isUpdateCheck);
        checker->automaticCheckForUpdate();
        const QDateTime stored = QSettings().value(QLatin1String(_update_check::kLastCheckKey)).toDateTime();
        if (!c.checks) {
            EXPECT_EQ(stored, last);
            EXPECT_TRUE(idle.isEmpty());
            QTest::qWait(200);
            EXPECT_TRUE(server.paths.empty());
            continue;
        }
        EXPECT_GT(stored, last) << "renewed before the answer";
        ASSERT_TRUE(waitForEnd(idle));
        // Exactly one request, for the version file under the organization domain.
        EXPECT_EQ(server.paths, std::vector<QByteArray>{"/version_info/brxs.xml"});
        EXPECT_TRUE(shown.empty()) << "a silent check without news shows nothing";
    }
}

// What each answer shows after a manual and after an automatic check.
TEST_F(UpdateCheck, AnswersAndTheirBoxes) {
    // Each answer is run as a manual check and then as an automatic one. Every manual case shows a
    // box, but automatic checks show one only when the server's version is newer.
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        const char* manual;     // the box's object name; null: none
        const char* automatic;
    };
    const Case kCases[] = {
        {"newer", 200, versionBody("2.15.29.4488"), "updateAvailableBox", "updateAvailableBox"},
        {"same", 200, versionBody("2.15.29.4487"), "noUpdateBox", nullptr},
        {"older", 200, versionBody("2.15.28.9999"), "noUpdateBox", nullptr},
        {"no element", 200, "<info/>", "noUpdateBox", nullptr},
        {"not found", 404, versionBody("9"), "updateFailedBox", nullptr},
        {"malformed", 200, "<info>\n<ZUZ></info>", "updateFailedBox", nullptr},
    };
    for (const auto& c : kCases) {
        for (const bool manual : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (manual ? ", manual" : ", automatic"));
            shown.clear();
            server.status = c.status;
            server.body = c.body;
            QSignalSpy idle(checker.get(), &_update_check::isUpdateCheck);
            checker->check(manual);
            // isUpdateCheck(false) is emitted inside check itself, before any answer can arrive.
            ASSERT_EQ(idle.size(), 1);
            EXPECT_FALSE(idle.at(0).at(0).toBool());
            ASSERT_TRUE(waitForEnd(idle));
            EXPECT_EQ(idle.size(), 2);
            const char* expected = manual ? c.manual : c.automatic;
            if (!expected) {
                EXPECT_TRUE(shown.empty());
                continue;
            }
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].name, QLatin1String(expected));
            // Every box carries the application name as its title.
            EXPECT_EQ(shown[0].title, QStringLiteral("REV Arozezor 2"));
        }
    }
}

TEST_F(UpdateCheck, TheThreeBoxes) {
    struct Case {
        int status;
        QByteArray body;
        QMessageBox::Icon icon;
        const char* text;
        QStringList buttons;
    };
    const Case kCases[] = {
        {200, versionBody("3"), QMessageBox::Question,
         "An updated version of REV Arozezor 2 is available for download.", {"&Download", "&Cancel"}},
        {200, versionBody("2"), QMessageBox::Information,
         "There are no updates at this time, you have the latest version.", {"OK"}},
        {404, "", QMessageBox::Critical, "Check for updates has failed. Try again later.", {"OK"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        shown.clear();
        server.status = c.status;
        server.body = c.body;
        QSignalSpy idle(checker.get(), &_update_check::isUpdateCheck);
        checker->check();
        ASSERT_TRUE(waitForEnd(idle));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].icon, c.icon);
        EXPECT_EQ(shown[0].text, QLatin1String(c.text));
        // Both lists are sorted, so only the set of button labels is compared, not their order in
        // the box.
        QStringList buttons = shown[0].buttons;
        buttons.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(buttons, expected);
    }
    EXPECT_TRUE(urls.opened.empty()) << "closing the question box opens nothing";
}

// The newer-version box appears even for an automatic check (false). Clicking Download opens the
// update page under the organization domain.
TEST_F(UpdateCheck, DownloadOpensTheUpdatePage) {
    server.body = versionBody("2.16");
    answer = QStringLiteral("&Download");
    QSignalSpy idle(checker.get(), &_update_check::isUpdateCheck);
    checker->check(false);
    ASSERT_TRUE(waitForEnd(idle));
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0], QUrl(server.domain() + "update01.html"));

    // The spy from the first check is reused. check emits false at once, so waitForEnd waits for
    // the new true instead of seeing the old one; Cancel opens nothing, so the count stays at one.
    answer = QStringLiteral("&Cancel");
    checker->check();
    ASSERT_TRUE(waitForEnd(idle));
    EXPECT_EQ(urls.opened.size(), 1u);
}

// A malformed body is reported on the message output with its line.
TEST_F(UpdateCheck, MalformedBodyWarnsWithLineAndText) {
    // Static, because qInstallMessageHandler takes a plain function, so the lambda cannot capture
    // a local list.
    static QStringList warnings;
    warnings.clear();
    // Only warnings that start with XML are kept, so other Qt output does not count. The previous
    // handler is restored before any assertion could return early.
    const auto previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg && text.startsWith(QStringLiteral("XML"))) warnings << text;
    });
    server.body = "<info>\n\n<ZUZStudio version=\"3\"\n</info>";
    QSignalSpy idle(checker.get(), &_update_check::isUpdateCheck);
    checker->check();
    const bool ended = waitForEnd(idle);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(ended);
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("XML ERROR: 4 : \""))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].endsWith(QLatin1Char('"')));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, QStringLiteral("updateFailedBox"));
}

// The domain is moved away from the fixture's server to port 1. A connection that fails ends a
// manual check with the failure box, just as a 404 does.
TEST_F(UpdateCheck, NoServerIsAFailure) {
    QCoreApplication::setOrganizationDomain(QStringLiteral("http://127.0.0.1:1/"));
    QSignalSpy idle(checker.get(), &_update_check::isUpdateCheck);
    checker->check();
    ASSERT_TRUE(waitForEnd(idle));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, QStringLiteral("updateFailedBox"));
}

// A server that takes the request and never answers: after 30 s the check
// ends as a failure and an action tied to the checker is enabled again.
TEST_F(UpdateCheck, NoAnswerWithinThirtySecondsIsAFailure) {
    // The silent server takes the request but never answers, so only the checker's 30 s timeout
    // can end the check. The 45 s wait leaves room above that, and 29.9 s allows for timer
    // rounding.
    EXPECT_EQ(_update_check::kTimeout, std::chrono::seconds(30));
    server.silent = true;
    QAction action(nullptr);
    // The action follows isUpdateCheck: the false at the start disables it, and the true at the
    // end enables it again.
    QObject::connect(checker.get(), &_update_check::isUpdateCheck, &action, &QAction::setEnabled);
    QSignalSpy idle(checker.get(), &_update_check::isUpdateCheck);
    QElapsedTimer clock;
    clock.start();
    checker->check();
    EXPECT_FALSE(action.isEnabled());
    ASSERT_TRUE(waitForEnd(idle, 45000));
    EXPECT_GE(clock.elapsed(), 29900);
    // A single request shows the checker did not retry while it waited.
    EXPECT_EQ(server.paths.size(), 1u);
    EXPECT_TRUE(action.isEnabled());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, QStringLiteral("updateFailedBox"));
}

// The window's Help > Check for updates... is off while its check runs.
class UpdateCheckWindow : public MainWindowTest {
protected:
    // Uses the main window's own checker, with the domain pointed at the local server. The URL
    // opener is replaced by the recorder, and the box runner by one that rejects every box.
    void SetUp() override {
        MainWindowTest::SetUp();
        m_domain = QCoreApplication::organizationDomain();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QCoreApplication::setOrganizationDomain(server.domain());
        window->setUrlOpener(urls);
        boxes.on_shown = [](QDialog& box, QObject&) { box.reject(); };
        ASSERT_NE(window->updateCheck(), nullptr);
        window->updateCheck()->setBoxRunner(boxes);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        QCoreApplication::setOrganizationDomain(m_domain);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::DefaultProxy);
    }
    localHttpServer server;
    urlRecorder urls;
    recordingModalRunner boxes;

private:
    QString m_domain;
};

// Triggering the action starts a manual check. The action is off as soon as trigger returns, and
// it is back on once the single request is answered and its one box is rejected.
TEST_F(UpdateCheckWindow, TheActionIsOffWhileACheckRuns) {
    server.body = versionBody("2.0");
    QAction* action = window->action(_window_action::CheckUpdates);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_FALSE(action->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return action->isEnabled(); }, 10000));
    EXPECT_EQ(server.paths.size(), 1u);
    EXPECT_EQ(boxes.calls, 1) << "the manual check tells that there is nothing new";
}

// A download page that nothing opened is told as every other address.
TEST_F(UpdateCheckWindow, ADownloadPageNothingOpenedIsTold) {
    // Version 9 brings the download box, the runner clicks Download, and the recorder refuses the
    // address. The window should then warn with urlOpener::failureText for that address.
    server.body = versionBody("9");
    urls.answer = false;
    boxes.on_shown = [](QDialog& box, QObject&) {
        for (QAbstractButton* b : static_cast<QMessageBox&>(box).buttons())
            if (b->text() == QStringLiteral("&Download")) b->click();
    };
    window->action(_window_action::CheckUpdates)->trigger();
    // Waits on the prompt rather than on the check's end, because the warning only follows the
    // Download click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.messages.empty(); }, 10000));
    ASSERT_EQ(urls.opened.size(), 1u);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(prompts.messages[0].text, urlOpener::failureText(urls.opened[0]));
}

}  // namespace
