#pragma once
// A quarter turn of the image counter-clockwise: one library step "rotccw"
// without parameters, recipe text "Rotate CCW", described in the undo history
// by the translated operation name.
//
//   operationTask(rotateCcwOperation().get_operations());

#include "core/records/operation_ui.h"

class rotateCcwOperation : public _operation_ui {
public:
    rotateCcwOperation();
    ~rotateCcwOperation() override;

    // The operation as a plain _operation_ui.
    _operation_ui get_operations() const;
};
