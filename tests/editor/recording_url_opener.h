#pragma once
// Test double of the URL-opener seam: records every URL instead of handing
// it to the desktop.

#include <QUrl>

#include <vector>

#include "ui/url_opener.h"

class urlRecorder : public urlOpener {
public:
    bool open(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<QUrl> opened;
};
