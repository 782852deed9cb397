#include "storage/aliases/platform_path.h"

#include <algorithm>
#include <span>
#include <vector>

#include "support/text.h"

namespace hvml::aliases {
namespace {

constexpr size_t kMaxPathLength = 255;
constexpr char kHostSeparator = '\\';
constexpr char kNetworkMark = '*';
/// A letter and a colon.
constexpr size_t kDriveLength = 2;

bool IsNetworkPath(std::string_view hostPath) { return hostPath.starts_with("\\\\"); }

/// `head`, and `rest` with each kind of separator in place of the other.
Result<std::string> JoinSwapped(std::string head, std::string_view rest) {
  if (head.size() + rest.size() > kMaxPathLength) return Error::kBadFileName;
  for (const char c : rest) {
    const bool isSeparator = c == kHostSeparator || c == kPlatformSeparator;
    head += !isSeparator ? c : c == kHostSeparator ? kPlatformSeparator : kHostSeparator;
  }
  return head;
}

std::vector<std::string_view> ComponentsOf(std::string_view path) {
  std::vector<std::string_view> components;
  for (size_t end; (end = path.find(kPlatformSeparator)) != path.npos; path.remove_prefix(end + 1)) {
    components.push_back(path.substr(0, end));
  }
  components.push_back(path);
  return components;
}

}  // namespace

bool IsFullHostPath(std::string_view path) {
  if (IsNetworkPath(path)) return true;
  if (path.size() < kDriveLength || path[1] != ':' || UpperCase(path[0]) == LowerCase(path[0])) return false;
  return path.size() == kDriveLength || path[kDriveLength] == kHostSeparator || path[kDriveLength] == '/';
}

Result<std::string> HostPathToPlatformPath(std::string_view path) {
  if (path.empty()) return Error::kBadParameter;
  if (IsNetworkPath(path)) return JoinSwapped({kNetworkMark}, path.substr(1));
  if (path.size() <= kDriveLength + 1) return std::string(path.substr(0, path.size() - 1));
  return JoinSwapped(std::string(path.substr(0, kDriveLength)), path.substr(kDriveLength + 1));
}

Result<std::string> PlatformPathToHostPath(std::string_view path) {
  if (path.empty()) return Error::kBadParameter;
  if (path.starts_with(kNetworkMark)) return JoinSwapped({kHostSeparator}, path.substr(1));
  const std::string drive(path.substr(0, kDriveLength));
  return JoinSwapped(drive + kHostSeparator, path.substr(drive.size()));
}

std::optional<Levels> LevelsBetween(std::string_view from, std::string_view target) {
  const std::vector<std::string_view> up = ComponentsOf(from);
  const std::vector<std::string_view> down = ComponentsOf(target);
  const auto [upRest, downRest] = std::ranges::mismatch(up, down);
  if (upRest == up.begin()) return std::nullopt;
  return Levels{static_cast<uint16_t>(up.end() - upRest), static_cast<uint16_t>(down.end() - downRest)};
}

std::optional<std::string> FollowLevels(std::string_view from, std::string_view target, Levels levels) {
  std::vector<std::string_view> way = ComponentsOf(from);
  const std::vector<std::string_view> down = ComponentsOf(target);
  if (levels.up >= way.size() || levels.down > down.size()) return std::nullopt;

  way.resize(way.size() - levels.up);
  way.insert(way.end(), down.end() - levels.down, down.end());
  std::string path(way.front());
  for (const std::string_view component : std::span(way).subspan(1)) (path += kPlatformSeparator) += component;
  return path;
}

}  // namespace hvml::aliases
