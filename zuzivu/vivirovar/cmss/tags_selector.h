#pragma once
// Which model of an ICC profile a conversion uses.
//
// A profile may describe one conversion several ways: a look-up-table tag
// per rendering intent ("A2B0".."A2B2" towards the PCS, "B2A0".."B2A2" back
// to the device), the matrix/TRC model of three-channel profiles, or the
// monochrome "kTRC". _tags_selector lists the candidates for one direction
// and intent in order of preference and selects the first whose tags the
// profile holds in decoded form:
//
//   const _tags_selector selector(DIRECTION_DEV2PCS, intent, profile);
//   switch (selector.selected()) {
//       case USE_INTENT_LUT: case USE_DEFAULT_LUT: ... selector.lut_tag() ...
//       case USE_MATRIX_TRC: ...   case USE_MONO_TRC: ...
//       default: nothing usable
//   }
//
// Only the presence of decoded tags is checked; which table type a tag
// holds and whether the channel counts fit is for the caller to decide.

#include <map>
#include <string>
#include <vector>

#include "vivirovar/cmss/icc_profile.h"
#include "vivirovar/cmss/rendering_intent.h"

namespace vov::cmss {

enum _transform_direction : int {
    DIRECTION_DEV2PCS = 0,  // device to PCS, A2B tags
    DIRECTION_PCS2DEV = 1,  // PCS to device, B2A tags
};

// Candidate sets in order of preference.
enum _use_type_t : int {
    USE_INTENT_LUT = 0,   // the table of the requested intent
    USE_DEFAULT_LUT = 1,  // the table of intent 0
    USE_MATRIX_TRC = 2,   // "rTRC", "gTRC", "bTRC", "rXYZ", "gXYZ", "bXYZ"
    USE_MONO_TRC = 3,     // "kTRC"
    USE_NOTHING = 4,      // nothing usable; only ever a result
};

// Tag signatures that must all be usable.
class _needed_tags : public std::vector<std::string> {
public:
    // The first name is always kept, the others only when not empty.
    _needed_tags(const std::string& t0, const std::string& t1, const std::string& t2,
                 const std::string& t3, const std::string& t4, const std::string& t5);
};

class _tags_selector {
public:
    // Lists the candidates and selects one; the profile is only read and
    // not kept.
    _tags_selector(_transform_direction direction, _rendering_intent intent,
                   const _icc_profile& profile);

    // The one-tag set "A2B<n>" (direction 0) or "B2A<n>" (direction 1).
    static _needed_tags _build_needed(_transform_direction direction, int n);

    // USE_NOTHING when no candidate is usable.
    _use_type_t selected() const { return static_cast<_use_type_t>(m_selected); }
    // The candidates by use type.
    const std::map<_use_type_t, _needed_tags>& candidates() const { return m_sets; }
    // The selected set; a logic error when nothing was selected.
    const _needed_tags& selected_tags() const;
    // The table tag of a look-up-table selection (the set's only tag).
    const std::string& lut_tag() const { return selected_tags().front(); }

private:
    // Adds the set under key unless the key already has one.
    void _insert(_use_type_t key, const _needed_tags& tags);

    std::map<_use_type_t, _needed_tags> m_sets;
    int m_selected = USE_NOTHING;
};

}  // namespace vov::cmss
