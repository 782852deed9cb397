// Finding the preview of a file and drawing it, for the file dialog that shows previews.
#pragma once

#include "hvml/file_previews.h"
#include "support/result.h"

namespace hvml::compression {

/// What draws the preview of the file that a dialog shows, and what it draws from.
struct PreviewSource {
  ComponentInstance component = ComponentInstance::kNone;
  bool wantsEvents = false;
  bool readsFile = false;  ///< The component is given an alias of the file, not data.
  FileRefNum resourceFile = -1;
  Handle data = nullptr;  ///< A resource of `resourceFile`, or a block of the source's own.
  bool ownsData = false;
  FourCc type = 0;
  FileSpec movieFile = {};  ///< Where data of the source's own was read from, to read it again once purged.
  int32_t dataAt = 0;
  int32_t dataSize = 0;
  Handle alias = nullptr;
  bool hasPreview = false;
  bool outOfDate = false;
  bool failed = false;  ///< The component could not draw.
};

/// The file that an alias file leads to, through a few alias files at most; kFileNotFound when one leads nowhere.
Result<FileSpec> ResolveFileAliasChain(const FileSpec& file);
/// Looks for the file's preview, or the preview of what an alias file stands for, and for a component that draws it.
/// kFileNotFound when an alias file's original is gone.
Error LoadPreviewForSelection(const FileSpec& file, PreviewSource& source);
/// The first importer of `kind` (movie or graphics) for the file's type or its name's extension that, if it can
/// check data, takes this file.
Component FindFileImporter(FourCc kind, const FileSpec& file);
/// Draws the preview, or the icon of a file without one.
void DrawPreviewArea(PreviewSource& source, const Rect& area);
void ReleasePreviewSource(PreviewSource& source);

}  // namespace hvml::compression
