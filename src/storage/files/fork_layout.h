// A file has two forks and a host file one stream of bytes. A layout says where on the host the resource fork lives.
#pragma once

#include <string>

#include "hvml/types.h"
#include "support/result.h"

namespace hvml::files {

enum class ForkKind : FourCc { kData = "data"_cc, kResource = "rsrc"_cc };

enum class ForkLayoutCode : FourCc {
  kSibling = ".hvr"_cc,           ///< clip.hvr beside clip.mov. New forks get this layout.
  kAlternateStream = "NTFS"_cc,   ///< A second stream of the file.
  kTrailer = "wack"_cc,           ///< Inside the file, where a trailer at its end says.
  kHiddenFolder = "rsrc"_cc,      ///< .rsrc/clip.mov, behind kHiddenFolderHeaderBytes.
  kForkFolder = ".frk"_cc,        ///< resource.frk/clip.mov.
  kSuffixedSibling = "#Res"_cc,   ///< clip.mov.#Res.
  kSiblingContainer = "%   "_cc,  ///< Inside the container %clip.mov.
  kContainer = "AP#1"_cc,         ///< Inside the file, which is a container.
  kWholeFile = "raw "_cc,         ///< The file is the fork.
};

/// In the order in which they are tried.
inline constexpr ForkLayoutCode kForkLayoutTable[] = {
    ForkLayoutCode::kSibling,          ForkLayoutCode::kAlternateStream, ForkLayoutCode::kTrailer,
    ForkLayoutCode::kHiddenFolder,     ForkLayoutCode::kForkFolder,      ForkLayoutCode::kSuffixedSibling,
    ForkLayoutCode::kSiblingContainer, ForkLayoutCode::kContainer,       ForkLayoutCode::kWholeFile,
};

inline constexpr int32_t kHiddenFolderHeaderBytes = 512;
inline constexpr size_t kMaxForkPathLength = 254;

/// Whether the fork has the end of a host file to itself, so that it can grow.
constexpr bool IsSeparateForkLayout(ForkLayoutCode layout) {
  return layout != ForkLayoutCode::kTrailer && layout != ForkLayoutCode::kContainer &&
         layout != ForkLayoutCode::kSiblingContainer;
}

/// Whether the fork lies in the very bytes of the file that it belongs to.
constexpr bool IsInsideOwnFile(ForkLayoutCode layout) {
  return layout == ForkLayoutCode::kTrailer || layout == ForkLayoutCode::kContainer ||
         layout == ForkLayoutCode::kWholeFile;
}

/// The host path at which the resource fork of the file at `path` would be.
Result<std::string> BuildForkPath(std::string_view path, ForkLayoutCode layout);

/// Up to and including the last backslash; empty when there is none.
constexpr std::string_view DirectoryPartOfPath(std::string_view path) { return path.substr(0, path.rfind('\\') + 1); }
constexpr std::string_view LeafNameOfPath(std::string_view path) { return path.substr(path.rfind('\\') + 1); }

}  // namespace hvml::files
