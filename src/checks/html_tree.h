// What the check and the verification of listings share of reading a page's
// HTML with libxml2: the parse, as a browser mends tag soup, and the walk of
// its tree.
#pragma once

#include <string>
#include <string_view>

#include <libxml/tree.h>

namespace quillorn {

// The page's tree (xmlFreeDoc frees it), in the character set the page
// declares; nullptr when libxml2 makes none. No network is used.
xmlDoc* ParseHtml(std::string_view html);

// The value of the attribute `name`, or empty.
std::string Attribute(xmlNode* node, const char* name);
bool HasAttribute(xmlNode* node, const char* name);

// The node after `node` in document order within `root`, not entering
// `node`'s children when `enter` is false; nullptr after the last one.
xmlNode* NextInOrder(xmlNode* node, xmlNode* root, bool enter);

}  // namespace quillorn
