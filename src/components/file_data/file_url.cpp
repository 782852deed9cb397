#include "components/file_data/file_url.h"

#include <charconv>

#include "support/text.h"

namespace hvml::file_data {
namespace {

constexpr size_t kMaxUrlLength = INT16_MAX;
constexpr size_t kMaxPathLength = 255;

bool SkipPrefix(std::string_view& text, std::string_view prefix) {
  if (!EqualIgnoringCase(text.substr(0, prefix.size()), prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

/// Takes one character, or the escape that stands for one, off the front.
char TakeCharacter(std::string_view& text) {
  constexpr size_t kEscapeLength = 3;
  uint8_t value = text.front();
  const bool isEscape = value == '%' && text.size() >= kEscapeLength &&
                        std::from_chars(&text[1], &text[1] + 2, value, 16).ptr == &text[1] + 2;
  const char character = isEscape ? static_cast<char>(value) : text.front();
  text.remove_prefix(isEscape ? kEscapeLength : 1);
  return character;
}

/// Takes a segment, without the parameters that follow a semicolon, and leaves the slash that ends it.
std::string TakeSegment(std::string_view& text) {
  std::string_view segment = text.substr(0, text.find('/'));
  text.remove_prefix(segment.size());
  segment = segment.substr(0, segment.find(';'));

  std::string name;
  while (!segment.empty()) name += TakeCharacter(segment);
  return name;
}

Result<std::string> HostRootOf(std::string_view volume) {
  if (volume == "*") return std::string("\\");
  if (volume.ends_with(':') || volume.ends_with('|')) volume.remove_suffix(1);
  if (volume.size() != 1 || UpperCase(volume[0]) < 'A' || UpperCase(volume[0]) > 'Z') return Error::kBadParameter;
  return std::string{volume[0], ':'};
}

}  // namespace

Result<std::string> ConvertURLToPath(std::string_view url) {
  if (url.size() > kMaxUrlLength) return Error::kBadParameter;
  if (url.starts_with('<') && url.ends_with('>')) url = url.substr(1, url.size() - 2);
  SkipPrefix(url, "URL:");
  if (!SkipPrefix(url, "file:///") && !SkipPrefix(url, "file://localhost/")) return Error::kBadParameter;

  std::string path = TRY(HostRootOf(TakeSegment(url)));
  while (SkipPrefix(url, "/")) {
    std::string name = TakeSegment(url);
    // No host name holds these, and each would make the path say something that the URL does not.
    if (name.find_first_of(std::string_view("\0:/\\", 4)) != name.npos) return Error::kBadParameter;
    path.append(1, '\\').append(name);
  }
  if (path.size() > kMaxPathLength) return Error::kBadParameter;
  return path;
}

std::string UrlOfPlatformPath(std::string_view path) {
  std::string url = "file:///";
  for (const char character : path) {
    switch (character) {
      case ':': url += '/'; break;
      case '%': url += "%25"; break;
      case ';': url += "%3B"; break;
      default: url += character;
    }
  }
  return url;
}

}  // namespace hvml::file_data
