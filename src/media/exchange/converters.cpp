/*
 * Looks up exchange components, opens them and relays their progress messages to the host. A
 * Converter hides whether the caller gave an open instance or a component still to be opened, and
 * a ProgressRelay keeps the host's routine apart from the target that messages currently go to.
 */
#include "media/exchange/converters.h"

#include "media/records/records.h"

namespace hvml::media {

std::vector<Component> ComponentsMatching(const ComponentKey& key) {
  std::vector<Component> matches;
  for (Component next = FirstMatching(key); next != ComponentId::kNone; next = NextMatchingComponent(next, &key)) {
    matches.push_back(next);
  }
  return matches;
}

ComponentKey KeyOf(Component component) {
  ComponentKey key = {};
  DescribeComponent(component, &key, nullptr, nullptr, nullptr);
  return key;
}

FourCc MediaTypeOf(Track track) { return track && (*track)->media ? (*(*track)->media)->handlerHeader.subtype : 0; }

Result<Converter> Converter::From(ComponentId componentOrInstance) {
  // An instance that is already open stays the caller's: `opened` is left empty, so nothing closes
  // it here.
  if (InstanceSlotFromID(componentOrInstance)) return Converter{componentOrInstance};
  OwnedInstance opened = TRY(OpenHandler(componentOrInstance));
  return Converter{opened.Get(), std::move(opened)};
}

void ProgressRelay::OpenDisplay() {
  display_.Reset(OpenFirstWorkingComponentOrZero(kProgressComponentType, 0));
  MovieProgressRecord record = {host_.routine, static_cast<Word>(display_.Get()), display_.Get()};
  // If no display opens or fills the record, the target remains the default marker, which Relay
  // never calls.
  if (display_ && !Failed(progress_display::FillMovieProgressRecord(display_.Get(), &record))) target_ = record;
}

Error ProgressRelay::Relay(Movie movie, ProgressMessage message, int16_t operation, Fixed fraction, Word relay) {
  ProgressRelay& self = *reinterpret_cast<ProgressRelay*>(relay);
  if (message == ProgressMessage::kOpen && self.target_.routine == kDefaultMovieProgress) self.OpenDisplay();

  const MovieProgressRecord& target = self.target_;
  const bool listens = target.routine && target.routine != kDefaultMovieProgress;
  const Error answer = listens ? target.routine(movie, message, operation, fraction, target.refCon) : Error::kNone;
  // Only after the target has heard of the close may its display go. Restoring the host's record
  // lets a later kOpen set up a new display.
  if (message == ProgressMessage::kClose) {
    self.target_ = self.host_;
    self.display_.Reset();
  }
  return answer;
}

}  // namespace hvml::media
