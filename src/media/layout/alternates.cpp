/*
 * Keeps the groups of alternate tracks and enables one track of a group in place of the others. A
 * group is no more than a number in the track headers, where 0 means none, so walking, counting
 * and joining groups are all searches of the movie's track table. The choice goes by language
 * first, then by screen depth, then by the speed and priority that a track can offer. Changes of a
 * group, of the screen or of the automatic setting lead to it through ReconsiderAlternates, which
 * relies on an up-to-date group count.
 */
#include "media/layout/alternates.h"

#include <bit>
#include <vector>

#include "hvml/media_handlers.h"
#include "media/layout/destination.h"
#include "media/records/tracks.h"

namespace hvml::media {
namespace {

using Tracks = std::vector<Track>;

constexpr int16_t kNoGroup = 0;

// A media's quality word has a bit for each screen depth that it suits, whose value is that depth, and a priority.
constexpr unsigned kDepthBits = 0x3F;
// A quality of 0x98 has priority 2 in its upper two bits and the depth bits 0x18, which stand for
// 8 and 16.
constexpr int kPriorityShift = 6;
constexpr unsigned kPriorityMask = 3;

int16_t& GroupOf(Track track) { return (*track)->header.alternateGroup; }
const MediaHeader& MediaHeaderOf(Track track) { return (*(*track)->media)->header; }
unsigned DepthsOf(Track track) { return MediaHeaderOf(track).quality & kDepthBits; }

Tracks Select(std::span<const Track> tracks, auto predicate) {
  Tracks selected;
  std::ranges::copy_if(tracks, std::back_inserter(selected), predicate);
  return selected;
}

Tracks InLanguage(const Tracks& tracks, int32_t language) {
  return Select(tracks, [=](Track track) { return (*track)->media && MediaHeaderOf(track).language == language; });
}

/// The depth bits that do not pass the depth of the movie's screen.
unsigned DepthsWithinReach(Movie movie) {
  const unsigned depth = FindMovieDeepestDevice(movie, nullptr, nullptr);
  // A depth of 24 is rounded down to 16 and gives 31, the bits for 1, 2, 4, 8 and 16. A depth of 0
  // means that no device was found, and sets no limit.
  return depth == 0 ? kDepthBits : std::bit_floor(depth) * 2 - 1;
}

/// Speed is all that counts until a track is fast enough; from there on its priority comes first.
struct Merit {
  bool fastEnough = false;
  unsigned priority = 0;
  Fixed estimate = 0;

