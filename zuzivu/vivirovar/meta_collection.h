#pragma once
// A set of named meta tags, and the reading of tag lists from the metadata XML.
//
// A _meta_collection is a map from tag name to _meta_tag (vivirovar/meta_tag.h),
// ordered byte-wise ("ZUZ::B0" < "height" < "width"); iterate it directly or
// look tags up with get_tag, which throws for a missing name:
//
//   _meta_collection block;
//   block.put_tag("Make", _meta_tag_write_string::create_tag(L"Acme"));
//   std::wstring make = _meta_tag_read_string::wget(block.get_tag("Make"));
//
// _dump writes one line per tag in the form of the metadata XML
// (vivirovar/generic_meta.h); node2collection reads such lines back from an
// element located with _node. The element locator is a plain text search: it
// reads what the writer writes, tolerates little else, and throws
// _brxerror_runtime "Can't find node" for anything it cannot locate.

#include <cstddef>
#include <map>
#include <ostream>
#include <string>

#include "vivirovar/meta_tag.h"

namespace vov::image {

class _meta_collection : public std::map<std::string, _meta_tag> {
public:
    // One element located in a text.
    class _node {
    public:
        // The first element called name in text.
        _node(const std::string& name, const std::string& text);
        // The first element called name that starts at or after position from
        // of text; consumed then begins at from. This lets a reader walk a
        // long text element by element without copying what is left of it.
        _node(const std::string& name, const std::string& text, std::size_t from);

        // Attribute name to value, as found in the opening tag.
        std::map<std::string, std::string> attributes;
        // The text between the opening and the closing tag, unchanged.
        std::string content;
        // The text from where the search began up to and including the
        // closing tag; its length tells the reader where to go on.
        std::string consumed;
    };

    virtual ~_meta_collection() = default;

    // The tag stored under name; _brxerror_runtime "Non-existent meta tag
    // 'name' requested" when there is none.
    const _meta_tag& get_tag(const std::string& name) const;
    // Stores a copy of tag under name, replacing the tag stored there.
    void put_tag(const std::string& name, const _meta_tag& tag);

    // One tag line per tag, in map order:
    //   <4 blanks><tag name="NAME" type="TYPE" size="SIZE">DATA</tag><LF>
    // Strings and histories are written XML-escaped; tags of an unknown kind
    // (and objects without a serial type) as "***hidden***".
    void _dump(std::ostream& os) const;

    // Reads the tag elements of node's content and stores them with put_tag.
    // The list ends silently at the first element that cannot be located.
    void node2collection(const _node& node);
};

}  // namespace vov::image
