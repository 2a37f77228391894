#pragma once
// How a camera raw file's white balance is developed when it is opened.

namespace vov::ui::common_types {

enum e_wb_type : int {
    WB_DEFAULT = 0,  // daylight-neutral
    WB_AS_SHOT = 1,  // the camera's as-shot white
    WB_MANUAL = 2,   // as shot at screen size, kept for redevelopment
};

}  // namespace vov::ui::common_types
