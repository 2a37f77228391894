#pragma once
// The about box of the Help menu, 508 by 403 pixels: the logo across the
// top, the program's name with its version and build, the version of the
// vov library, the rights and legal notices, a link to the licence
// agreement and OK. Run modally by the caller; OK (also Enter) ends it with
// the reject result.
//
//   aboutDlg dialog(window, opener);   // opener: where the licence opens
//   dialog.exec();
//
// Children by object name: "logoLabel", "versionLabel", "libraryLabel",
// "rightsLabel", "legalLabel", "licenseLabel", "okButton".

#include <QString>

#include "ui/dialogs/custom_dialog.h"
#include "ui/services/url_opener.h"

class QLabel;
class QPushButton;

class aboutDlg : public CustomDialog {
    Q_OBJECT
public:
    explicit aboutDlg(QWidget* parent, urlOpener& urls = urlOpener::standard());
    ~aboutDlg() override;

    // The version line of an application name and version: a version of four
    // dotted parts shows its build apart ("<name> 64-bit version 2.15.29,
    // build 4487"), any other the whole version.
    static QString versionLine(const QString& name, const QString& version);
    // The licence agreement shipped beside the program, "license_en.pdf" in
    // the application's folder, as a local file URL.
    static QUrl licenseUrl();

public slots:
    // Opens the licence agreement, whichever link was activated.
    void showLicense();

private:
    urlOpener& m_urls;
    QLabel* m_logo = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_library = nullptr;
    QLabel* m_rights = nullptr;
    QLabel* m_legal = nullptr;
    QLabel* m_license = nullptr;
    QPushButton* m_ok = nullptr;
};
