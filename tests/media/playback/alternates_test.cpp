/*
 * Tries how tracks are linked into groups of alternates, and which track of a group is then
 * enabled. The first case turns the automatic choice off, so that the links alone are seen. The
 * others describe each track by language, quality and speed, let the choice run, and look at which
 * tracks are left enabled as the movie's language or its destination changes.
 */
#include "media/playback/stage.h"

namespace hvml {
namespace {

TEST_CASE_FIXTURE(Stage, "groups are joined, walked round and left") {
  SetAutoTrackAlternatesEnabled(movie, false);
  const Track a = NewMovieTrack(movie), b = NewMovieTrack(movie), c = NewMovieTrack(movie), d = NewMovieTrack(movie);
  CHECK(NextTrackInAlternateGroup(a) == a);
  SetTrackAlternate(a, c);
  SetTrackAlternate(d, b);
  Track first = nullptr;
  // Groups go by their first track in the movie: the search after group 1 finds 2, led by b
  // although d was named first.
  CHECK(NextAlternateGroup(movie, 1, &first) == 2);
  CHECK(first == b);
  CHECK(NextTrackInAlternateGroup(c) == a);

  // Joins both groups whole: all four tracks are now in group 2, and number 1 is no longer found.
  SetTrackAlternate(d, a);
  CHECK(AlternateGroupTracks(movie, 2, &first) == 4);
  CHECK(NextAlternateGroup(movie, 0, nullptr) == 2);
  SetTrackAlternate(b, nullptr);
  CHECK(NextTrackInAlternateGroup(a) == c);

  // An alternate must belong to the same movie.
  SetTrackAlternate(b, NewMovieTrack(NewMovie()));
  CHECK(GetAndClearMediaError() == Error::kInvalidMovie);
}

TEST_CASE_FIXTURE(Stage, "an alternate is chosen by language, then by depth, then by speed") {
  // Quality keeps the depths as bits of their own value, such as 16 | 1, and the priority above
  // them from bit 6.
  constexpr int16_t kPriority = 1 << 6;
  struct Alternate {
    int16_t language, quality;
    Fixed estimate;
  };
  // In the second case no track has the movie's language 0, so language 1 of the first track
  // counts, and c wins over a by depth 16 against 8. In the sixth, a is faster at 9 than b at 2,
  // but both are fast enough and b has the priority.
  const struct {
    const char* rule;
    Alternate tracks[3];
    std::string enabled;
  } cases[] = {
      {"the one of the language", {{1, 16, k1}, {0, 32, 0}, {2, 16, k1}}, "b"},
      {"else that of the first enabled one", {{1, 8}, {2, 16}, {1, 16}}, "c"},
      {"the deepest that the screen can show", {{0, 8}, {0, 16 | 1}, {0, 32}}, "b"},
      {"the last, if all are too deep", {{0, 32}, {0, 32}, {1, 8}}, "b"},
      {"the fastest of those that suit", {{0, 16, k1 / 4}, {0, kPriority, k1 / 2}, {0, 8, k1}}, "b"},
      {"the most wanted of the fast enough", {{0, 16, 9 * k1}, {0, 16 | kPriority, 2 * k1}, {0, 16, k1}}, "b"},
      {"none, if none names a depth", {{0, 0, k1}, {0, 0, 2 * k1}, {1, 0}}, "abc"},
  };
  const TestWorld thousands(PixelFormat::kB555, 4, 4);
  for (const auto& c : cases) {
    INFO(std::string(c.rule));
    movie = NewMovie();
    SetMovieDestination(movie, thousands.port, nullptr);
    // Off while the group is put together, so that the choice is made once, from tracks that are
    // fully described.
    SetAutoTrackAlternatesEnabled(movie, false);
    std::vector<Track> tracks;
    for (const Alternate& alternate : c.tracks) {
      const Track track = tracks.emplace_back(AddEmptyTrack(static_cast<char>('a' + tracks.size()), 0, 4));
      SetMediaLanguage(GetTrackMedia(track), alternate.language);
      SetMediaQuality(GetTrackMedia(track), alternate.quality);
      PainterOf(track).estimate = alternate.estimate;
      SetTrackAlternate(track, tracks.front());
    }
    ClearMovieChanged(movie);
    SetAutoTrackAlternatesEnabled(movie, true);

    std::string enabled;
    // The flag serves as the count of letters to append, 0 or 1.
    for (const Track track : tracks) enabled.append(GetTrackEnabled(track), PainterOf(track).letter);
    CHECK(enabled == c.enabled);
    CHECK(!HasMovieChanged(movie));
  }
}

TEST_CASE_FIXTURE(Stage, "the choice follows the language and the screen, but not to a track that is broken") {
  const Track a = AddTrack('a', 0, 4), b = AddTrack('b', 0, 4), c = AddTrack('c', 0, 4), d = AddTrack('d', 0, 4);
  SetMediaQuality(GetTrackMedia(a), 32);
  SetMediaQuality(GetTrackMedia(b), 8);
  SetMediaLanguage(GetTrackMedia(c), 1);
  SetMediaLanguage(GetTrackMedia(d), 2);
  SetTrackEnabled(d, false);
  (*d)->prepareFailed = true;
  for (const Track track : {b, c, d}) SetTrackAlternate(a, track);
  CHECK(After()[0] == 'a');

  SetMovieLanguage(movie, 1);
  // Language 2 belongs to d alone, which is broken, so c stays the choice.
  SetMovieLanguage(movie, 2);
  CHECK(After()[0] == 'c');
  SetMovieLanguage(movie, 0);
  // On a screen of 8 bits, a with its depth of 32 is too deep and gives way to b.
  const TestWorld indexed(PixelFormat::kIndexed8, 4, 4);
  SetMovieDestination(movie, indexed.port, nullptr);
  CHECK(GetTrackEnabled(b));
  CHECK(!GetTrackEnabled(a));
}

}  // namespace
}  // namespace hvml
