// Offscreen worlds for sequences, made as tall as memory allows.
#pragma once

#include "hvml/offscreen.h"

namespace hvml::compression {

struct WorldRequest {
  int width;
  int rows;
  int minimumRows = 0;
  int rowStep = 0;  ///< With 0 it is all the rows or none.
  int depth;        ///< A depth number, which may be grey; or a four-character format that the library draws into.
  ColorTableHandle colors = nullptr;
  DeviceHandle device = nullptr;
  uint32_t worldFlags = 0;
  bool isTemporary = false;  ///< It is erased, and may take more of the memory that is free.
};

/// Keeps a world that fits the request, and replaces any other. Its bounds start at (0, 0).
Error MakeOrUpdateSequenceWorld(OffscreenWorld& world, const WorldRequest& request);

}  // namespace hvml::compression
