// The stored forms of clip regions and mattes, as hvml/movie_files.h describes them.
#pragma once

#include "hvml/atom_streams.h"
#include "hvml/movie_files.h"

namespace hvml::media {

// The region that is returned is still in file byte order.
Error ReadRegionAtom(AtomReadStream* stream, RegionHandle* region);
// `parts` says what is wanted. The pointer for a part that is not asked for may be null.
Error ReadClipContainer(AtomReadStream* stream, RegionHandle* region, PixelMapHandle* matte, uint8_t parts);
Error ReadMatteImageAtom(AtomReadStream* stream, PixelMapHandle* matte);
Error ReadMatteContainer(AtomReadStream* stream, PixelMapHandle* matte);
// Takes a description in host byte order, and refuses empty data.
Error MakeMatteFromImage(PixelMapHandle* matte, ImageDescriptionHandle description, Handle data);

Error WriteClipAndMatteAtoms(AtomWriteStream* stream, RegionHandle region, PixelMapHandle matte);
Error WriteMatteImageAtom(AtomWriteStream* stream, PixelMapHandle matte, FourCc type);
// The description comes back in file byte order, ready to be stored.
Error CompressMatteForStorage(PixelMapHandle matte, ImageDescriptionHandle* description, Handle* data);

}  // namespace hvml::media
