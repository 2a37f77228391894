#pragma once
// The modal question how a camera raw file's white balance is developed, as
// a replaceable service: 0 default, 1 as shot, 2 manual (e_wb_type).
//
//   int wb = 0;
//   if (!_wb_type_chooser_seam::current().choose(path, wb)) return;  // cancelled
//
// Tests install a double that answers at once:
//
//   _wb_type_chooser_seam::install(&answer);   // not owned
//   _wb_type_chooser_seam::install(nullptr);   // the standard chooser again
//
// The standard chooser runs SelectWbType modally.

#include <QString>

class _wb_type_chooser_seam {
public:
    virtual ~_wb_type_chooser_seam();

    // True with `wb` set when the user chose; false, `wb` untouched, when the
    // question was cancelled.
    virtual bool choose(const QString& path, int& wb) const = 0;

    static const _wb_type_chooser_seam& current();
    static void install(const _wb_type_chooser_seam* chooser);
};
