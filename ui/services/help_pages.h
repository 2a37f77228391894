#pragma once
// The web pages of the Help menu: the maker's home page and the feedback
// form, both under the organisation domain set at start-up. A page that no
// browser could open is named in a message box over the window.
//
// The main window's Help slots are one line each:
//
//   void MainWindow::_visitHomepage_slot() { helpPages::visitHomepage(*m_urls, this); }
//   void MainWindow::_provideFeedback_slot() { helpPages::provideFeedback(*m_urls, this); }

#include <QUrl>

#include "ui/services/url_opener.h"

class helpPages {
public:
    static constexpr const char* kHomepage = "fromapp.html";
    static constexpr const char* kFeedback = "feedback.html";

    // The organisation domain directly followed by page; a domain written
    // without a scheme is taken as a web address.
    static QUrl pageUrl(const char* page);
    static bool visitHomepage(urlOpener& opener, QWidget* parent);
    static bool provideFeedback(urlOpener& opener, QWidget* parent);
};
