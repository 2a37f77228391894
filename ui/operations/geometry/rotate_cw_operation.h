#pragma once
// A quarter turn of the image clockwise: one library step "rotcw" without
// parameters, recipe text "Rotate CW", described in the undo history by the
// translated operation name.
//
//   operationTask(rotateCwOperation().get_operations());

#include "core/records/operation_ui.h"

class rotateCwOperation : public _operation_ui {
public:
    rotateCwOperation();
    ~rotateCwOperation() override;

    // The operation as a plain _operation_ui.
    _operation_ui get_operations() const;
};
