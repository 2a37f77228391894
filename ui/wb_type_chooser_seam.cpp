/*
 * Returns the installed chooser or, when none is installed, a default whose choose sets its int to
 * 0 and reports success; installing null restores the default.
 */
#include "ui/wb_type_chooser_seam.h"

namespace {

class _default_wb_type : public _wb_type_chooser_seam {
public:
    bool choose(const QString&, int& wb) const override {
        wb = 0;
        return true;
    }
};

const _wb_type_chooser_seam* g_installed = nullptr;

}  // namespace

_wb_type_chooser_seam::~_wb_type_chooser_seam() = default;

const _wb_type_chooser_seam& _wb_type_chooser_seam::current() {
    static const _default_wb_type standard;
    return g_installed ? *g_installed : standard;
}

void _wb_type_chooser_seam::install(const _wb_type_chooser_seam* chooser) { g_installed = chooser; }
