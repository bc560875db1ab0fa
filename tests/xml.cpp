/*
 * Turns XML text into a flat vector of nodes in one forward pass, a single index moving through
 * the text and shared by reference with the small scanners for names, blanks and character data.
 * Each start tag appends a node and links it to the element on top of a stack of open ones; each
 * end tag must match that top. The first error stops the parse, leaves its reason in why and gives
 * back an empty vector.
 */
#include "tests/xml.h"

#include <cstdint>

namespace {

bool name_char(char c, bool first) {
  unsigned char u = static_cast<unsigned char>(c);
  // Every byte from 0x80 up counts as a name character, so UTF-8 names pass without being decoded.
  if (u >= 0x80 || c == '_' || c == ':' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return !first && (c == '-' || c == '.' || (c >= '0' && c <= '9'));
}

// Appends cp as one to four bytes, six bits in each continuation byte: 0xe9 gives 0xc0 | 3 and
// 0x80 | 41, that is c3 a9.
void put_utf8(std::string& o, uint32_t cp) {
  if (cp < 0x80) {
    o += char(cp);
  } else if (cp < 0x800) {
    o += char(0xc0 | (cp >> 6)), o += char(0x80 | (cp & 63));
  } else if (cp < 0x10000) {
    o += char(0xe0 | (cp >> 12)), o += char(0x80 | ((cp >> 6) & 63)), o += char(0x80 | (cp & 63));
  } else {
    o += char(0xf0 | (cp >> 18)), o += char(0x80 | ((cp >> 12) & 63)), o += char(0x80 | ((cp >> 6) & 63));
    o += char(0x80 | (cp & 63));
  }
}

// Character data up to the next '<' (or the quote q), entities decoded.
bool chars(const std::string& t, size_t& i, char q, std::string& out, std::string& why) {
  while (i < t.size() && t[i] != '<' && t[i] != q) {
    if (t[i] != '&') {
      // The cast matters where char is signed: bytes of UTF-8 text would otherwise be negative and
      // pass for control characters.
      if (static_cast<unsigned char>(t[i]) < 0x20 && t[i] != '\n' && t[i] != '\t' && t[i] != '\r')
        return why = "a control character at " + std::to_string(i), false;
      out += t[i++];
      continue;
    }
    size_t e = t.find(';', i);
    // The bound leaves at most nine characters between '&' and ';', enough for "#x10FFFF", and
    // keeps a lone '&' from pairing with a distant ';'.
    if (e == std::string::npos || e - i > 10) return why = "a stray '&' at " + std::to_string(i), false;
    std::string ent = t.substr(i + 1, e - i - 1);
    if (ent == "amp")
      out += '&';
    else if (ent == "lt")
      out += '<';
    else if (ent == "gt")
      out += '>';
    else if (ent == "quot")
      out += '"';
    else if (ent == "apos")
      out += '\'';
    else if (ent.size() > 1 && ent[0] == '#') {
      bool hex = ent[1] == 'x';
      std::string digits = ent.substr(hex ? 2 : 1);
      // Checked before std::stoul, which throws on no digits and would accept a sign or stop early
      // at a bad character. For "&#x41;" the digits are "41", read in base 16 as 65.
      if (digits.empty() ||
          digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
        return why = "a bad character reference &" + ent + ";", false;
      put_utf8(out, uint32_t(std::stoul(digits, nullptr, hex ? 16 : 10)));
    } else {
      return why = "an unknown entity &" + ent + ";", false;
    }
    i = e + 1;
  }
  return true;
}

// Fails with out empty and i unmoved when the first character cannot start a name.
bool name(const std::string& t, size_t& i, std::string& out) {
  size_t from = i;
  while (i < t.size() && name_char(t[i], i == from)) ++i;
  out = t.substr(from, i - from);
  return !out.empty();
}

void spaces(const std::string& t, size_t& i) {
  while (i < t.size() && (t[i] == ' ' || t[i] == '\n' || t[i] == '\t' || t[i] == '\r')) ++i;
}

}  // namespace

std::vector<XmlNode> parse_xml(const std::string& t, std::string& why) {
  std::vector<XmlNode> nodes;
  // Indices into nodes, not pointers, since push_back may move the nodes.
  std::vector<int> open;  // the stack of elements not yet closed
  bool done = false;      // the root has closed
  size_t i = 0;
  auto bad = [&](const std::string& w) {
    why = w;
    return std::vector<XmlNode>{};
  };
  if (t.compare(0, 5, "<?xml") == 0) {
    size_t e = t.find("?>");
    if (e == std::string::npos) return bad("an unclosed declaration");
    i = e + 2;
  }
  while (i < t.size()) {
    if (t[i] != '<') {
      std::string data;
      // chars has already set why, so this returns directly instead of through bad.
      if (!chars(t, i, '\0', data, why)) return {};
      if (open.empty()) {
        if (data.find_first_not_of(" \n\t\r") != std::string::npos) return bad("text outside the root");
      } else {
        // Text split by children or comments is joined: <a>x<b/>y</a> gives a the text "xy".
        nodes[size_t(open.back())].text += data;
      }
      continue;
    }
    if (t.compare(i, 4, "<!--") == 0) {
      size_t e = t.find("-->", i);
      if (e == std::string::npos) return bad("an unclosed comment");
      i = e + 3;
      continue;
    }
    if (t.compare(i, 2, "</") == 0) {
      i += 2;
      std::string n;
      if (!name(t, i, n)) return bad("a bad end tag at " + std::to_string(i));
      spaces(t, i);
      if (i >= t.size() || t[i] != '>') return bad("an unclosed end tag </" + n);
      ++i;
      if (open.empty() || nodes[size_t(open.back())].name != n)
        return bad("an end tag </" + n + "> that closes nothing");
      open.pop_back();
      // Once set, only white space and comments may follow.
      done = open.empty();
      continue;
    }
    ++i;
    if (done) return bad("a second root element");
    XmlNode node;
    if (!name(t, i, node.name)) return bad("a bad tag at " + std::to_string(i));
    for (;;) {
      size_t before = i;
      spaces(t, i);
      if (i >= t.size()) return bad("an unclosed tag <" + node.name);
      if (t[i] == '>' || t.compare(i, 2, "/>") == 0) break;
      std::string a, v;
      // An unmoved i means no blank before this attribute, so a="1"b="2" is rejected.
      if (i == before || !name(t, i, a)) return bad("a bad attribute in <" + node.name);
      spaces(t, i);
      if (i >= t.size() || t[i] != '=') return bad("attribute " + a + " has no value");
      ++i;
      spaces(t, i);
      if (i >= t.size() || (t[i] != '"' && t[i] != '\'')) return bad("attribute " + a + " is not quoted");
      char q = t[i++];
      if (!chars(t, i, q, v, why)) return {};
      // chars also stops at '<' and at the end of the text; only the opening quote's twin closes
      // the value.
      if (i >= t.size() || t[i] != q) return bad("attribute " + a + " holds '<' or is not closed");
      ++i;
      for (auto& [k, unused] : node.attrs)
        if (k == a) return bad("attribute " + a + " given twice");
      node.attrs.push_back({a, v});
    }
    bool empty = t[i] == '/';
    i += empty ? 2 : 1;
    node.parent = open.empty() ? -1 : open.back();
    int id = int(nodes.size());
    // The parent is linked before the push, with the index the node is about to get, so kids stay
    // in document order.
    if (node.parent >= 0) nodes[size_t(node.parent)].kids.push_back(id);
    nodes.push_back(std::move(node));
    if (!empty)
      open.push_back(id);
    else
      done = open.empty();
  }
  if (!open.empty()) return bad("element <" + nodes[size_t(open.back())].name + "> is not closed");
  if (nodes.empty()) return bad("no root element");
  return nodes;
}

std::string xml_attr(const XmlNode& n, const std::string& name) {
  for (auto& [k, v] : n.attrs)
    if (k == name) return v;
  return "";
}
