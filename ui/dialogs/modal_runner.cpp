/*
 * Supplies the production runner: one function-local static instance, built on first use, that
 * simply calls QDialog::exec.
 */
#include "ui/dialogs/modal_runner.h"

#include <QDialog>

namespace {

class dialogExecRunner final : public modalRunner {
public:
    int exec(QDialog& dialog) override { return dialog.exec(); }
};

}  // namespace

modalRunner::~modalRunner() = default;

modalRunner& modalRunner::standard() {
    static dialogExecRunner runner;
    return runner;
}
