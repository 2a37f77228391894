/*
 * Runs one HTTP GET for the version document at a time, feeds the body to the version reader piece
 * by piece as it arrives, and decides in finished() which box to show. check() cancels any reply
 * still running, resets the state, emits isUpdateCheck(false) and starts a single-shot deadline.
 * readData and the deadline mark the check failed and abort the reply. finished() stops the
 * deadline, reads any remaining data, lets go of the reply, shows the outcome and emits
 * isUpdateCheck(true) last.
 */
#include "ui/services/update_check.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSettings>

#include "ui/services/help_pages.h"

namespace {

constexpr const char* kVersionPage = "version_info/brxs.xml";
constexpr const char* kDownloadPage = "update01.html";
constexpr int kHttpOk = 200;
// Checks a week apart: more than this many whole days.
constexpr qint64 kDaysBetweenChecks = 6;

}  // namespace

_update_check::_update_check(QWidget* parent, urlOpener& urls, modalRunner& boxes)
    : QWidget(parent), m_urls(&urls), m_boxes(&boxes), m_http(new QNetworkAccessManager(this)) {
    setObjectName("updateCheck");
    // The widget is never shown; the boxes are parented to its parentWidget().
    hide();
    m_deadline.setSingleShot(true);
    // A coarse timer may fire up to 5 % early.
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // No answer in time: the check ends as a failure.
        m_failed = true;
        if (m_reply) m_reply->abort();
    });
}

_update_check::~_update_check() {
    // Disconnected first, so the aborted reply's signals no longer reach a check that is being
    // destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QUrl _update_check::versionUrl() { return helpPages::pageUrl(kVersionPage); }

QUrl _update_check::downloadUrl() { return helpPages::pageUrl(kDownloadPage); }

void _update_check::automaticCheckForUpdate() {
    QSettings settings;
    const QString key = QLatin1String(kLastCheckKey);
    const QDateTime now = QDateTime::currentDateTime();
    if (!settings.contains(key)) {
        // The first start checks nothing.
        settings.setValue(key, now);
        return;
    }
    // daysTo counts calendar days: stored on the 1st and now on the 7th gives 6, so nothing
    // happens; on the 8th it gives 7 and a check starts.
    if (settings.value(key).toDateTime().daysTo(now) <= kDaysBetweenChecks) return;
    check(false);
    // Renewed as soon as the check starts, whatever its outcome.
    settings.setValue(key, now);
}

void _update_check::check(bool manual) {
    if (m_reply) {
        // A check still running gives way to the new one without a word.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_manual = manual;
    m_failed = false;
    emit isUpdateCheck(false);
    // Emptied so that data from an earlier check does not mix with the new body.
    m_reader.clear();
    QNetworkRequest request(versionUrl());
    m_reply = m_http->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &_update_check::readData);
    connect(m_reply, &QNetworkReply::finished, this, &_update_check::finished);
    // Restarted on every check, so each one gets the full 30 s.
    m_deadline.start(kTimeout);
}

void _update_check::readData() {
    // After a failure, later pieces are ignored. The QPointer is null once the reply has been
    // destroyed.
    if (!m_reply || m_failed) return;
    // The status is checked on every piece, before any of it reaches the reader.
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != kHttpOk) {
        m_failed = true;
        m_reply->abort();
        return;
    }
    m_reader.addData(m_reply->readAll());
    // Parsing goes on as data arrives; only a Failed result ends the check early.
    if (m_reader.parse() == _update_version_reader::Failed) {
        qWarning("%s", qPrintable(QStringLiteral("XML ERROR: %1 : \"%2\"")
                                      .arg(m_reader.errorLine())
                                      .arg(m_reader.errorText())));
        m_failed = true;
        m_reply->abort();
    }
}

void _update_check::finished() {
    m_deadline.stop();
    QNetworkReply* reply = m_reply;
    if (!reply) return;
    // The last piece of the body may come with the end.
    if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0) readData();
    // Success needs no failure mark, no network error and status 200, all three.
    const bool ok = !m_failed && reply->error() == QNetworkReply::NoError &&
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == kHttpOk;
    // Released before any box runs its modal loop, so neither check() nor the destructor touches a
    // reply that has already finished.
    m_reply = nullptr;
    reply->deleteLater();
    if (!ok)
        updateCheckFailed();
    else if (_update_version_reader::isNewer(QCoreApplication::applicationVersion(), m_reader.version()))
        updateAvailable();
    else
        updateNotAvailable();
    // Sent after the box has closed, so the action stays off while a box is open.
    emit isUpdateCheck(true);
}

void _update_check::showBox(QMessageBox& box) {
    box.setWindowTitle(QCoreApplication::applicationName());
    m_boxes->exec(box);
}

void _update_check::updateAvailable() {
    QMessageBox box(QMessageBox::Question, QString(),
                    tr("An updated version of %1 is available for download.")
                        .arg(QCoreApplication::applicationName()),
                    QMessageBox::NoButton, parentWidget());
    box.setObjectName("updateAvailableBox");
    QPushButton* download = box.addButton(tr("&Download"), QMessageBox::AcceptRole);
    box.addButton(tr("&Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(download);
    showBox(box);
    // Only "&Download" opens the page; Cancel or closing the box does nothing.
    if (box.clickedButton() == download) openOrTell(*m_urls, downloadUrl(), parentWidget());
}

void _update_check::updateNotAvailable() {
    // An automatic check stays silent when there is no update.
    if (!m_manual) return;
    QMessageBox box(QMessageBox::Information, QString(),
                    tr("There are no updates at this time, you have the latest version."), QMessageBox::Ok,
                    parentWidget());
    box.setObjectName("noUpdateBox");
    showBox(box);
}

void _update_check::updateCheckFailed() {
    // An automatic check stays silent on failure.
    if (!m_manual) return;
    QMessageBox box(QMessageBox::Critical, QString(), tr("Check for updates has failed. Try again later."),
                    QMessageBox::Ok, parentWidget());
    box.setObjectName("updateFailedBox");
    showBox(box);
}
