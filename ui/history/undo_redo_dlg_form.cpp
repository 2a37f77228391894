/*
 * Builds the drop-down's widgets inside the given frame: a list of step names over a 20-pixel
 * status label, in a vertical layout without margins or spacing. The frame's maximum height of 167
 * is the list's 147 plus the label's 20. The list's 13-pixel grid sets the row pitch that
 * undo_redoDlg::showMenu counts with.
 */
#include "ui/history/undo_redo_dlg_form.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

void Ui_undo_redoDlg::setupUi(QFrame* frame) {
    frame->setObjectName("undo_redoDlg");
    frame->resize(175, 167);
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    frame->setMinimumSize(175, 0);
    frame->setMaximumSize(700, 167);
    frame->setMouseTracking(true);
    frame->setContextMenuPolicy(Qt::NoContextMenu);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);

    verticalLayout = new QVBoxLayout(frame);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    menuList = new QListWidget(frame);
    menuList->setObjectName("menuList");
    // Ignored size policies let the frame's resize in showMenu decide the list's size instead of
    // its size hint.
    menuList->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    menuList->setMinimumSize(0, 0);
    menuList->setMaximumSize(16777215, 147);
    // Mouse tracking makes MouseMove reach undo_redoDlg's filter with no button held, which the
    // hover selection needs.
    menuList->setMouseTracking(true);
    menuList->setFrameShape(QFrame::NoFrame);
    menuList->setFrameShadow(QFrame::Plain);
    menuList->setLineWidth(1);
    menuList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    menuList->setAutoScroll(true);
    menuList->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                              QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    menuList->setProperty("showDropIndicator", false);
    menuList->setDragDropMode(QAbstractItemView::NoDragDrop);
    menuList->setAlternatingRowColors(false);
    // MultiSelection lets the filter keep several rows selected at once, every row down to the
    // hovered one.
    menuList->setSelectionMode(QAbstractItemView::MultiSelection);
    menuList->setSelectionBehavior(QAbstractItemView::SelectItems);
    menuList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    menuList->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    menuList->setResizeMode(QListView::Adjust);
    // Only the height of 13 matters here; it is the row pitch used by showMenu.
    menuList->setGridSize(QSize(0, 13));
    menuList->setSelectionRectVisible(false);
    verticalLayout->addWidget(menuList);

    menu_status = new QLabel(frame);
    menu_status->setObjectName("menu_status");
    // Fixed vertically at 20 pixels by the minimum and maximum below, so the list takes all the
    // remaining height.
    menu_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    menu_status->setMinimumSize(0, 20);
    menu_status->setMaximumSize(16777215, 20);
    menu_status->setFrameShape(QFrame::NoFrame);
    // Placeholder only; showMenu and the filter write the step count before the frame is seen.
    menu_status->setText("TextLabel");
    menu_status->setAlignment(Qt::AlignCenter);
    menu_status->setIndent(0);
    verticalLayout->addWidget(menu_status);
}
