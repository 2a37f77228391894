// Addresses the desktop could not open, from the real main window: Help >
// Visit Homepage and Provide feedback and the about box's licence link each
// tell the user, naming the web address or the document's path, instead of
// doing nothing visible.

#include <QCoreApplication>
#include <QLabel>

#include <functional>

#include <gtest/gtest.h>

#include "editor/support/main_window_fixture.h"
#include "editor/ui/services/recording_url_opener.h"
#include "ui/services/about_dlg.h"

namespace {

// Fixture on the real main window, with the recorder as its URL opener and a fixed organization
// domain, so the expected messages can spell out full addresses. TearDown restores the domain
// before the window is torn down.
class UrlFailures : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        domain = QCoreApplication::organizationDomain();
        QCoreApplication::setOrganizationDomain("https://maker.example/");
        window->setUrlOpener(urls);
    }
    void TearDown() override {
        QCoreApplication::setOrganizationDomain(domain);
        MainWindowTest::TearDown();
    }
    urlRecorder urls;
    QString domain;
};

TEST_F(UrlFailures, NameWhatCouldNotBeOpened) {
    // The licence link opens a PDF in the executable's folder, so its expected message names that
    // path.
    const QString license = QCoreApplication::applicationDirPath() + "/license_en.pdf";
    struct Case {
        const char* name;
        std::function<void(MainWindow&, urlOpener&)> click;
        QString told;
    };
    const Case kCases[] = {
        {"Visit Homepage", [](MainWindow& w, urlOpener&) { w.action(_window_action::Homepage)->trigger(); },
         "No web browser could be started to open the address https://maker.example/fromapp.html."},
        {"Provide feedback", [](MainWindow& w, urlOpener&) { w.action(_window_action::Feedback)->trigger(); },
         "No web browser could be started to open the address https://maker.example/feedback.html."},
        {"the licence link",
         [](MainWindow& w, urlOpener& opener) {
             // The about box is built on the stack with the test's opener, and the licence label's
             // link signal is emitted directly instead of clicking.
             aboutDlg about(&w, opener);
             emit about.findChild<QLabel*>("licenseLabel")->linkActivated("license");
         },
         "No program could be started to show the file \"" + license + "\"."},
    };
    // Each action runs with the recorder answering true and then false. Either way, exactly one
    // address is opened; only the refusal leaves a Warning prompt with the expected text.
    for (const bool opens : {true, false}) {
        urls.answer = opens;
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + (opens ? " opened" : " not opened"));
            prompts.messages.clear();
            urls.opened.clear();
            c.click(*window, urls);
            EXPECT_EQ(urls.opened.size(), 1u);
            if (opens) {
                EXPECT_TRUE(prompts.messages.empty());
                continue;
            }
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].icon, QMessageBox::Warning);
            EXPECT_EQ(prompts.messages[0].text, c.told);
        }
    }
}

}  // namespace
