// What importing and exporting share: finding and opening their components, and passing on their progress.
#pragma once

#include <vector>

#include "hvml/movie_exchange.h"
#include "hvml/progress_components.h"
#include "media/layer/instances.h"

namespace hvml::media {

/// In search order.
std::vector<Component> ComponentsMatching(const ComponentKey& key);
inline Component FirstMatching(const ComponentKey& key) { return NextMatchingComponent(ComponentId::kNone, &key); }
/// All zeros for what is no component.
ComponentKey KeyOf(Component component);
/// 0 for a null track, or one without media.
FourCc MediaTypeOf(Track track);

/// An open importer or exporter: the caller's own instance, or one that lasts as long as this.
struct Converter {
  static Result<Converter> From(ComponentId componentOrInstance);

  ComponentInstance instance;
  OwnedInstance opened;
};

/// Stands between a component and a host's progress routine, which may be null or kDefaultMovieProgress.
class ProgressRelay : Pinned {
 public:
  /// Makes itself the progress routine of `converter`, through `setRoutine`, for one import or export.
  ProgressRelay(MovieProgressRoutine* routine, Word refCon, ComponentInstance converter, auto setRoutine)
      : host_{routine, refCon}, target_(host_) {
    setRoutine(converter, Relay, reinterpret_cast<Word>(this));
  }

 private:
  static Error Relay(Movie movie, ProgressMessage message, int16_t operation, Fixed fraction, Word relay);
  void OpenDisplay();

  MovieProgressRecord host_;
  MovieProgressRecord target_;
  OwnedInstance display_;
};

}  // namespace hvml::media