  // The default comparison goes through the members in the order of their declaration, so moving
  // one changes which track wins.
  auto operator<=>(const Merit&) const = default;
};

Merit MeritOf(Track track) {
  Fixed estimate = 0;
  if (Failed(AskHandler(track, media_handler::GetRateEstimate, &estimate))) return {};
  // A rate of exactly 1 is not yet enough. The priority is left at 0 here, so slow tracks compare
  // by estimate alone.
  if (estimate <= kFixedOne) return {.estimate = estimate};
  return {true, MediaHeaderOf(track).quality >> kPriorityShift & kPriorityMask, estimate};
}

/// Null if none of the handlers can tell.
Track BestPlaying(const Tracks& tracks) {
  Track best = nullptr;
  Merit bestMerit;
  for (const Track track : tracks) {
    // Strictly greater, so the first of equals wins, and a track whose handler gives no estimate
    // never beats the empty merit at the start.
    if (const Merit merit = MeritOf(track); merit > bestMerit) {
      best = track;
      bestMerit = merit;
    }
  }
  return best;
}

/// Null if none of the tracks names a depth.
Track BestForScreen(Movie movie, const Tracks& tracks) {
  const Tracks particular = Select(tracks, DepthsOf);
  if (particular.empty()) return nullptr;

  unsigned offered = 0;
  for (const Track track : particular) offered |= DepthsOf(track);
  // The greatest depth that is both offered and within reach. Tracks for 8 and 32 on a 16-bit
  // screen give (8 | 32) & 31 = 8; a track for 32 alone gives 0.
  const unsigned depth = std::bit_floor(offered & DepthsWithinReach(movie));

  const auto suitsDepth = [=](Track track) { return (DepthsOf(track) & depth) != 0; };
  // Tracks that name no depth suit any screen and compete with those that match.
  const Tracks qualified = Select(tracks, [=](Track track) { return DepthsOf(track) == 0 || suitsDepth(track); });
  if (const Track best = qualified.size() > 1 ? BestPlaying(qualified) : nullptr) return best;
  // The search cannot fail: a depth other than 0 is a bit that one of the particular tracks
  // offered. With nothing in reach, the last particular track is taken.
  return depth == 0 ? particular.back() : *std::ranges::find_if(particular, suitsDepth);
}

enum class Occasion { kAny, kNewLanguage };

/// Null to leave the group as it is.
Track ChoiceAmong(Movie movie, const Tracks& group, Occasion occasion) {
  const auto enabled = std::ranges::find_if(group, [](Track track) { return (*track)->IsEnabled(); });
  // A group with no enabled track stays that way; the choice moves the enabled state but does not
  // switch a group on.
  if (enabled == group.end()) return nullptr;

  const Tracks native = InLanguage(group, (*movie)->language);
  // A single track in the movie's language wins outright, whatever its depth or speed.
  if (native.size() == 1) return native.front();
  if (!native.empty()) return BestForScreen(movie, native);
  // After a change of language, a group without a track in the new one keeps its present choice.
  // On other occasions the choice is made among the tracks that share the language of the enabled
  // one.
  if (occasion == Occasion::kNewLanguage || !(**enabled)->media) return nullptr;
  return BestForScreen(movie, InLanguage(group, MediaHeaderOf(*enabled).language));
}

void Choose(Movie movie, Occasion occasion) {
  // Visits the groups by rising number. Each step asks for the next number above the last, and
  // kNoGroup ends the walk.
  for (int16_t number = kNoGroup; (number = NextAlternateGroup(movie, number, nullptr)) != kNoGroup;) {
    const Tracks group =
        Select((*movie)->tracks, [=](Track track) { return GroupOf(track) == number && !(*track)->prepareFailed; });
    const Track chosen = ChoiceAmong(movie, group, occasion);
    if (!chosen) continue;

    // The last argument names the bit to change: the chosen track gets it set, and the others,
    // which leave it out of the value, get it cleared.
    SetTrackFlags(chosen, kTrackChangeUncounted | kTrackEnabled, kTrackEnabled);
    for (const Track track : group) {
      if (track != chosen) SetTrackFlags(track, kTrackChangeUncounted, kTrackEnabled);
    }
  }
}

void JoinGroups(Track track, Track alternate) {
  const Movie movie = (*track)->movie;
  // A copy, not a reference: the loop below overwrites the alternate's own number and must go on
  // comparing with the old one.
  const int16_t other = GroupOf(alternate);
  // The track's own group has precedence. With the track in 2 and the alternate in 5, all of group
  // 5 moves to 2; a track without a group joins 5 instead.
  if (GroupOf(track) == kNoGroup) GroupOf(track) = other == kNoGroup ? NewAlternateGroupNumber(movie) : other;

  for (const Track member : (*movie)->tracks) {
    // The alternate is named apart because it may have no group, and the test for kNoGroup keeps
    // all other ungrouped tracks from being swept in.
    if (member == alternate || (other != kNoGroup && GroupOf(member) == other)) GroupOf(member) = GroupOf(track);
  }
}

}  // namespace

void SetTrackAlternate(Track track, Track alternate) {
  const Movie movie = (*track)->movie;
  if (!alternate) {
    GroupOf(track) = kNoGroup;
  } else if ((*alternate)->movie == movie) {
    JoinGroups(track, alternate);
  } else {
    SetMediaError(Error::kInvalidMovie);
    return;
  }
  // Has to come before ReconsiderAlternates, which does nothing while the count is 0.
  CountAlternateGroups(movie);
  CountTrackChange(track);
  ReconsiderAlternates(movie);
}

Track NextTrackInAlternateGroup(Track track) {
  if (GroupOf(track) == kNoGroup) return track;
  const Buffer<Track>& tracks = MovieOf(track).tracks;
  const size_t following = TrackIndexInMovie(track);
  // Wraps around the track table and comes to the track itself last, so a track alone in its group
  // is its own successor.
  for (size_t step = 0; step < tracks.size(); ++step) {
    const Track next = tracks[(following + step) % tracks.size()];
    if (GroupOf(next) == GroupOf(track)) return next;
  }
  return track;
}

int16_t NextAlternateGroup(Movie movie, int16_t group, Track* first) {
  Track found = nullptr;
  for (const Track track : (*movie)->tracks) {
    if ((*track)->prepareFailed || GroupOf(track) <= group) continue;
    // Keeps the lowest number above `group`, and the first track in the table that has it. With
    // groups 2 and 5, 0 leads to 2, 2 to 5, and 5 to kNoGroup.
    if (!found || GroupOf(track) < GroupOf(found)) found = track;
  }
  Deliver(first, found);
  return found ? GroupOf(found) : kNoGroup;
}

int32_t AlternateGroupTracks(Movie movie, int16_t group, Track* first) {
  // Tracks that failed to prepare count here, though NextAlternateGroup passes over them.
  const Tracks members = Select((*movie)->tracks, [=](Track track) { return GroupOf(track) == group; });
  Deliver(first, members.empty() ? nullptr : members.front());
  return members.size();
}

int16_t NewAlternateGroupNumber(Movie movie) {
  int16_t highest = kNoGroup;
  // Gaps are not filled: groups 1 and 4 lead to 5.
  for (const Track track : (*movie)->tracks) highest = std::max(highest, GroupOf(track));
  return static_cast<int16_t>(highest + 1);
}

void CountAlternateGroups(Movie movie) {
  uint16_t count = 0;
  for (int16_t group = kNoGroup; (group = NextAlternateGroup(movie, group, nullptr)) != kNoGroup;) ++count;
  (*movie)->alternateGroupCount = count;
}

void ChooseMovieAlternates(Movie movie) { Choose(movie, Occasion::kAny); }

void ReconsiderAlternates(Movie movie) {
  if (!(*movie)->autoAlternatesOff && (*movie)->alternateGroupCount > 0) ChooseMovieAlternates(movie);
}

void SetAutoTrackAlternatesEnabled(Movie movie, bool enabled) {
  (*movie)->autoAlternatesOff = !enabled;
  ReconsiderAlternates(movie);
}

void SetMovieLanguage(Movie movie, int32_t language) {
  (*movie)->language = language;
  // Calls Choose directly, so a new language takes effect even while automatic alternates are off.
  Choose(movie, Occasion::kNewLanguage);
}

}  // namespace hvml::media
