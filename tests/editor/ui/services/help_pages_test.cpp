/*
 * Checks that both help pages are built from the organization domain and handed to the URL-opener
 * seam instead of the desktop, and that each call is recorded in order: homepage first, feedback
 * second. The fixture saves the domain in SetUp and restores it in TearDown, because the test
 * changes an application-wide value.
 */
#include <QCoreApplication>
#include <QUrl>
#include <gtest/gtest.h>

#include "editor/ui/services/recording_url_opener.h"
#include "ui/services/help_pages.h"

namespace {

class HelpPages : public testing::Test {
protected:
    void SetUp() override { saved = QCoreApplication::organizationDomain(); }
    void TearDown() override { QCoreApplication::setOrganizationDomain(saved); }
    QString saved;
};

TEST_F(HelpPages, OpenTheMakersPagesThroughTheSeam) {
    struct Case {
        const char* domain;
        const char* homepage;
        const char* feedback;
    };
    const Case kCases[] = {
        {"https://maker.example/", "https://maker.example/fromapp.html",
         "https://maker.example/feedback.html"},
        // Without a scheme the domain is still a web address, not a local file.
        {"maker.example/", "http://maker.example/fromapp.html",
         "http://maker.example/feedback.html"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.domain);
        QCoreApplication::setOrganizationDomain(c.domain);
        // A fresh recorder for each case means opened holds exactly this case's two addresses, so
        // index 0 is the homepage and index 1 is the feedback page.
        urlRecorder opener;
        EXPECT_TRUE(helpPages::visitHomepage(opener, nullptr));
        EXPECT_TRUE(helpPages::provideFeedback(opener, nullptr));
        ASSERT_EQ(opener.opened.size(), 2u);
        EXPECT_EQ(opener.opened[0].toString(), c.homepage);
        EXPECT_EQ(opener.opened[1].toString(), c.feedback);
    }
}

}  // namespace
