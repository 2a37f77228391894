/*
 * Provides the default opener, a single function-local desktop-backed instance returned to every
 * caller of standard(), and the message and warning box used when nothing could open an address.
 */
#include "ui/services/url_opener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "ui/window/main_window_prompts.h"

urlOpener::~urlOpener() = default;

namespace {
class desktopUrlOpener : public urlOpener {
public:
    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

// urlOpener is no QObject, so its texts are translated here under the "urlOpener" context.
QString tr(const char* text) { return QCoreApplication::translate("urlOpener", text); }
}  // namespace

urlOpener& urlOpener::standard() {
    static desktopUrlOpener opener;
    return opener;
}

QString urlOpener::failureText(const QUrl& url) {
    // A local file is named by its path with native separators; any other address is shown as a
    // URL.
    if (url.isLocalFile())
        return tr("No program could be started to show the file \"%1\".")
            .arg(QDir::toNativeSeparators(url.toLocalFile()));
    return tr("No web browser could be started to open the address %1.").arg(url.toString());
}

bool openOrTell(urlOpener& opener, const QUrl& url, QWidget* parent) {
    if (opener.open(url)) return true;
    _main_window_prompts::current().tell(parent, QMessageBox::Warning, tr("Warning"), urlOpener::failureText(url));
    return false;
}
