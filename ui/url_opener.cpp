/*
 * Gives urlOpener its out-of-line destructor and a process-wide default that passes each URL to
 * QDesktopServices.
 */
#include "ui/url_opener.h"

#include <QDesktopServices>
#include <QUrl>

urlOpener::~urlOpener() = default;

namespace {
class desktopUrlOpener : public urlOpener {
public:
    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};
}  // namespace

urlOpener& urlOpener::standard() {
    static desktopUrlOpener opener;
    return opener;
}
