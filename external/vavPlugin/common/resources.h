#pragma once
// The plug-in's dialog and string resources, which the host reads to draw
// the plug-in's dialogs: for each dialog its name, ID and items, and the
// string lists.

#include <cstdint>

namespace vov::velmora::resources {

enum class _item_kind { button, slider, text };

struct _item {
    std::int32_t id;
    _item_kind kind;
    const char* text;
};

struct _dialog {
    const char* name;
    std::int32_t id;
    const char* title;
    const _item* items;
    int item_count;
};

inline constexpr _item kFrameSelectionItems[] = {
    {1, _item_kind::button, "OK"},
    {2, _item_kind::button, "Cancel"},
    {3, _item_kind::slider, ""},
    {4, _item_kind::text, ""},
    {5, _item_kind::text, "Precision"},
};

inline constexpr _item kAboutItems[] = {
    {1, _item_kind::button, "OK"},
    {2, _item_kind::button, "Visit the web site"},
    {3, _item_kind::text, ""},
    {4, _item_kind::text, "Version 4.10.22.4387"},
};

inline constexpr _dialog kDialogs[] = {
    {"FrameSelection", 16001, "VAV Options", kFrameSelectionItems, 5},
    {"_about_dialog", 16005, "", kAboutItems, 4},
};

struct _string_list {
    std::int32_t id;
    const char* first;
};

inline constexpr _string_list kStrings[] = {
    {120, "About VAV"},
    {121, "VAV opens and saves Vav images as 32-bit floating-point RGB documents."},
};

}  // namespace vov::velmora::resources
