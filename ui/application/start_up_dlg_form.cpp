/*
 * Builds the welcome dialog's widget tree in code: a group box holding three columns, each a big
 * picture button over a centred caption, with a check box beneath. Two helpers make the buttons
 * and captions alike. setupUi creates everything, sets the texts through retranslateUi, and only
 * then connects the dialog's on_<object>_<signal> slots, which needs every object name in place
 * first.
 */
#include "ui/application/start_up_dlg_form.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Every big button is 120 to 125 pixels square with a 100-pixel icon; the picture is a resource
// path, so it loads only once initEditorArt has run.
QPushButton* bigButton(QWidget* parent, const char* name, const char* picture) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setMinimumSize(120, 120);
    button->setMaximumSize(125, 125);
    button->setIcon(QIcon(QString::fromLatin1(picture)));
    button->setIconSize(QSize(100, 100));
    return button;
}

// Captions are centred and take no text interaction, so their text cannot be selected.
QLabel* caption(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

}  // namespace

void Ui_StartUpDlg::setupUi(QDialog* dialog) {
    // The object names here and below are what connectSlotsByName matches, so renaming one quietly
    // cuts its slot; mergeButton, for example, pairs with on_mergeButton_clicked.
    dialog->setObjectName("StartUpDlg");
    dialog->setWindowModality(Qt::NonModal);
    dialog->setEnabled(true);
    dialog->resize(463, 255);
    dialog->setMinimumSize(344, 150);

    verticalLayout_4 = new QVBoxLayout(dialog);
    verticalLayout_4->setObjectName("verticalLayout_4");
    groupBox = new QGroupBox(dialog);
    groupBox->setObjectName("groupBox");
    horizontalLayout = new QHBoxLayout(groupBox);
    horizontalLayout->setObjectName("horizontalLayout");

    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName("verticalLayout");
    mergeButton = bigButton(groupBox, "mergeButton", ":/toolbar/res/merge_button.png");
    verticalLayout->addWidget(mergeButton);
    label = caption(groupBox, "label");
    label->setWordWrap(false);
    verticalLayout->addWidget(label);
    horizontalLayout->addLayout(verticalLayout);

    verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName("verticalLayout_2");
    verticalLayout_2->setSizeConstraint(QLayout::SetDefaultConstraint);
    {
        // Keeps the default top and bottom margins and zeroes the sides, so the middle column sits
        // tight between its neighbours.
        const QMargins margins = verticalLayout_2->contentsMargins();
        verticalLayout_2->setContentsMargins(0, margins.top(), 0, margins.bottom());
    }
    openButton = bigButton(groupBox, "openButton", ":/toolbar/res/open_button.png");
    openButton->setContextMenuPolicy(Qt::NoContextMenu);
    openButton->setLayoutDirection(Qt::LeftToRight);
    verticalLayout_2->addWidget(openButton);
    label_2 = caption(groupBox, "label_2");
    verticalLayout_2->addWidget(label_2);
    horizontalLayout->addLayout(verticalLayout_2);

    verticalLayout_3 = new QVBoxLayout();
    verticalLayout_3->setObjectName("verticalLayout_3");
    batchButton = bigButton(groupBox, "batchButton", ":/toolbar/res/batch_button.png");
    verticalLayout_3->addWidget(batchButton);
    label_3 = caption(groupBox, "label_3");
    label_3->setTextFormat(Qt::AutoText);
    verticalLayout_3->addWidget(label_3);
    horizontalLayout->addLayout(verticalLayout_3);

    verticalLayout_4->addWidget(groupBox);
    dontShowDialogCheck = new QCheckBox(dialog);
    dontShowDialogCheck->setObjectName("dontShowDialogCheck");
    dontShowDialogCheck->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    verticalLayout_4->addWidget(dontShowDialogCheck);

    // Texts are set only after every label exists, and the slots are connected last, once every
    // named child is in place.
    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

// Can be called again after a translator is installed to redo every text; each source string must
// match its translation's entry in the StartUpDlg context exactly, line breaks included.
void Ui_StartUpDlg::retranslateUi(QDialog* dialog) {
    dialog->setWindowTitle(QCoreApplication::translate("StartUpDlg", "Welcome to REV Arozezor"));
    groupBox->setTitle(QCoreApplication::translate("StartUpDlg", "What would you like to do?"));
    label->setText(QCoreApplication::translate("StartUpDlg", "Create/merge a new\nHDR image"));
    label_2->setText(QCoreApplication::translate("StartUpDlg", "Open an existing\n image"));
    label_3->setText(QCoreApplication::translate("StartUpDlg", "Batch processing"));
    dontShowDialogCheck->setText(QCoreApplication::translate("StartUpDlg", "Do not show this dialog at startup"));
}
