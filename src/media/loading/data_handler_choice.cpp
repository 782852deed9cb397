/*
 * Picks the data handler component best suited to a reference and opens it on that reference.
 * Candidates must offer every wanted ability; among those, the one that does most of them well
 * wins.
 */
#include "media/loading/data_handler_choice.h"

#include "media/errors.h"

namespace hvml::media {
namespace {

/// How many of the wanted things a handler that can do them all does well.
int ScoreDataHandler(uint32_t offered, uint32_t wanted) {
  const auto excels = [=](uint32_t ability, uint32_t excellence) {
    return (wanted & ability) && (offered & excellence);
  };
  // Each match adds 1. Writing well counts twice if both writing and streamed writes are wanted.
  return excels(kDataCanRead, kDataReadsWell) + excels(kDataCanWrite, kDataWritesWell) +
         excels(kDataCanStreamWrites, kDataWritesWell);
}

Component ChooseDataHandler(Handle reference, FourCc type, uint32_t wanted) {
  const ComponentKey key = {.type = kDataHandlerType, .subtype = type};
  Component best = ComponentId::kNone;
  // Starts below 0 so that a handler that merely qualifies, with a score of 0, can be chosen. On a
  // tie the first one found stays.
  int bestScore = -1;
  for (Component candidate = NextMatchingComponent(ComponentId::kNone, &key); candidate != ComponentId::kNone;
       candidate = NextMatchingComponent(candidate, &key)) {
    uint32_t offered = 0;
    data_handler::RateReference(candidate, reference, &offered);
    if ((offered & wanted) != wanted) continue;
    if (const int score = ScoreDataHandler(offered, wanted); score > bestScore) {
      best = candidate;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace

Component FindBestDataHandler(Handle reference, FourCc type, uint32_t capabilities) {
  if (reference && type != 0 && capabilities != 0) return ChooseDataHandler(reference, type, capabilities);
  SetMediaError(reference ? Error::kBadParameter : Error::kInvalidDataReference);
  return ComponentId::kNone;
}

Result<OwnedInstance> OpenDataHandler(Handle reference, FourCc type, uint32_t capabilities) {
  OwnedInstance handler = TRY(OpenHandler(FindBestDataHandler(reference, type, capabilities)));
  const Error error = data_handler::SetReference(handler.Get(), reference);
  // When writing is wanted, a reference that does not resolve is accepted, as its target may still
  // have to be created. Any other error ends the call.
  const bool isYetToBeMade = error == Error::kUnresolvedDataReference && (capabilities & kDataCanWrite);
  if (!isYetToBeMade) TRY(error);
  return handler;
}

}  // namespace hvml::media
