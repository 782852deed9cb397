/*
 * Checks how a movie search chooses among tracks that each report a match. A fake text handler
 * reports whatever sample time the test has put into its storage, so no real text is searched. The
 * test reaches that storage through HandlerOf, runs the search for each case, and then reads back
 * which track won and what was highlighted.
 */
#include "harness/movies.h"
#include "hvml/media_handler_types.h"
#include "media/records/records.h"

namespace hvml {
namespace {

/// Has the text in just one sample, 10 units long, at offset 3.
struct TextHandler {
  Error Has(FourCc characteristic, Flag* has) {
    *has = characteristic == kTextCharacteristic;
    return Error::kNone;
  }

  // Ignores the text and the starting point; a sample time of -1 stands for no match.
  Error Find(const char*, int32_t, uint16_t, int32_t, int32_t* time, int32_t* duration, int16_t* offset) {
    *time = sampleTime;
    *duration = 10;
    *offset = 3;
    return Error::kNone;
  }

  // Keeps the end of the range, which tells a highlighted track from one whose highlight was
  // cleared with -1.
  Error Highlight(int32_t, int16_t, int16_t end, const RgbColor*) {
    highlightEnd = end;
    return Error::kNone;
  }

  TimeValue sampleTime;
  int highlightEnd;
};

constexpr ComponentRow<TextHandler> kTextHandler[] = {
    Serves<ComponentOpen, OpenStorage<TextHandler>>,
    Serves<ComponentClose, CloseStorage<TextHandler>>,
    Answers<media_handler::BindToMedia>,
    Serves<media_handler::HasCharacteristic, &TextHandler::Has>,
    Serves<text_media::FindTextInSample, &TextHandler::Find>,
    Serves<text_media::HighlightTextRange, &TextHandler::Highlight>,
};

// Valid only for a track whose media uses kTextHandler, as the cast is unchecked.
TextHandler& HandlerOf(Track track) {
  return *static_cast<TextHandler*>(InstanceStorageGet(GetTrackMediaHandler(track)));
}

TEST_CASE_FIXTURE(MoviesStarted, "the nearest text in the direction of the search wins, round the end of the movie") {
  const Movie movie = NewEmptyMovie(0);
  // Without a text track the search fails outright, unlike the kTextNotFound at the end of the
  // test.
  CHECK(SearchMovieText(movie, "word", 4, 0, nullptr, nullptr, nullptr) == Error::kFailed);
  RegisterTestComponent<kTextHandler>(kMediaHandlerType, "text"_cc);
  const Track tracks[] = {NewMovieTrack(movie), NewMovieTrack(movie)};
  for (const Track track : tracks) NewTrackMedia(track, "text"_cc, nullptr, 0, nullptr, nullptr);
  (*movie)->header.duration = 100;

  const struct {
    uint32_t flags;
    TimeValue hits[2];
    int winner;
  } cases[] = {
      {0, {80, 60}, 1},
      {0, {20, 90}, 1},
      {0, {60, 60}, 0},
      {0, {10, 45}, 0},
      {0, {20, -1}, 0},
      {kSearchBackwards, {30, 10}, 0},
      {kSearchOneTrackOnly, {60, 80}, 1},
  };
  for (const auto& c : cases) {
    CAPTURE(&c - cases);
    for (const int i : {0, 1}) HandlerOf(tracks[i]).sampleTime = c.hits[i];
    Track track = tracks[1];
    TimeValue time = 50;
    int32_t offset = -1;
    CHECK(SearchMovieText(movie, "word", 4, c.flags, &track, &time, &offset) == Error::kNone);
    CHECK(track == tracks[c.winner]);
    CHECK(time == c.hits[c.winner]);
    CHECK(offset == 3);
    // The match at offset 3 is 4 characters long, so it ends at 7.
    CHECK(HandlerOf(tracks[c.winner]).highlightEnd == 7);
    // Nothing here resets the field between cases, so the search itself must clear the highlight
    // of the former winner.
    CHECK(HandlerOf(tracks[1 - c.winner]).highlightEnd == -1);
  }

  for (const Track track : tracks) HandlerOf(track).sampleTime = -1;
  CHECK(SearchMovieText(movie, "word", 4, 0, nullptr, nullptr, nullptr) == Error::kTextNotFound);
}

}  // namespace
}  // namespace hvml
