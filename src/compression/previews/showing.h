// Finding the preview of a file and drawing it, for the file dialog that shows previews.
#pragma once

#include "hvml/file_previews.h"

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
  Handle alias = nullptr;
  bool hasPreview = false;
  bool outOfDate = false;
  bool failed = false;  ///< The component could not draw.
};

/// Looks for the file's preview and for a component that draws it.
void LoadPreviewForSelection(const FileSpec& file, PreviewSource& source);
/// Draws the preview, or the icon of a file without one.
void DrawPreviewArea(PreviewSource& source, const Rect& area);
void ReleasePreviewSource(PreviewSource& source);

}  // namespace hvml::compression
