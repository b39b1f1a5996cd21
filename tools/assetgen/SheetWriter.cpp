/*
 * Builds a sprite sheet's property list as a pugixml tree and returns it as text. A plist dict has
 * no nesting between a key and its value: they are neighbouring elements, matched by order alone.
 * Each key appended here must therefore be followed directly by exactly one value before the next
 * key.
 */
#include "tools/assetgen/SheetWriter.h"

#include <pugixml.hpp>

#include <sstream>

namespace assetgen {
namespace {

// Leaves the dict half written: the caller has to append the value next. pugixml escapes special
// characters in the text when saving.
void addKey(pugi::xml_node dict, const char* key) {
  dict.append_child("key").text().set(key);
}

void addString(pugi::xml_node dict, const char* key, const std::string& value) {
  addKey(dict, key);
  dict.append_child("string").text().set(value.c_str());
}

// Position 2,4 with size 30 by 40 becomes {{2,4},{30,40}}.
std::string rectText(int x, int y, int w, int h) {
  return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," + std::to_string(h) +
         "}}";
}

std::string sizeText(int w, int h) {
  return "{" + std::to_string(w) + "," + std::to_string(h) + "}";
}

}  // namespace

std::string SheetWriter::render(const std::vector<SheetFrame>& frames, const std::string& textureFileName,
                                int textureWidth, int textureHeight) {
  pugi::xml_document document;
  auto declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  document.append_child(pugi::node_doctype)
      .set_value("plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
  auto plist = document.append_child("plist");
  plist.append_attribute("version") = "1.0";
  auto root = plist.append_child("dict");

  addKey(root, "frames");
  auto frameDict = root.append_child("dict");
  for (const SheetFrame& frame : frames) {
    // Names are not checked for duplicates; a repeated one adds a second key and entry.
    addKey(frameDict, frame.name.c_str());
    auto entry = frameDict.append_child("dict");
    // This rectangle is in texture coordinates, whereas sourceColorRect below is relative to the
    // picture itself. With nothing trimmed, that one starts at 0,0, spans the full size and needs
    // no offset.
    addString(entry, "frame", rectText(frame.x, frame.y, frame.width, frame.height));
    addString(entry, "offset", "{0,0}");
    addKey(entry, "rotated");
    // A plist boolean is an empty element named after its value, not a text.
    entry.append_child("false");
    addString(entry, "sourceColorRect", rectText(0, 0, frame.width, frame.height));
    addString(entry, "sourceSize", sizeText(frame.width, frame.height));
  }

  addKey(root, "metadata");
  auto metadata = root.append_child("dict");
  addKey(metadata, "format");
  metadata.append_child("integer").text().set(2);
  addString(metadata, "textureFileName", textureFileName);
  addString(metadata, "size", sizeText(textureWidth, textureHeight));

  std::ostringstream out;
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

}  // namespace assetgen
