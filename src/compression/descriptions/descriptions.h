// Image descriptions in handles.
#pragma once

#include "compression/descriptions/description_view.h"
#include "core/handles.h"
#include "support/result.h"

namespace hvml::compression {

/// Good until the handle is next resized. Error::kBadParameter for a handle that holds no description.
Result<DescriptionView> ViewOf(ImageDescriptionHandle description);

using OwnedDescription = OwnedHandleTo<ImageDescription>;

/// With its colour table and extensions. Error::kBadParameter for a handle that is too short for a description.
Result<OwnedDescription> CopyOfDescription(ImageDescriptionHandle description);

/// Whether a colour table with this seed is the placeholder of direct pixels.
constexpr bool IsDirectColorSeed(int32_t seed) { return seed == 15 || seed == 24 || seed == 32; }

/// Smaller seeds are the ids of the standard tables.
inline constexpr int32_t kFirstStoredTableSeed = 128;

Error GetDescriptionColorTable(ImageDescriptionHandle description, ColorTableHandle* table);
Error SetDescriptionColorTable(ImageDescriptionHandle description, ColorTableHandle table);

Error GetDescriptionExtension(ImageDescriptionHandle description, Handle* data, FourCc type, int32_t index);
Error AddDescriptionExtension(ImageDescriptionHandle description, Handle data, FourCc type);
Error RemoveDescriptionExtension(ImageDescriptionHandle description, FourCc type, int32_t index);
Error CountDescriptionExtensions(ImageDescriptionHandle description, FourCc type, int32_t* count);
Error NextDescriptionExtensionType(ImageDescriptionHandle description, FourCc* type);
int32_t FindDescriptionExtension(ImageDescriptionHandle description, FourCc type, int32_t index);

/// The header that describes a map's pixels as they lie in memory, without a colour table.
ImageDescription HeaderForPixels(const PixelMapRecord& map);

Error MakeDescriptionForPixMap(PixelMapHandle pixels, ImageDescriptionHandle* description);
Error NewWorldForDescription(ColorDrawingPort** world, ImageDescriptionHandle description, uint32_t worldFlags);

}  // namespace hvml::compression
