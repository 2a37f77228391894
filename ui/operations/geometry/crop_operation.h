#pragma once
// The crop of the image to a rectangle: one library step "crop" that keeps
// the pixels left <= x < right, top <= y < bottom, and the recipe text
// "Crop(left, top, right, bottom, image width, image height)", whose image
// size lets a recipe scale the rectangle to an image of another size. Built
// by the crop dialog, and by the main window to cut the noise preview's area
// out of the image before the noise operation runs.
//
//   cropOperation crop;
//   crop.setParams(area);             // area: a cQuad in image pixels
//   crop.get_operation_list();        // the one "crop" step ("crop.left", ...)
//   crop.getRecipe();                 // "Crop(10, 20, 110, 220, 640, 480)"
//
// Until setParams is called the operation has no steps and applying it
// changes nothing. An empty area, or one outside the image, is refused by
// the library when the step runs ("Invalid crop area").
//
// Presets keep "left", "top", "right", "bottom", "mode" and "aspect_ratio".

#include "core/records/operation_ui.h"

class cQuad;
class _preset_item;

class cropOperation : public _operation_ui {
public:
    // Entries of the crop dialog's ratio list.
    static constexpr int kAspectCount = 11;

    cropOperation();
    ~cropOperation() override;

    // Takes the area's left, right, top and bottom and rebuilds the step and
    // the recipe text; the image size stays.
    void setParams(const cQuad& area);
    // The image size the recipe text carries.
    void setImageSize(int width, int height);

    int left() const { return m_left; }
    int top() const { return m_top; }
    int right() const { return m_right; }
    int bottom() const { return m_bottom; }

protected:
    // The step and the recipe text from the fields.
    void _convert_params();
    void _create_preset(_preset_item& item) const;
    // Reads the keys in order; a missing or unreadable one ends the reading
    // and keeps what was read before it.
    void _apply_preset(const _preset_item& item);

    int m_bottom = 0;
    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_width = 0;
    int m_height = 0;
    int m_image_width = 0;
    int m_image_height = 0;
    int m_aspect_index = 0;
    int m_aspect_count = kAspectCount;
    // 0 free selection, 1 fixed size, 2 aspect ratio.
    int m_mode = 0;
};
