#pragma once
// A shadow-highlight step read from a recipe, made fit for one image: the
// recipe gives the midtone in EV and the radius in percent; the step needs
// an absolute Binvariant (2^max(midtone, the image's minimum) x monitor
// white) and pixels (at least 1; the halo minimum does not apply here) of
// the percent held to the dialog's range (heldRadiusPercent).
//
//   shadowHighlightOperationRecipe(imageOwner).convert(step, width, height);
//
// The step carries its transformation's name under the key "name", which
// the conversion removes; the owner answers "getImageB0" (B0 0 without it).

#include "core/operations/shadow_highlight_operation.h"

class shadowHighlightOperationRecipe : public shadowHighlightOperation {
public:
    explicit shadowHighlightOperationRecipe(QObject* owner);
    ~shadowHighlightOperationRecipe() override;

    // A missing "name" or parameter key fails as the parameter lookups fail.
    void convert(_operation_lib& step, int width, int height) const;
};
