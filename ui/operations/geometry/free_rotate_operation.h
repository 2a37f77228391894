#pragma once
// Rotation by an arbitrary angle: one "rotate" step with the angle in
// degrees (positive counter-clockwise), recipe text "Free Rotate(<angle>°)".
//
//   freeRotateOperation op;
//   op.m_angle = 2.5f;
//   op.convert_params();     // "Free Rotate(2.500°)"

#include "core/records/operation_ui.h"

class freeRotateOperation : public _operation_ui {
public:
    freeRotateOperation();
    ~freeRotateOperation() override;

    void convert_params();

    float m_angle = 0.f;
};
