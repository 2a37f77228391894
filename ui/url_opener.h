#pragma once
// The seam through which the editor opens web pages in the desktop's
// browser. Production code uses standard(), which calls
// QDesktopServices::openUrl; tests put a recording double in its place, so
// that no browser starts and nothing reaches the network.

class QUrl;

class urlOpener {
public:
    virtual ~urlOpener();
    virtual bool open(const QUrl& url) = 0;
    // QDesktopServices::openUrl().
    static urlOpener& standard();
};
