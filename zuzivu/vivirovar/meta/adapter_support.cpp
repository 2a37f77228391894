/*
 * Raises each kind's errors translated in the core domain, and checks a tag's type before its
 * size.
 */
#include "vivirovar/meta/adapter_support.h"

#include "vivirovar/intl/gettext.h"
#include "zuzivu/throwif.h"

namespace vov::image::meta_support {

void throw_error(const _kind& kind, const _error_site& site) {
    brxthrowif_impl<_brxerror_runtime>(kind.source, site.line,
                                       intl::_dgettext(G_CORE_DOMAIN).tr(site.message));
}

void check(const _meta_tag& tag, const _kind& kind) {
    // A tag of the wrong kind reports the type error even when its size is also 0.
    if (tag.type() != kind.type) throw_error(kind, kind.type_error);
    if (kind.size_error.line != 0 && tag.size() == 0) throw_error(kind, kind.size_error);
}

}  // namespace vov::image::meta_support
