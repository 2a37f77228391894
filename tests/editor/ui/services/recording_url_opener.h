#pragma once
// Test double of the URL-opener seam: records every URL instead of handing
// it to the desktop, and answers as a desktop with (or without) a browser
// and a document viewer would.

#include <QUrl>

#include <vector>

#include "ui/services/url_opener.h"

class urlRecorder : public urlOpener {
public:
    bool open(const QUrl& url) override {
        opened.push_back(url);
        return answer;
    }
    std::vector<QUrl> opened;
    // false: no program could be started for the address.
    bool answer = true;
};
