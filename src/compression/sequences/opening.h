// Opening decompression sequences, and giving them frames.
#pragma once

#include "compression/sequences/sequence.h"

namespace hvml::compression {

/// The arguments of OpenDecompressionSequenceSized.
struct OpenRequest {
  ImageDescriptionHandle description;
  const uint8_t* data = nullptr;
  int32_t dataSize = 0;
  ColorDrawingPort* port = nullptr;
  DeviceHandle device = nullptr;
  const Rect* sourceRect = nullptr;
  const TransformMatrix3x3* matrix = nullptr;
  int16_t mode = kModeCopy;
  RegionHandle mask = nullptr;
  uint16_t callerFlags = 0;
  CodecQuality accuracy = kQualityNormal;
  Component codec = Component::kNone;
  SequenceId parent = nullptr;
};

/// A sequence whose codec has heard nothing yet.
Result<OwnedSequence> OpenUnprepared(const OpenRequest& request);

/// How preparing the codec went does not decide the result, and is left in `prepared` if that is given.
Error OpenSequence(SequenceId* sequence, const OpenRequest& request, Error* prepared = nullptr);

Error DecompressNextFrameTimed(SequenceId sequence, const uint8_t* data, int32_t dataSize, uint16_t callerFlags,
                               uint16_t* outFlags, const CompletionRecord* completion,
                               const FrameTimeRecord* frameTime);

Error HitTestSequenceData(SequenceId sequence, const uint8_t* data, Word testFlags, Point point, Flag* hit);

}  // namespace hvml::compression
