#pragma once
// The "Operations History" block of an image: one record per save of the
// edited document (application, version, the operations applied), keyed by
// the time of the save.
//
//   QString key;                                             // this window's entry
//   _history_ex::saveOperationsHistory(state, operations, key);   // adds or replaces it
//   auto block = _history_ex::readOperationsHistory(state);      // the readable entries
//
// A record is readable when the recipe translator accepts its operations
// under its version; the others stay in the image but are not read.
// set_float_precision rewrites the numbers of an operation text for display:
//
//   std::wstring text = L"Brightness(0.5EV)/Contrast(1.2)";
//   _history_ex::set_float_precision(3, text);   // "Brightness(0.500EV)/Contrast(1.200)"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "vivirovar/history_op.h"
#include "vivirovar/meta_collection.h"

class _historic_image;

class _history_ex : public vov::image::_history_op {
public:
    _history_ex(std::wstring& software, std::wstring& version, std::wstring& datetime,
                std::vector<std::wstring>& operations);
    explicit _history_ex(const vov::image::_history_op& record);

    // A copy of the state's block without the entries that are no history
    // record, hold none, or that the recipe translator refuses; empty for a
    // null state, an image not in memory or an image without the block. The
    // image keeps every entry.
    static vov::image::_meta_collection readOperationsHistory(_historic_image* state);
    // Nothing for an empty list. Otherwise removes the entry keyed by a
    // non-empty `key` (case-insensitive), adds an entry keyed by the current
    // time "yyyy-MM-dd hh:mm:ss" and stores that time in `key`.
    static void saveOperationsHistory(_historic_image* state, const QStringList& operations,
                                      QString& key);

    // Writes every number with a decimal point inside the text's
    // parenthesised groups with `decimals` decimals, and the arguments of a
    // rewritten group separated by ", " ("(1,2.5)" becomes "(1, 2.500)").
    // False, the text unchanged, when it has no "(" or no ")"; the text is
    // also unchanged when no number has a decimal point.
    static bool set_float_precision(int decimals, std::wstring& text);
};
