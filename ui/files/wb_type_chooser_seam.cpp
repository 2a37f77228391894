/*
 * Serves the white balance question through the installed chooser or, while none is installed, a
 * function-local standard one that runs SelectWbType and converts the int mode to e_wb_type and
 * back.
 */
#include "ui/files/wb_type_chooser_seam.h"

#include "ui/files/select_wb_type.h"

namespace {

class _default_wb_type : public _wb_type_chooser_seam {
public:
    bool choose(const QString& path, int& wb) const override {
        auto type = vov::ui::common_types::e_wb_type(wb);
        if (!SelectWbType::showWBTypeDialog(path, type)) return false;
        wb = type;
        return true;
    }
};

// Set only by install().
const _wb_type_chooser_seam* g_installed = nullptr;

}  // namespace

_wb_type_chooser_seam::~_wb_type_chooser_seam() = default;

const _wb_type_chooser_seam& _wb_type_chooser_seam::current() {
    static const _default_wb_type standard;
    return g_installed ? *g_installed : standard;
}

void _wb_type_chooser_seam::install(const _wb_type_chooser_seam* chooser) { g_installed = chooser; }
