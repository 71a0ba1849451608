/*
 * Wraps the libxml2 calls for parsing a page, reading attributes and walking the tree without
 * recursion.
 */
#include "checks/html_tree.h"

#include <libxml/HTMLparser.h>

#include <climits>

namespace quillorn {

xmlDoc* ParseHtml(std::string_view html) {
  // htmlReadMemory takes its length as an int, so a longer page is read only up to INT_MAX bytes.
  const int size = html.size() > INT_MAX ? INT_MAX : static_cast<int>(html.size());
  return htmlReadMemory(html.data(), size, nullptr, nullptr,
                        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                            HTML_PARSE_NONET | HTML_PARSE_COMPACT | XML_PARSE_HUGE);
}

std::string Attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  // A missing attribute and an empty one both give ""; HasAttribute tells them apart.
  if (value == nullptr) return {};
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

bool HasAttribute(xmlNode* node, const char* name) {
  return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

xmlNode* NextInOrder(xmlNode* node, xmlNode* root, bool enter) {
  if (enter && node->children != nullptr) return node->children;
  // Climbs until an ancestor has a next sibling. Stopping at root keeps the walk from running on
  // into root's own siblings.
  while (node != nullptr && node != root) {
    if (node->next != nullptr) return node->next;
    node = node->parent;
  }
  return nullptr;
}

}  // namespace quillorn
