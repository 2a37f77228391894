#pragma once
// The web pages of the Help menu: the maker's home page and the feedback
// form, both under the organisation domain set at start-up.
//
// The main window's Help slots are one line each:
//
//   void MainWindow::_visitHomepage_slot() { helpPages::visitHomepage(); }
//   void MainWindow::_provideFeedback_slot() { helpPages::provideFeedback(); }

#include <QUrl>

#include "ui/url_opener.h"

class helpPages {
public:
    static constexpr const char* kHomepage = "fromapp.html";
    static constexpr const char* kFeedback = "feedback.html";

    // The organisation domain directly followed by page; a domain written
    // without a scheme is taken as a web address.
    static QUrl pageUrl(const char* page);
    static bool visitHomepage(urlOpener& opener = urlOpener::standard());
    static bool provideFeedback(urlOpener& opener = urlOpener::standard());
};
