// A small XML reader for the tests: elements, attributes and character data,
// with the five named entities and character references; rejects text that
// is not well formed (unclosed or crossed tags, stray '<' or '&', bad names,
// unquoted attributes, more than one root). O(size), one explicit stack.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct XmlNode {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attrs;
  std::string text;       // the character data directly inside, entities decoded
  std::vector<int> kids;  // indices of child elements
  int parent = -1;
};

// The nodes in document order, the root first; empty with the reason in why
// when the text is not well formed.
std::vector<XmlNode> parse_xml(const std::string& text, std::string& why);

// The value of an attribute, or "" when it is missing.
std::string xml_attr(const XmlNode& n, const std::string& name);
