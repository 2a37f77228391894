/*
 * Builds the about box in its constructor. The resource images are registered first so the icon
 * can load from a ":/" path. The icon then sits left of a column holding the name, in a larger
 * bold font, and the version. A Close button below rejects the dialog.
 */
#include "ui/about_dlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "ui/editor_art.h"

namespace {

constexpr int k_icon_size = 64;

QLabel* textLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text keeps any markup in the name from rendering, and selection lets the user copy the
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

aboutDlg::aboutDlg(QWidget* parent) : CustomDialog(parent) {
    initEditorArt();
    const QString name = QCoreApplication::applicationName();
    setObjectName("aboutDlg");
    setWindowTitle(tr("About %1").arg(name));
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setObjectName("iconLabel");
    icon->setPixmap(QPixmap(QStringLiteral(":/images/res/editor.png"))
                        .scaled(k_icon_size, k_icon_size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setAlignment(Qt::AlignTop);

    QLabel* title = textLabel(this, "nameLabel", name);
    QFont bold = title->font();
    bold.setBold(true);
    // pointSizeF() is -1 for a font sized in pixels, so only point sizes are scaled; for example,
    // 10 pt becomes 15 pt.
    if (bold.pointSizeF() > 0) bold.setPointSizeF(bold.pointSizeF() * 1.5);
    title->setFont(bold);
    QLabel* version = textLabel(this, "versionLabel",
                                tr("Version %1").arg(QCoreApplication::applicationVersion()));

    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(version);
    texts->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(icon);
    body->addSpacing(12);
    body->addLayout(texts, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName("buttonBox");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

aboutDlg::~aboutDlg() = default;
