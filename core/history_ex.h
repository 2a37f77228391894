#pragma once
// The "Operations History" block of an image: one record per save of the
// edited document (application, version, the operations applied), keyed by
// the time of the save.
//
//   QString key;                                             // this window's entry
//   _history_ex::saveOperationsHistory(state, operations, key);   // adds or replaces it
//   auto block = _history_ex::readOperationsHistory(state);

#include <QString>
#include <QStringList>

#include "vivirovar/meta_collection.h"

class _historic_image;

class _history_ex {
public:
    // The block of the state's internal image; empty for a null state, an
    // image not in memory or an image without the block.
    static vov::image::_meta_collection readOperationsHistory(_historic_image* state);
    // Nothing for an empty list. Otherwise removes the entry keyed by a
    // non-empty `key` (case-insensitive), adds an entry keyed by the current
    // time "yyyy-MM-dd hh:mm:ss" and stores that time in `key`.
    static void saveOperationsHistory(_historic_image* state, const QStringList& operations,
                                      QString& key);
};
