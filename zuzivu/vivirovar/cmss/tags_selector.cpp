/*
 * Lists the tag sets through which a profile may be read for one direction and intent, then
 * selects the first set whose tags are all usable. The constructor fills m_sets through _insert,
 * keyed by _use_type_t. It then walks the map in ascending key order, which is the order of
 * preference. selected, selected_tags and lut_tag only read that result.
 */
#include "vivirovar/cmss/tags_selector.h"

#include "zuzivu/throwif.h"

namespace vov::cmss {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/cmss/tags_selector";

// Present and decoded: an error record (unknown tag or type, a type the tag
// may not have) does not count; a null record does.
bool usable(const _icc_profile& profile, const std::string& tag) {
    const auto it = profile.tags.find(tag);
    if (it == profile.tags.end()) return false;
    // A tag that is present but holds a null record passes, since dynamic_cast of a null pointer
    // gives null.
    return dynamic_cast<const _tagdata_error_itf*>(it->second.get()) == nullptr;
}

}  // namespace

_needed_tags::_needed_tags(const std::string& t0, const std::string& t1, const std::string& t2,
                           const std::string& t3, const std::string& t4, const std::string& t5) {
    push_back(t0);
    for (const std::string* t : {&t1, &t2, &t3, &t4, &t5})
        if (!t->empty()) push_back(*t);
}

_needed_tags _tags_selector::_build_needed(_transform_direction direction, int n) {
    const std::string prefix = direction == DIRECTION_DEV2PCS ? "A2B" : "B2A";
    // For DIRECTION_PCS2DEV and n = 1 the set is the single tag "B2A1".
    return _needed_tags(prefix + std::to_string(n), "", "", "", "", "");
}

_tags_selector::_tags_selector(_transform_direction direction, _rendering_intent intent,
                               const _icc_profile& profile) {
    switch (static_cast<int>(intent)) {
        case RI_PERCEPTUAL:
            _insert(USE_INTENT_LUT, _build_needed(direction, 0));
            break;
        case RI_RELATIVE_COLORIMETRIC:
        case RI_ABSOLUTE_COLORIMETRIC:
            // Absolute colorimetry reads the colorimetric table; the builder
            // adds the media white.
            _insert(USE_INTENT_LUT, _build_needed(direction, 1));
            break;
        case RI_SATURATION:
            _insert(USE_INTENT_LUT, _build_needed(direction, 2));
            break;
        // An intent outside the four adds no USE_INTENT_LUT set, so the default table is the first
        // candidate.
        default:
            break;
    }
    // For the perceptual intent this is a second "A2B0" or "B2A0" set; the intent's set comes
    // first in key order, so it is the one tried first.
    _insert(USE_DEFAULT_LUT, _build_needed(direction, 0));
    _insert(USE_MATRIX_TRC, _needed_tags("rTRC", "gTRC", "bTRC", "rXYZ", "gXYZ", "bXYZ"));
    _insert(USE_MONO_TRC, _needed_tags("kTRC", "", "", "", "", ""));

    for (const auto& [key, tags] : m_sets) {
        bool all = true;
        for (const std::string& tag : tags) all = all && usable(profile, tag);
        // m_selected stays USE_NOTHING when no set passes.
        if (all) {
            m_selected = key;
            break;
        }
    }
}

const _needed_tags& _tags_selector::selected_tags() const {
    const auto it = m_sets.find(selected());
    VOV_ASSERT(it != m_sets.end());
    return it->second;
}

void _tags_selector::_insert(_use_type_t key, const _needed_tags& tags) {
    m_sets.emplace(key, tags);
}

}  // namespace vov::cmss
