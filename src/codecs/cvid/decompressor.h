/*
 * Ties a frame decoder to the client interface of the base decompressor. The format offer, colour
 * tables and decoder live as long as the object, so they carry over from frame to frame, while
 * describing the codec and closing a frame need no instance.
 */
#pragma once

#include "codecs/common/band.h"
#include "codecs/common/color_tables.h"
#include "codecs/cvid/decoder.h"
#include "hvml/base_codec.h"

namespace hvml::codecs::cvid {

/// A client of the base decompressor.
class Decompressor {
 public:
  Error Start() { return offer_.Allocate(); }

  static Error Describe(BaseClientInfo* info);
  Error Negotiate(DecompressParams& params);
  Error OpenFrame(DecompressParams& params, BaseClientFrame& frame);
  void RenderFrame(const BaseClientFrame& frame);
  static void CloseFrame(BaseClientFrame& frame);

  IndexTableUse& IndexTable() { return indexTable_; }

 private:
  Error RenewTable(const DecompressParams& params);

  FormatOffer offer_;
  OwnedColorTable colors_;
  IndexTableUse indexTable_;
  // True from the start, as no table has been made yet.
  bool tableIsStale_ = true;
  uint32_t tableGeneration_ = 0;
  bool dithers_ = true;
  Decoder decoder_;
};

}  // namespace hvml::codecs::cvid
