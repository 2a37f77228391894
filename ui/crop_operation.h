#pragma once
// The crop of the image to a rectangle: one library step "crop" that keeps
// the pixels left <= x < right, top <= y < bottom of the rectangle given to
// setParams. Built by the crop dialog, and by the main window to cut the
// noise preview's area out of the image before the noise operation runs.
//
//   cropOperation crop;
//   crop.setParams(area);             // area: a cQuad in image pixels
//   crop.get_operation_list();        // the one "crop" step ("crop.left", ...)
//   crop.getRecipe();                 // "Crop(10, 20, 110, 220)"
//
// Until setParams is called the operation has no steps and applying it
// changes nothing. An empty area, or one outside the image, is refused by
// the library when the step runs ("Invalid crop area").

#include "core/operation_ui.h"

class cQuad;

class cropOperation : public _operation_ui {
public:
    cropOperation();
    ~cropOperation() override;

    // Replaces the step with a crop to the area's left, right, top and
    // bottom, and the recipe text with "Crop(left, top, right, bottom)".
    void setParams(const cQuad& area);
};
