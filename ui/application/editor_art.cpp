#include "ui/application/editor_art.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerEditorArt() { Q_INIT_RESOURCE(arozezor); }

void initEditorArt() {
    static const bool registered = (registerEditorArt(), true);
    (void)registered;
}
