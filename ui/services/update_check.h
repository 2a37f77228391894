#pragma once
// The update check: asks the maker's web server, at the organisation domain
// followed by "version_info/brxs.xml", for the newest version and tells the
// user the outcome. The main window owns one for its whole life (as its Qt
// child), connects Help > Check for updates... to check() and the signal
// isUpdateCheck(bool) to the action's setEnabled, so the action is off
// while a check runs; the first show of the window calls
// automaticCheckForUpdate(), which checks silently at most once a week
// ("Settings/CheckForUpdate/LastCheck").
//
// A newer version always shows the question box, whose "&Download" opens
// the domain followed by "update01.html" through the URL opener (and says
// so, as for every address, when nothing could open it); no newer
// version and a failure (no answer within 30 s, a status other than 200,
// XML that is not well formed) show their boxes after a manual check only.
// Boxes are titled with the application name, parented to the window and
// run through the modal seam.

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <chrono>

#include "core/services/update_version_reader.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/services/url_opener.h"

class QMessageBox;
class QNetworkAccessManager;
class QNetworkReply;

class _update_check : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kLastCheckKey = "Settings/CheckForUpdate/LastCheck";
    static constexpr std::chrono::milliseconds kTimeout{30000};

    explicit _update_check(QWidget* parent, urlOpener& urls = urlOpener::standard(),
                           modalRunner& boxes = modalRunner::standard());
    ~_update_check() override;

    // Where "&Download" opens the page, and how the boxes are run.
    void setUrlOpener(urlOpener& urls) { m_urls = &urls; }
    void setBoxRunner(modalRunner& boxes) { m_boxes = &boxes; }

    // The weekly check: the first call ever only stores the current date and
    // time; later, when more than 6 whole days lie between the stored one
    // and now, a silent check starts and the date and time are renewed.
    void automaticCheckForUpdate();

    // Where the newest version is asked for, and the download page.
    static QUrl versionUrl();
    static QUrl downloadUrl();

signals:
    // false when a check starts, true once it has ended.
    void isUpdateCheck(bool idle);

public slots:
    // Starts a check; `manual` when the user asked for it.
    void check(bool manual);
    void check() { check(true); }

private slots:
    void readData();
    void finished();

private:
    void updateAvailable();
    void updateNotAvailable();
    void updateCheckFailed();
    void showBox(QMessageBox& box);

    urlOpener* m_urls;
    modalRunner* m_boxes;
    QNetworkAccessManager* m_http;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    _update_version_reader m_reader;
    bool m_manual = true;
    bool m_failed = false;
};
