/*
 * Builds the about box by hand at fixed pixel positions in a dialog of fixed size. Each text label
 * sits at the same left edge at a given height, and the logo is centred across the top.
 * versionLine formats the name and version. The licence link, a rich-text anchor, calls
 * showLicense, which opens licenseUrl through the injected urlOpener and tells the user when
 * nothing could open it.
 */
#include "ui/services/about_dlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

#include "ui/application/editor_art.h"
#include "vivirovar/init.h"

namespace {

// Every position below assumes this fixed size.
constexpr int kWidth = 508;
constexpr int kHeight = 403;
constexpr int kTextLeft = 40;
constexpr const char* kLicenseFile = "/license_en.pdf";

// Each label is a child of the dialog, which deletes it, and gets the object name by which it can
// be found.
QLabel* label(QWidget* parent, const char* name, const QString& text, int y) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(kTextLeft, y);
    return l;
}

}  // namespace

aboutDlg::aboutDlg(QWidget* parent, urlOpener& urls) : CustomDialog(parent), m_urls(urls) {
    initEditorArt();
    const QString name = QCoreApplication::applicationName();
    setObjectName("aboutDlg");
    setWindowTitle(tr("About %1").arg(name));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWidth, kHeight);

    m_logo = new QLabel(this);
    m_logo->setObjectName("logoLabel");
    const QPixmap logo(QStringLiteral(":/images/res/logo.png"));
    m_logo->setPixmap(logo);
    // Centred horizontally: a 300-pixel-wide logo starts at (508 - 300) / 2 = 104.
    m_logo->setGeometry((kWidth - logo.width()) / 2, 0, logo.width(), logo.height());

    m_version = label(this, "versionLabel", versionLine(name, QCoreApplication::applicationVersion()), 140);
    m_version->resize(350, 16);
    m_library = label(this, "libraryLabel",
                      tr("ZUZivu version %1").arg(QString::fromStdString(vov::get_library_version())), 160);
    m_rights = label(this, "rightsLabel",
                     tr("Copyright &copy; ZUZ. All rights reserved.<br>"
                        "REV Arozezor and ZUZivu are trademarks of ZUZ."),
                     180);
    // Rich text, so the "&copy;" entity and "<br>" render.
    m_rights->setTextFormat(Qt::RichText);
    m_legal = label(this, "legalLabel",
                    tr("This program is protected by copyright law and international treaties.\n"
                       "Unauthorized reproduction or distribution of this program, or any\n"
                       "portion of it, may result in severe civil and criminal penalties.\n\n"
                       "The use of this program is subject to the licence agreement\n"
                       "that came with it."),
                    220);
    // Plain text, so the "\n" breaks show as written and nothing is taken as markup.
    m_legal->setTextFormat(Qt::PlainText);
    m_license = label(this, "licenseLabel",
                      QStringLiteral("<a href=\"license\">%1</a>").arg(tr("View License Agreement")), 370);
    m_license->setTextFormat(Qt::RichText);
    connect(m_license, &QLabel::linkActivated, this, &aboutDlg::showLicense);
    // The version line has its own fixed box; the others take their text's size.
    for (QLabel* l : {m_library, m_rights, m_legal, m_license}) l->adjustSize();

    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName("okButton");
    m_ok->move(340, 365);
    m_ok->setFixedSize(75, 25);
    m_ok->setDefault(true);
    // OK is the default button, so Enter also ends the dialog, and both return the reject result.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::reject);
}

aboutDlg::~aboutDlg() = default;

// The bitness is fixed text and is always "64-bit". "1.2" and "1.2.3.4.5" do not have four parts,
// so each shows the whole version, e.g. "<name> 64-bit version 1.2".
QString aboutDlg::versionLine(const QString& name, const QString& version) {
    const QString bits = QStringLiteral("64-bit");
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() == 4)
        return tr("%1 %2 version %3.%4.%5, build %6")
            .arg(name, bits, parts[0], parts[1], parts[2], parts[3]);
    return tr("%1 %2 version %3").arg(name, bits, version);
}

QUrl aboutDlg::licenseUrl() {
    // kLicenseFile starts with a slash, so it is appended to the folder path without adding a
    // separator.
    return QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QLatin1String(kLicenseFile));
}

void aboutDlg::showLicense() {
    // A missing document is the viewer's matter; a viewer that could not be
    // started is told, with the document's path.
    openOrTell(m_urls, licenseUrl(), this);
}
