/*
 * Implements the image metadata object. The constructor stores width and height as integer tags,
 * and the getters read them back through the inherited tag lookup. Format blocks live in a
 * name-keyed map beside the own tags. serialize writes the own tags inside <internal> and every
 * block inside an <external> element that carries its format name. deserialize reads the whole
 * stream, fills the own tags from <internal>, then walks the <external> elements by offset until
 * no further one is found.
 */
#include "vivirovar/generic_meta.h"

#include <sstream>

#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/zorerror.h"
#include "vivirovar/intl/gettext.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/mformat.h"

namespace vov::image {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/generic_meta";

// Any _brxerror from the source's lookup skips the tag, so the target keeps whatever it already
// had under that name.
void copy_own_tag(const _generic_image_meta& from, _generic_image_meta& to, const char* name) {
    const _meta_tag* tag = nullptr;
    try {
        tag = &from.get_tag(name);
    } catch (const _brxerror&) {
        return;  // the source does not have this tag: nothing to carry over
    }
    to.put_tag(name, *tag);
}

}  // namespace

_generic_image_meta::_generic_image_meta(int width, int height) {
    put_tag(VOV_META_WIDTH, _meta_tag_write_int::create_tag(width));
    put_tag(VOV_META_HEIGHT, _meta_tag_write_int::create_tag(height));
}

_generic_image_meta::~_generic_image_meta() = default;

int _generic_image_meta::get_width() const {
    return _meta_tag_read_int::get(get_tag(VOV_META_WIDTH));
}

int _generic_image_meta::get_height() const {
    return _meta_tag_read_int::get(get_tag(VOV_META_HEIGHT));
}

const _meta_collection& _generic_image_meta::get_format(const std::string& name) const {
    const auto it = m_formats.find(name);
    if (it == m_formats.end()) {
        const utils::_mformat pattern(intl::_dgettext(G_CORE_DOMAIN).tr("Metadata format ''{0}'' not found"));
        brxthrowif_impl<_brxerror_runtime>(kSource, 74, pattern % name);
    }
    return it->second;
}

void _generic_image_meta::copy_meta(const _generic_image_meta& from, _generic_image_meta& to) {
    // Copying an object onto itself would change nothing, so it returns at once.
    if (&from == &to) return;
    for (const auto& [name, block] : from.m_formats) to.m_formats[name] = block;
    copy_own_tag(from, to, VOV_META_THUMBNAIL);
    copy_own_tag(from, to, VOV_META_B0);
    copy_own_tag(from, to, VOV_META_DPI);
}

void _generic_image_meta::serialize(std::ostream& os) const {
    // The document is built in a string stream first, so it reaches os in a single insertion.
    std::ostringstream text;
    text << "<?xml version=\"1.0\"?>\n<meta>\n  <internal>\n";
    _dump(text);
    text << "  </internal>\n";
    for (const auto& [format, block] : m_formats) {
        text << "  <external format=\"" << format << "\">\n";
        block._dump(text);
        text << "  </external>\n";
    }
    text << "</meta>\n";
    os << text.str();
}

void _generic_image_meta::deserialize(std::istream& is, _generic_image_meta& meta) {
    std::string buffer;
    std::string line;
    // Reads until a read fails. The failing read at the end still appends one newline, so the
    // buffer always ends with one extra empty line.
    while (!is.fail()) {
        line.clear();
        std::getline(is, line);
        buffer += line;
        buffer += '\n';
    }

    // Building these nodes is what fails when <meta> or <internal> is missing, before meta is
    // touched.
    const _node root("meta", buffer);
    const _node internal("internal", root.content);
    meta.node2collection(internal);

    // Blocks come after the own tags; walk them by offset.
    std::size_t offset = internal.consumed.size();
    for (;;) {
        _meta_collection block;
        std::string format;
        try {
            const _node external("external", root.content, offset);
            offset += external.consumed.size();
            block.node2collection(external);
            const auto it = external.attributes.find("format");
            // A block without a format attribute is stored under the empty name.
            if (it != external.attributes.end()) format = it->second;
        } catch (const _brxerror&) {
            // Any _brxerror while locating or reading a block ends the walk; the blocks read so
            // far stay in meta.
            return;  // no further block element
        }
        meta.m_formats[format] = std::move(block);
    }
}

}  // namespace vov::image
