#include "media/editing/progress.h"

#include "hvml/events.h"
#include "hvml/progress_components.h"
#include "media/layer/instances.h"
#include "media/playback/settings.h"
#include "support/checked.h"
#include "support/fixed_point.h"

namespace hvml::media {
namespace {

constexpr uint32_t kTicksBeforeFirstReport = 90;
constexpr uint32_t kTicksBetweenReports = 20;
constexpr uint16_t kOperationKindMask = 0x3FFF;

int32_t WorkOf(Movie movie, int32_t total) {
  const MovieHeader& header = (*movie)->header;
  if (total == kWorkOfWholeMovie) return MovieRangeDataSize(movie, 0, header.duration);
  if (total == kWorkOfSelection) return MovieRangeDataSize(movie, header.selectionTime, header.selectionDuration);
  return total;
}

Fixed FractionDone(const EditProgress& progress) {
  return progress.done >= progress.total ? kFixedOne : math::DivideFixed(progress.done, progress.total);
}

bool IsReportDue(const EditProgress& progress) {
  return static_cast<int32_t>(CurrentTicks() - progress.nextReportTick) >= 0;
}

bool OpenDisplay(EditProgress& progress) {
  OwnedInstance display(OpenFirstWorkingComponentOrZero(kProgressComponentType, 0));
  if (!display) return false;
  MovieProgressRecord record = {};
  progress_display::FillMovieProgressRecord(display.Get(), &record);
  if (!record.routine) return false;
  progress.component = display.Take();
  progress.componentRoutine = record.routine;
  return true;
}

Error Tell(Movie movie, ProgressMessage message, Fixed fraction) {
  const EditProgress& progress = (*movie)->progress;
  const auto kind = static_cast<int16_t>(progress.operation & kOperationKindMask);
  if (progress.component != ComponentId::kNone) {
    return progress.componentRoutine(movie, message, kind, fraction, static_cast<Word>(progress.component));
  }
  // The host may have taken its routine away since the operation was announced.
  if (!progress.routine || progress.routine == kDefaultMovieProgress) return Error::kNone;
  return progress.routine(movie, message, kind, fraction, progress.refCon);
}

/// An operation that is more than half done is not worth showing any more.
bool Announce(Movie movie, Fixed fraction) {
  EditProgress& progress = (*movie)->progress;
  if (fraction > kFixedOne / 2) return false;
  if (progress.routine == kDefaultMovieProgress && !OpenDisplay(progress)) return false;
  progress.announced = true;
  Tell(movie, ProgressMessage::kOpen, 0);
  return true;
}

/// A routine that answers a truth value fills only the low byte, and cannot stop anything.
Error VerdictOf(Error answer) {
  if (static_cast<uint16_t>(answer) <= UINT8_MAX) return Error::kNone;
  return answer == Error::kCancelled ? Error::kStoppedByProgress : answer;
}

}  // namespace

void SetMovieProgressRoutine(Movie movie, MovieProgressRoutine* routine, Word refCon) {
  (*movie)->progress.routine = routine;
  (*movie)->progress.refCon = refCon;
}

Error BeginMovieEdit(Movie movie, uint16_t operation, int32_t total) {
  EditProgress& progress = (*movie)->progress;
  if (!progress.routine) return Error::kNone;
  if (progress.open) return Error::kBadParameter;
  progress.open = true;
  progress.operation = operation;
  progress.total = WorkOf(movie, total);
  progress.done = 0;
  progress.nextReportTick = CurrentTicks() + kTicksBeforeFirstReport;
  return Error::kNone;
}

Error AdvanceMovieProgress(Movie movie, int32_t amount) {
  EditProgress& progress = (*movie)->progress;
  if (!progress.routine || !progress.open) return Error::kNone;
  progress.done = Saturate<int32_t>(int64_t{progress.done} + amount);
  if (!IsReportDue(progress)) return Error::kNone;

  const Fixed fraction = FractionDone(progress);
  const bool shown = progress.announced || Announce(movie, fraction);
  const Error answer = shown ? Tell(movie, ProgressMessage::kUpdate, fraction) : Error::kNone;
  progress.nextReportTick = CurrentTicks() + kTicksBetweenReports;
  return VerdictOf(answer);
}

void EndMovieEdit(Movie movie) {
  EditProgress& progress = (*movie)->progress;
  if (progress.announced) {
    Tell(movie, ProgressMessage::kUpdate, kFixedOne);
    Tell(movie, ProgressMessage::kClose, kFixedOne);
  }
  if (progress.component != ComponentId::kNone) CloseInstance(progress.component);
  progress = {.routine = progress.routine, .refCon = progress.refCon};
}

}  // namespace hvml::media
