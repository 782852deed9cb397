// Finding the parts of an image description in a block whose sizes and counts may have come from a file.
#pragma once

#include <optional>

#include "hvml/image_description.h"
#include "support/bytes.h"

namespace hvml::compression {

inline constexpr FourCc kAnyExtension = 0;
inline constexpr size_t kExtensionTerminatorBytes = 4;

struct Extension {
  size_t offset;  ///< Of its atom, in the description.
  size_t end;
  FourCc type;
  ByteView data;
};

/// Reads nothing beyond the block, nor beyond the size that the description gives itself.
class DescriptionView {
 public:
  /// Nothing for a block that is too short for the header.
  static std::optional<DescriptionView> Of(ByteView block);

  const ImageDescription& Header() const { return *reinterpret_cast<const ImageDescription*>(bytes_.data()); }
  size_t Size() const { return bytes_.size(); }

  /// The colour table with its header; nothing when there is none, or it does not fit.
  ByteView StoredTable() const { return table_; }
  /// It announces a table that does not fit. Such a description has no extensions either.
  bool IsTruncated() const { return Header().colorTableId == kColorTableFollows && table_.empty(); }

  size_t ExtensionsStart() const { return sizeof(ImageDescription) + table_.size(); }
  /// Behind the last extension that is whole.
  size_t ExtensionsEnd() const;

  /// `index` counts the extensions of the type from 1.
  std::optional<Extension> Find(FourCc type, int32_t index) const;
  int32_t Count(FourCc type) const;

  /// The distinct types in order of first appearance, from kAnyExtension back to kAnyExtension.
  FourCc TypeAfter(FourCc type) const;

 private:
  explicit DescriptionView(ByteView bytes);

  std::optional<Extension> First() const { return IsTruncated() ? std::nullopt : At(ExtensionsStart()); }
  std::optional<Extension> At(size_t offset) const;

  ByteView bytes_;
  ByteView table_;
};

/// Whether the images are of one type, size and resolution.
bool HaveSameShape(const ImageDescription& a, const ImageDescription& b);

/// Whether they also agree in version, qualities, depth and colours.
bool HaveSameEncoding(const DescriptionView& a, const DescriptionView& b);

}  // namespace hvml::compression
