// The link text's markup, as plain functions over strings: links ("<a href=name>label</a>") reduced to
// their labels, inline image tags ("<quad name=N size=S width=W frameCount=F col=C row=R />", attributes
// in this order), and the tag and blank counts. Hand-written scanners with shortest matches, linear in
// the text.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace CorvaneFramework::markup {

struct Link {
  int startIndex = 0, endIndex = 0;  // first and last vertex, four per drawn character
  std::string name;
};
struct Reduced {
  std::string text;
  std::vector<Link> links;
};
// `drawn(piece)` counts the characters of a piece that draw a quad.
Reduced ReduceLinks(std::string_view text, const std::function<int(std::string_view)>& drawn);

struct QuadTag {
  std::size_t begin = 0, end = 0;  // bytes
  std::string name, size, width;
  int frameCount = 0, col = 0, row = 0;
};
// In order; the name is the shortest that lets the rest of the tag match.
std::vector<QuadTag> QuadTags(std::string_view text);
// A size or width as a float; std::invalid_argument for anything but a plain decimal number ("20%").
float PlainNumber(const std::string& value);

// Spaces, line feeds and tabs.
int BlankCount(std::string_view s);
// Code points in all "<...>" tags (at least one character inside).
int TagLength(std::string_view s);

}  // namespace CorvaneFramework::markup
