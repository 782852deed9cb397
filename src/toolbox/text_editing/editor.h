// An edit record, opened for the length of one call.
#pragma once

#include "hvml/palettes.h"
#include "imaging/scopes.h"
#include "toolbox/text_editing/styled_text.h"

namespace hvml::text_editing {

/// Cuts the current port's clip to a rectangle until the end of the scope, if there is room to remember the old one.
class [[nodiscard]] ClipScope : Pinned {
 public:
  explicit ClipScope(const Rect& rect);
  ~ClipScope();

 private:
  OwnedRegion saved_;
};

/// Puts the current port's text state and fore colour back at the end of the scope.
class [[nodiscard]] PortStyleScope : Pinned {
 public:
  PortStyleScope();
  ~PortStyleScope();

  const EditTextStyle& Saved() const { return style_; }

 private:
  DrawingPort& port_;
  EditTextStyle style_;
  int16_t mode_;
  uint32_t foreColor_;
  ColorSpecRecord foreSpec_ = {};
};

void SelectFont(const EditTextStyle& style);
/// Leaves the style's font selected.
MeasuredEditStyle Measured(const EditTextStyle& style);

/// Makes a handle at least this large, with some to spare. A host's lock does not keep the block from moving.
Error Reserve(Handle handle, size_t size);

/// While it lives, the record's port is current and clipped to the view, and the selection lies inside the text.
/// No block is locked, so whatever refers into one is good only until the text, the styles or the lines change.
class Editor : Pinned {
 public:
  explicit Editor(EditHandle edit);

  EditRecord* operator->() const { return *edit_; }
  EditHandle Record() const { return edit_; }
  EditRecordExtension& Extension() const { return **(*edit_)->extension; }
  /// Only of a styled record.
  EditStyleRecord& Styles() const { return **(*edit_)->styleRecord; }
  bool Has(EditFeature feature) const { return Extension().features >> feature & 1; }
  /// As the caller left it.
  const EditTextStyle& PortStyle() const { return portStyle_.Saved(); }

  StyledText Text() const;
  LineStarts Lines() const { return {(*edit_)->LineStarts(), (*edit_)->lineCount + size_t{1}}; }

  TextRange Selection() const { return {(*edit_)->selectionStart, (*edit_)->selectionEnd}; }
  /// In order and inside the text. A negative end is the text's end.
  TextRange Clamped(int32_t start, int32_t end) const;
  /// Draws nothing.
  void StoreSelection(TextRange selection) const;

 private:
  EditHandle edit_;
  PortScope port_;
  DeviceScope device_;
  ClipScope clip_;
  PortStyleScope portStyle_;
  /// What a plain record has in place of tables.
  EditStyleEntry plainStyle_ = {};
  mutable EditStyleRun plainRuns_[2] = {};
};

}  // namespace hvml::text_editing
