/*
 * Thins out a codec's progress reports on their way to the client. The codec gets
 * PacedProgressRoutine with the pacer as its reference, Report keeps count of bands and
 * cancellation, Update decides whether enough ticks have passed, and Tell calls the client in the
 * port and device that were current at construction. Once cancelled, the pacer answers each report
 * with an abort.
 */
#include "compression/sequences/progress_pacer.h"

#include "compression/manager/globals.h"
#include "core/low_memory/low_memory.h"
#include "imaging/scopes.h"
#include "support/fixed_point.h"
#include "support/result.h"

namespace hvml::compression {
namespace {

constexpr uint32_t kTicksBeforeOpening = 120;
constexpr uint32_t kTicksBetweenUpdates = 8;

}  // namespace

ProgressPacer::ProgressPacer(const ProgressRecord* client, bool reportsAll) : reportsAll_(reportsAll) {
  if (!client || !*client) return;
  client_ = *client;
  GetCurrentWorld(&port_, &device_);
  lastReportTicks_ = core::UpdateTickCount();
}

ProgressPacer::~ProgressPacer() {
  if (isOpen_) Tell(ProgressMessage::kClose, 0);
}

ProgressRecord ProgressPacer::ForCodec() {
  return client_ ? ProgressRecord{PacedProgressRoutine, this} : ProgressRecord{};
}

Error ProgressPacer::Report(ProgressMessage message, Fixed fraction) {
  isCancelled_ |= gGlobals.progressCancelled;
  if (client_ && !isCancelled_ && message == ProgressMessage::kUpdate) isCancelled_ = Failed(Update(fraction));
  // A codec's close ends a band, not the client's display. With bands of a quarter, the second
  // close leaves `beforeBand_` at 0.5, and an update of 0.5 in the next band becomes 0.625.
  if (message == ProgressMessage::kClose) beforeBand_ = done_ = std::min(beforeBand_ + bandShare_, kFixedOne);
  return isCancelled_ ? Error::kCodecAborted : Error::kNone;
}

Error ProgressPacer::Update(Fixed fraction) {
  fraction = std::clamp(fraction, 0, kFixedOne);
  done_ = bandShare_ ? std::min(beforeBand_ + math::MultiplyFixed(fraction, bandShare_), kFixedOne) : fraction;
  const uint32_t now = core::UpdateTickCount();
  const uint32_t waited = now - lastReportTicks_;

  if (!isOpen_) {
    // Work that is half done by now will be over before a display is of any use.
    if ((waited < kTicksBeforeOpening && !reportsAll_) || done_ >= kFixedOne / 2) return Error::kNone;
    // Set before the client hears of it, so that the destructor sends a close even if the opening
    // fails.
    isOpen_ = true;
    TRY(Tell(ProgressMessage::kOpen, 0));
  }
  if (waited <= kTicksBetweenUpdates && !reportsAll_) return Error::kNone;
  lastReportTicks_ = now;
  return Tell(ProgressMessage::kUpdate, done_);
}

Error ProgressPacer::Tell(ProgressMessage message, Fixed fraction) {
  const PortScope port(port_);
  const DeviceScope device(device_);
  return client_.routine(message, fraction, client_.refCon);
}

Error PacedProgressRoutine(ProgressMessage message, Fixed fraction, void* pacer) {
  return pacer ? static_cast<ProgressPacer*>(pacer)->Report(message, fraction) : Error::kBadParameter;
}

}  // namespace hvml::compression
