#include "ui/services/help_pages.h"

#include <QCoreApplication>

QUrl helpPages::pageUrl(const char* page) {
    const QString text = QCoreApplication::organizationDomain() + QLatin1String(page);
    const QUrl url(text);
    // "maker.example/" alone would be a relative file path, which the desktop
    // opens as a local file.
    return url.scheme().isEmpty() ? QUrl::fromUserInput(text) : url;
}

bool helpPages::visitHomepage(urlOpener& opener, QWidget* parent) {
    return openOrTell(opener, pageUrl(kHomepage), parent);
}

bool helpPages::provideFeedback(urlOpener& opener, QWidget* parent) {
    return openOrTell(opener, pageUrl(kFeedback), parent);
}
