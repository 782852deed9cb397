/*
 * Turns the path of a file into the host path at which its resource fork would lie under a given
 * layout. BuildForkPath takes the name from ForkPath and then checks its length. Nothing here
 * touches the disk, so a path that comes back does not mean that a file exists there.
 */
#include "storage/files/fork_layout.h"

namespace hvml::files {
namespace {

constexpr size_t kMaxShortExtension = 4;

/// A bare name loses any extension; one with a folder only a short one.
std::string_view WithoutExtension(std::string_view path) {
  const std::string_view leaf = LeafNameOfPath(path);
  const size_t dot = leaf.rfind('.');
  if (dot == leaf.npos) return path;

  const size_t extensionLength = leaf.size() - dot - 1;
  // C:\a\clip.mov loses its dot and 3 letters, while C:\a\clip.movie has 5 and stays whole. A bare
  // clip.movie becomes clip.
  if (leaf.size() < path.size() && extensionLength > kMaxShortExtension) return path;
  return path.substr(0, path.size() - extensionLength - 1);
}

std::string BuildPrefixedSiblingPath(std::string_view path, std::string_view prefix) {
  const std::string_view folder = DirectoryPartOfPath(path);
  return std::string(folder.empty() ? "./" : folder).append(prefix).append(LeafNameOfPath(path));
}

std::string ForkPath(std::string_view path, ForkLayoutCode layout) {
  switch (layout) {
    case ForkLayoutCode::kSibling: return std::string(WithoutExtension(path)) + ".hvr";
    case ForkLayoutCode::kAlternateStream: return std::string(path) + ":AFP_Resource";
    case ForkLayoutCode::kSuffixedSibling: return std::string(path) + ".#Res";
    case ForkLayoutCode::kHiddenFolder: return BuildPrefixedSiblingPath(path, ".rsrc/");
    case ForkLayoutCode::kForkFolder: return BuildPrefixedSiblingPath(path, "resource.frk/");
    case ForkLayoutCode::kSiblingContainer: return BuildPrefixedSiblingPath(path, "%");
    default: return std::string(path);
  }
}

}  // namespace

Result<std::string> BuildForkPath(std::string_view path, ForkLayoutCode layout) {
  std::string forkPath = ForkPath(path, layout);
  // A path of 250 characters fails with .#Res, at 255, yet passes unchanged as a trailer layout,
  // so the answer depends on the layout.
  if (forkPath.size() > kMaxForkPathLength) return Error::kPathTooLong;
  return forkPath;
}

}  // namespace hvml::files
