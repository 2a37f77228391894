/*
 * Registers both query types under the exact names the dialogs use.
 */
#include "ui/dialogs/query_types.h"

void registerQueryTypes() {
    qRegisterMetaType<_historic_image*>("_historic_image*");
    qRegisterMetaType<_meta_collection>("_meta_collection");
}
