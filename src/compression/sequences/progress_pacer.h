// Stands between a codec's progress reports and the client, who hears only of work that is slow, and not too often.
#pragma once

#include "hvml/codec_records.h"
#include "support/scope.h"

namespace hvml::compression {

/// For one frame. If the client's progress was opened, it is closed at the end of the scope.
class ProgressPacer : Pinned {
 public:
  /// `client` may be null. With `reportsAll` nothing is held back.
  ProgressPacer(const ProgressRecord* client, bool reportsAll);
  ~ProgressPacer();

  /// Empty when there is no client.
  ProgressRecord ForCodec();

  /// From now on the codec reports on bands, each this share of the frame.
  void CountInBands(Fixed share) { bandShare_ = share; }

  Error Report(ProgressMessage message, Fixed fraction);

 private:
  Error Update(Fixed fraction);
  Error Tell(ProgressMessage message, Fixed fraction);

  ProgressRecord client_{};
  bool reportsAll_;
  ColorDrawingPort* port_ = nullptr;
  DeviceHandle device_ = nullptr;
  uint32_t lastReportTicks_ = 0;
  bool isOpen_ = false;
  bool isCancelled_ = false;
  Fixed bandShare_ = 0;
  Fixed beforeBand_ = 0;
  Fixed done_ = 0;
};

Error PacedProgressRoutine(ProgressMessage message, Fixed fraction, void* pacer);

}  // namespace hvml::compression
