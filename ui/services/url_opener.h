#pragma once
// The seam through which the editor opens web pages in the desktop's
// browser and documents in its viewer. Production code uses standard(),
// which calls QDesktopServices::openUrl; tests put a recording double in its
// place, so that no browser starts and nothing reaches the network.
//
//   openOrTell(urls, helpPages::pageUrl(helpPages::kHomepage), window);

#include <QString>

class QUrl;
class QWidget;

class urlOpener {
public:
    virtual ~urlOpener();
    // False when no program could be started for the address.
    virtual bool open(const QUrl& url) = 0;
    // QDesktopServices::openUrl().
    static urlOpener& standard();
    // What the user is told when nothing opened the address: the web
    // address, or a local file's path, that could not be opened.
    static QString failureText(const QUrl& url);
};

// Opens the address; when nothing could, says so in a message box over
// `parent` (through _main_window_prompts), so that the user can open it
// another way. False then.
bool openOrTell(urlOpener& opener, const QUrl& url, QWidget* parent);
