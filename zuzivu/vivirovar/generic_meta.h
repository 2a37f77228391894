#pragma once
// The metadata of one image, and the metadata XML.
//
// A _generic_image_meta holds the image's own tags (always "width" and
// "height"; where present "Thumbnail", "DPI" and "ZUZ::B0") and named format
// blocks ("EXIF", "TIFF", "External Colorspace", "Operations History", ...),
// each a _meta_collection. The class is abstract: the bitmap and internal
// image metadata derive from it and say in which colour space the samples are.
//
// serialize writes the whole object as the metadata XML, one fixed layout:
//
//   <?xml version="1.0"?>
//   <meta>
//     <internal>
//       <tag name="height" type="meta::type::integer" size="1">480	</tag>
//       <tag name="width" type="meta::type::integer" size="1">640	</tag>
//     </internal>
//     <external format="EXIF">
//       <tag name="Make" type="meta::type::string" size="1">A&amp;B</tag>
//     </external>
//   </meta>
//
// deserialize reads such a document into an existing object: the tags it
// names replace those of the same name, each block replaces the block of its
// name whole, everything else stays. A document without "<meta>" and its
// "<internal>" fails with _brxerror_runtime "Can't find node" and changes
// nothing; a tag or block element that cannot be located ends its list
// silently. The reader walks the text once, so its time grows linearly with
// the document.

#include <istream>
#include <map>
#include <ostream>
#include <string>

#include "vivirovar/meta_collection.h"

namespace vov::color {
class _colorspace;
}

namespace vov::image {

class _generic_image_meta : public _meta_collection {
public:
    // Stores the integer tags "width" and "height"; the values are not checked.
    _generic_image_meta(int width, int height);
    ~_generic_image_meta() override;

    // The colour space of the image's samples; owned or shared by the object.
    virtual const color::_colorspace& get_colorspace() const = 0;

    // The first value of "width" / "height"; the lookup's or the integer
    // reader's error when the tag is missing or unreadable.
    int get_width() const;
    int get_height() const;

    std::map<std::string, _meta_collection>& get_format_blocks() { return m_formats; }
    const std::map<std::string, _meta_collection>& get_format_blocks() const {
        return m_formats;
    }
    // The block called name; _brxerror_runtime "Metadata format 'name' not
    // found" when there is none.
    const _meta_collection& get_format(const std::string& name) const;

    // Carries over what survives a change of representation: every block
    // (replacing blocks of the same name, keeping the others) and the own
    // tags "Thumbnail", "ZUZ::B0" and "DPI" where the source has them. The
    // target keeps its own size.
    static void copy_meta(const _generic_image_meta& from, _generic_image_meta& to);

    // Writes the metadata XML in one insertion; the caller checks the stream.
    void serialize(std::ostream& os) const;
    // Reads a metadata XML document from the whole stream into meta.
    static void deserialize(std::istream& is, _generic_image_meta& meta);

private:
    std::map<std::string, _meta_collection> m_formats;
};

}  // namespace vov::image
