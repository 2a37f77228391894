/*
 * Gives a fixed colour per theme number; any number other than 0 or 1 gets mid grey.
 */
#include "ui/view/view_background.h"

QColor viewBackground(int theme) {
    switch (theme) {
    case 0:
        return QColor(62, 60, 59, 255);
    case 1:
        return QColor(210, 211, 212, 255);
    default:
        return QColor(128, 128, 128, 255);
    }
}
