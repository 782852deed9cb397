#include "media/loading/resolving.h"

#include "hvml/data_handlers.h"
#include "hvml/media_handlers.h"
#include "media/files/aliases.h"
#include "media/layer/utilities.h"

namespace hvml::media {
namespace {

/// An alias, followed by the type and ID of a resource in its file.
constexpr FourCc kResourceDataReference = "rsrc"_cc;

/// A copy of one of a media's data references.
struct Reference {
  Track track;
  int16_t index;
  OwnedHandle data;
  FourCc type = 0;
  uint32_t attributes = 0;

  ComponentInstance Handler() const { return HandlerOf(track); }
  bool IsAlias() const { return type == kAliasDataReference || type == kResourceDataReference; }
  bool Is(Handle other, FourCc otherType) const { return type == otherType && HandlesEqual(data.Get(), other); }

  /// Takes the attributes away too.
  Error Replace(Handle newData, FourCc newType) const {
    return media_handler::SetDataReference(Handler(), index, newData, newType);
  }
  Error SetAttributes(uint32_t value) const {
    return media_handler::SetDataReferenceAttributes(Handler(), index, value);
  }
};

/// Visits those that can be had, from index `first` on. Memory running out while one is copied, or while one is
/// visited, ends the walk: a reference left as it was stored would be saved so, and lost.
Error VisitReferences(Track track, int first, auto visit) {
  int16_t count = 0;
  TRY(TellHandler(track, media_handler::CountDataReferences, &count));
  for (int index = first; index <= count; ++index) {
    Reference reference = {track, static_cast<int16_t>(index)};
    const Error error = media_handler::GetDataReference(HandlerOf(track), reference.index, reference.data.Out(),
                                                        &reference.type, &reference.attributes);
    if (error == Error::kOutOfMemory) return error;
    if (Failed(error)) continue;
    if (const Error visited = visit(reference); visited == Error::kOutOfMemory) return visited;
  }
  return Error::kNone;
}

class Resolver {
 public:
  Resolver(Movie movie, uint16_t flags, ResolutionOutcome& outcome)
      : movie_(**movie), flags_(flags), outcome_(outcome) {}

  Error Run() {
    for (size_t i = 0; i < movie_.tracks.size() && !outcome_.cancelled; ++i) {
      TRY(VisitReferences(movie_.tracks[i], 1, [&](const Reference& reference) { return Resolve(reference); }));
    }
    return Error::kNone;
  }

 private:
  Error Resolve(const Reference& reference) {
    if ((reference.attributes & kDataReferenceIsSelf) && movie_.defaultDataRef) return PointAtMovieFile(reference);
    if (flags_ & kNewMovieDontResolveDataRefs) return Error::kNone;
    if (reference.IsAlias() && (reference.attributes & kDataReferenceUnresolved)) return Error::kNone;

    const Result<OwnedHandle> moved = reference.IsAlias() ? FollowAlias(reference) : AskDataHandler(reference);
    if (!moved) {
      // Memory that ran out says nothing of where the data is; marked unresolved, it would not be looked for again.
      if (moved.error() == Error::kOutOfMemory) return moved.error();
      NoteFailure(moved.error());
      return ForThisAndLaterEquals(reference, [](const Reference& lost) {
        return lost.SetAttributes(lost.attributes | kDataReferenceUnresolved);
      });
    }
    outcome_.foundAny = true;
    if (!*moved) return Error::kNone;
    outcome_.changedAny = true;
    return ForThisAndLaterEquals(reference,
                                 [&](const Reference& stale) { return stale.Replace(moved->Get(), stale.type); });
  }

  Error PointAtMovieFile(const Reference& reference) {
    outcome_.foundAny = true;
    if (!reference.Is(movie_.defaultDataRef.Get(), movie_.defaultDataRefType)) {
      const Error replaced = reference.Replace(movie_.defaultDataRef.Get(), movie_.defaultDataRefType);
      if (replaced == Error::kOutOfMemory) return replaced;
      outcome_.changedAny = true;
    }
    return reference.SetAttributes(reference.attributes & ~kDataReferenceUnresolved);
  }

  // These two answer what is to replace the reference, or null if it is good as it stands.

  Result<OwnedHandle> FollowAlias(const Reference& reference) const {
    OwnedHandle alias = TRY(DuplicateOf(reference.data.Get()));
    const Handle copy = alias.Get();
    const Handle base = movie_.defaultDataRefType == kAliasDataReference ? movie_.defaultDataRef.Get() : nullptr;

    FileSpec file;
    Flag changed = false;
    if (Failed(ResolveAliasRelative(copy, base, kResolveMovieFile, &file, &changed, nullptr, 0))) {
      TRY(hvml::LocateMovieDataRef.KeepingError(copy, base, flags_, &changed, reference.track, reference.index));
    }
    return changed ? std::move(alias) : OwnedHandle();
  }

  Result<OwnedHandle> AskDataHandler(const Reference& reference) const {
    OwnedHandle resolved;
    ComponentInstance dataHandler = ComponentId::kNone;
    media_handler::GetDataHandler(reference.Handler(), reference.index, &dataHandler);
    if (dataHandler == ComponentId::kNone) return resolved;

    const Error error = data_handler::ResolveReference(dataHandler, reference.data.Get(), resolved.Out(),
                                                       flags_ & kNewMovieUserInteractionFlag);
    if (resolved.Get() == reference.data.Get()) static_cast<void>(resolved.Take());
    if (Failed(error) && error != Error::kBadSelector) return error;
    if (reference.Is(resolved.Get(), reference.type)) resolved.Reset();
    return resolved;
  }

  void NoteFailure(Error error) {
    if (error != Error::kCancelled) error = Error::kUnresolvedDataReference;
    if (!Failed(outcome_.firstFailure)) outcome_.firstFailure = error;
    outcome_.cancelled |= error == Error::kCancelled;
  }

  /// So that a file which several tracks share is looked for, and asked for, only once.
  Error ForThisAndLaterEquals(const Reference& reference, auto change) const {
    int first = reference.index;
    for (size_t i = OrdinalOf(reference.track, movie_.tracks) - 1; i < movie_.tracks.size(); ++i) {
      const Error error = VisitReferences(movie_.tracks[i], std::exchange(first, 1), [&](const Reference& other) {
        return other.Is(reference.data.Get(), reference.type) ? change(other) : Error::kNone;
      });
      if (error == Error::kOutOfMemory) return error;
    }
    return Error::kNone;
  }

  MovieRecord& movie_;
  uint16_t flags_;
  ResolutionOutcome& outcome_;
};

}  // namespace

Error ResolveDataReferences(Movie movie, uint16_t flags, ResolutionOutcome& outcome) {
  return Resolver(movie, flags, outcome).Run();
}

}  // namespace hvml::media
