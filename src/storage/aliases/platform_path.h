// Alias records hold paths in the platform's form, with ':' between the components: C:\Movies\clip.mov is
// C:Movies:clip.mov, and \\server\share is *:server:share.
#pragma once

#include <optional>
#include <string>

#include "support/result.h"

namespace hvml::aliases {

inline constexpr char kPlatformSeparator = ':';

/// Whether a host path starts at a server or at the root of a drive. Only such a path has a platform form.
bool IsFullHostPath(std::string_view path);

/// Both answer kBadParameter for an empty path, and kBadFileName for a result of more than 255 characters.
Result<std::string> HostPathToPlatformPath(std::string_view path);
Result<std::string> PlatformPathToHostPath(std::string_view path);

/// The way from one file to another: how many components of each path lie below the folder that they share.
struct Levels {
  uint16_t up;
  uint16_t down;

  friend bool operator==(Levels, Levels) = default;
};

/// Nothing for paths on different volumes.
std::optional<Levels> LevelsBetween(std::string_view from, std::string_view target);

/// Where `target` is now if it has moved together with `from`; nothing if the paths have too few components.
std::optional<std::string> FollowLevels(std::string_view from, std::string_view target, Levels levels);

}  // namespace hvml::aliases
