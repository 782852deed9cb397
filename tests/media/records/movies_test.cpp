/*
 * Drives movies, tracks and media through their public calls and checks what reaches the media
 * handler. A logging handler takes the place of a real one: its functions append to gLog, and
 * tests compare the whole string, so both the calls and their order count. The WithTrack fixture
 * builds one movie with one track and one media on that handler, then empties the log. Some tests
 * write record fields directly to set up a state without causing handler calls or change counts.
 */
#include "harness/movies.h"

#include <string>

#include "hvml/dates.h"
#include "hvml/media_handlers.h"
#include "hvml/movie_playback.h"
#include "media/records/records.h"

namespace hvml {
namespace {

constexpr FourCc kLoggedType = "logd"_cc;
constexpr Fixed k1 = kFixedOne;

std::string gLog;

// Writes the letter, then each number after a space, then a semicolon: Log<'E'> with 0 and 100
// adds "E 0 100;". A bool is written as 0 or 1.
template <char kLetter, typename... Numbers>
Error Log(Numbers... numbers) {
  gLog += kLetter;
  ((gLog += " " + std::to_string(numbers)), ...);
  gLog += ";";
  return Error::kNone;
}

// The data reference type "fail" lets a test make binding go wrong after the handler has been
// opened.
Error Bind(Media, Handle, FourCc type) { return type == "fail"_cc ? Error::kInvalidDataReference : Error::kNone; }

// Three references make index 2 acceptable and index 4 out of range in the data reference test.
Error CountReferences(int16_t* count) {
  *count = 3;
  return Error::kNone;
}

// Logs the index found in the description at the time of the call, which can differ from what the
// caller's description holds afterwards.
Error Append(Handle, int32_t, int32_t, int32_t, Handle description, int32_t, uint16_t flags, int32_t*) {
  return Log<'S'>(description.Data<SampleDescriptionHeader>()->dataReferenceIndex, flags);
}

constexpr ComponentRow<TargetedStorage> kLoggingHandler[] = {
    Answers<ComponentOpen>,
    Answers<ComponentClose>,
    Serves<media_handler::BindToMedia, Bind>,
    Serves<media_handler::SetActive, Log<'A', bool>>,
    Serves<media_handler::SetRate, Log<'R', Fixed>>,
    Serves<media_handler::TrackEdited, Log<'E', int32_t, int32_t>>,
    Serves<media_handler::SetMovieTimeScale, Log<'M', int32_t>>,
    Serves<media_handler::TrackReferencesChanged, Log<'T'>>,
    Serves<media_handler::CountDataReferences, CountReferences>,
    Serves<media_handler::AppendSampleData, Append>,
    Answers<media_handler::SetDataReference>,
};

// Members are initialized in the order they are declared, before the constructor's body: the
// handler must be registered before the media asks for it. The media has 1200 units a second and a
// new movie 600, so at normal rate one movie unit covers two media units. Clearing the change
// state and the log last keeps the setup out of the tests' expectations.
struct WithTrack : MoviesStarted {
  WithTrack() {
    REQUIRE(media);
    SetMediaTimeScale(media, 1200);
    SetMediaDuration(media, 10'000);
    ClearMovieChanged(movie);
    gLog.clear();
  }

  using Edits = std::vector<media::EditListEntry>;

  // Writes the edit list straight into the record, so the handler hears nothing and the movie does
  // not count as changed. The durations that depend on the edits must then be brought up to date
  // by hand, the track's before the movie's.
  void GiveEdits(const Edits& edits) {
    (*track)->edits.Assign(edits);
    (*track)->header.duration = (*track)->edits.Duration();
    RecomputeMovieDuration(movie);
  }
  Edits TrackEdits() const { return {(*track)->edits.begin(), (*track)->edits.end()}; }
  // Read from the time base and not from the header, to show that a new duration got that far.
  TimeValue StopTime() const { return GetTimeBaseStopTime((*movie)->timeBase, (*movie)->header.timeScale, nullptr); }

  Component handler = RegisterTestComponent<kLoggingHandler>(kMediaHandlerType, kLoggedType);
  Movie movie = NewEmptyMovie(0);
  Track track = NewMovieTrack(movie);
  Media media = NewTrackMedia(track, kLoggedType, nullptr, 0, nullptr, nullptr);
};

TEST_CASE_FIXTURE(WithTrack, "only a live record with the right tag is valid") {
  CHECK(IsValidMovie(movie));
  CHECK(IsValidTrack(track));
  CHECK(IsValidMedia(media));
  CHECK(!IsValidMovie(Handle(track).As<MovieRecord>()));
  CHECK(!IsValidMovie(FromWords<Movie>(0x1234)));
  // The tag alone is not enough, as the size is checked too: 403 bytes are too few for a movie
  // record, and 404 will do.
  CHECK(!IsValidMovie(NewTaggedHandleClear(403, kMovieTag).As<MovieRecord>()));
  CHECK(IsValidMovie(NewTaggedHandleClear(404, kMovieTag).As<MovieRecord>()));

  DisposeMovie(movie);
  CHECK(!IsValidMedia(media));
  // Disposing of the movie must also close the handler instance that its media had opened.
  CHECK(OpenInstanceCount(handler) == 0);
  CHECK(FindMovieGlobalIndex(movie) == 0);
}

TEST_CASE_FIXTURE(WithTrack, "the calls that read a field answer it, and nothing for a null record") {
  CHECK(GetTrackMovie(track) == movie);
  CHECK(GetMediaTrack(media) == track);
  SetTrackLayer(track, 3);
  CHECK(GetTrackLayer(track) == 3);
  SetMediaLanguage(media, 7);
  CHECK(GetMediaLanguage(media) == 7);

  // A null record answers zero or null, so the posted error is what tells it from a real value.
  CHECK(GetTrackMovie(nullptr) == nullptr);
  CHECK(GetAndClearMediaError() == Error::kInvalidTrack);
  CHECK(GetMediaLanguage(nullptr) == 0);
  CHECK(GetAndClearMediaError() == Error::kInvalidMedia);
}

TEST_CASE_FIXTURE(WithTrack, "new records are dated now, and made and changed at once") {
  uint32_t before = 0;
  uint32_t after = 0;
  // Readings before and after enclose the creation times, so the test holds even if the second
  // changes in between.
  CurrentSecondsSince1904(&before);
  const Movie dated = NewEmptyMovie(0);
  const Track datedTrack = NewMovieTrack(dated);
  const Media datedMedia = NewTrackMedia(datedTrack, kLoggedType, nullptr, 0, nullptr, nullptr);
  CurrentSecondsSince1904(&after);
  REQUIRE(datedMedia);
  for (const auto& [made, changed] : {std::pair{GetMovieCreationTime(dated), GetMovieModificationTime(dated)},
                                      {GetTrackCreationTime(datedTrack), GetTrackModificationTime(datedTrack)},
                                      {GetMediaCreationTime(datedMedia), GetMediaModificationTime(datedMedia)}}) {
    CHECK(made >= before);
    CHECK(made <= after);
    CHECK(changed == made);
  }
  CHECK(before > 3'600'000'000u);  // Past 2018: the clock is not stuck at 1904.
  DisposeMovie(dated);
}

TEST_CASE_FIXTURE(WithTrack, "an earlier error of the same call does not fail a new movie") {
  SetMediaError(Error::kInvalidMovieData);
  // KeepingError leaves the pending error in place, so the new movie must be judged by its own
  // outcome and not by that error.
  CHECK(IsValidMovie(NewEmptyMovie.KeepingError(0)));
}

TEST_CASE_FIXTURE(WithTrack, "deleting a track closes the table, keeps the IDs and vacates references to it") {
  const Track second = NewMovieTrack(movie);
  const Track third = NewMovieTrack(movie);
  AddTrackReference(third, second, "sync"_cc, nullptr);
  DeleteMovieTrack(second);

  // The tracks had IDs 1, 2 and 3. The third moves up to index 2 but keeps ID 3, and the next new
  // track gets 4, not the freed 2. The reference keeps its place with ID 0, so references after it
  // would not shift.
  CHECK(GetMovieIndexedTrack(movie, 2) == third);
  CHECK(GetMovieTrackByID(movie, 3) == third);
  CHECK(GetTrackID(NewMovieTrack(movie)) == 4);
  CHECK(CountTrackReferences(third, "sync"_cc) == 1);
  CHECK((*third)->references.Ids("sync"_cc)[0] == 0);
  CHECK(GetMovieTrackByID(movie, 2) == nullptr);
  CHECK(GetAndClearMediaError() == Error::kNoSuchTrackId);
  CHECK(GetMovieIndexedTrack(movie, 4) == nullptr);
  CHECK(GetAndClearMediaError() == Error::kBadTrackIndex);
}

TEST_CASE_FIXTURE(WithTrack, "a deleted track that is still in use outlives even its movie") {
  // The extra use keeps the record alive after it leaves the movie. The second deletion therefore
  // finds a valid track that is not in the movie, and disposing of the movie passes it by, until
  // DisposeTrack closes the handler.
  ++(*track)->useCount;
  DeleteMovieTrack(track);
  DeleteMovieTrack(track);
  CHECK(GetAndClearMediaError() == Error::kTrackNotInMovie);
  DisposeMovie(movie);
  CHECK(OpenInstanceCount(handler) == 1);
  DisposeTrack(track);
  CHECK(OpenInstanceCount(handler) == 0);
}

TEST_CASE_FIXTURE(WithTrack, "a media that cannot get its handler is not made") {
  const Track bare = NewMovieTrack(movie);
  Error outcome;
  CHECK(NewTrackMedia(bare, "none"_cc, nullptr, 0, &outcome, nullptr) == nullptr);
  CHECK(outcome == Error::kNoSuchHandler);
  CHECK(NewTrackMedia(bare, kLoggedType, nullptr, "fail"_cc, nullptr, nullptr) == nullptr);
  CHECK(GetAndClearMediaError() == Error::kInvalidDataReference);
  // The one instance left belongs to the fixture's media; the one opened for the refused binding
  // was closed again.
  CHECK(OpenInstanceCount(handler) == 1);

  // Type 0 makes a media without a handler. Its description still clears the stale name, and calls
  // that need a handler report kNoMediaHandler.
  const Media handlerless = NewTrackMedia(bare, 0, nullptr, 0, nullptr, nullptr);
  PString name = PString::From("stale");
  GetMediaHandlerDescription(handlerless, nullptr, &name, nullptr);
  CHECK(name.length == 0);
  CHECK(CountMediaSamples(handlerless) == 0);
  CHECK(GetAndClearMediaError() == Error::kNoMediaHandler);
}

TEST_CASE_FIXTURE(WithTrack, "enabling a track tells the handler of an active movie, and can be refused") {
  (*movie)->active = true;
  // Disabling reaches the handler but, with kTrackChangeUncounted, does not mark the movie as
  // changed.
  SetTrackFlags(track, kTrackChangeUncounted, kTrackEnabled);
  CHECK(!HasMovieChanged(movie));
  CHECK(GetMovieIndexedTrackOfType(movie, 1, kLoggedType, kFindByMediaType) == track);
  CHECK(GetMovieIndexedTrackOfType(movie, 1, kLoggedType, kFindByMediaType | kFindEnabledOnly) == nullptr);

  (*track)->prepareFailed = true;
  CHECK(SetTrackEnabled(track, true) == Error::kCannotEnableTrack);
  // A new data reference lifts the earlier failure, so the same call that was just refused now
  // succeeds.
  SetMediaDataRef(media, 1, nullptr, 0);
  CHECK(SetTrackEnabled(track, true) == Error::kNone);
  // A single "A 1" shows that the refused attempt did not activate the handler.
  CHECK(gLog == "A 0;R 0;A 1;");
  CHECK(HasMovieChanged(movie));
}

TEST_CASE_FIXTURE(WithTrack, "new samples go to the chosen data reference, and the description is left as it was") {
  SampleDescriptionHeader** description = AllocateRecordHandle<SampleDescriptionHeader>();
  CHECK(SetMediaSampleDataRefIndex(media, 4) == Error::kBadDataReferenceIndex);
  CHECK(SetMediaSampleDataRefIndex(media, 2) == Error::kNone);
  CHECK(AddMediaSample(media, nullptr, 0, 0, 1, description, 1, kSampleNotSync, nullptr) == Error::kNone);
  // The handler saw index 2 in the description, though the caller's own still holds 0 after the
  // call.
  CHECK(gLog == "S 2 16385;");
  CHECK((*description)->dataReferenceIndex == 0);
  CHECK(GetMediaChangeCount(media) == 1);
  CHECK(AddMediaSample(media, nullptr, 0, 0, 1, nullptr, 1, 0, nullptr) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(WithTrack, "references grow as needed, and the handlers hear of them once") {
  const Track other = NewMovieTrack(movie);
  int32_t index = 0;
  // Setting index 3 of an empty list makes room for 1 and 2 as well, which stay vacant; the next
  // "sync" reference is therefore number 4.
  CHECK(SetTrackReference(track, other, "sync"_cc, 3) == Error::kNone);
  CHECK(AddTrackReference(track, other, "chap"_cc, nullptr) == Error::kNone);
  CHECK(AddTrackReference(track, track, "sync"_cc, &index) == Error::kNone);
  CHECK(index == 4);
  CHECK(GetTrackChangeCount(track) == 10);
  CHECK(GetTrackReference(track, "sync"_cc, 2) == nullptr);
  CHECK(GetTrackReference(track, "sync"_cc, 3) == other);
  CHECK(GetTrackReference(track, "chap"_cc, 1) == other);

  CHECK(SetTrackReference(track, other, "sync"_cc, -1) == Error::kBadParameter);
  CHECK(DeleteTrackReference(track, "chap"_cc, 2) == Error::kBadParameter);
  CHECK(DeleteTrackReference(track, "chap"_cc, 1) == Error::kNone);
  CHECK(GetNextTrackReferenceType(track, 0) == "sync"_cc);
  // The type "chap" is still listed although its one reference was deleted.
  CHECK(GetNextTrackReferenceType(track, "sync"_cc) == "chap"_cc);
  CHECK(GetNextTrackReferenceType(track, "chap"_cc) == 0);

  // Several changes to the references are reported together, and the second refresh finds nothing
  // left to tell.
  RefreshChangedTrackList(movie);
  RefreshChangedTrackList(movie);
  CHECK(gLog == "T;");
}

TEST_CASE_FIXTURE(WithTrack, "track time maps to media time within the edits and the active segment") {
  // An edit is its duration in movie units, its media start (-1 for an empty one) and its rate.
  // Time 299 is 199 units into the second edit: 40 + 199 * 2 for the scales * 2 for the rate =
  // 836. An edit's end is outside it, so 300 gives -1.
  GiveEdits({{100, -1, k1}, {200, 40, 2 * k1}});
  for (const auto& [time, mediaTime] : {std::pair{-1, -1}, {99, -1}, {100, 40}, {299, 836}, {300, -1}}) {
    CHECK(TrackTimeToMediaTime(time, track) == mediaTime);
  }
  (*movie)->activeSegmentStart = 0;
  (*movie)->activeSegmentEnd = 150;
  // The end of the active segment is excluded too, although 150 lies within the second edit.
  CHECK(TrackTimeToMediaTime(150, track) == -1);

  TimeValue start = 0, mediaDuration = 0;
  CHECK(GetTrackEditInfo(track, TrackTimeToEditIndex(track, 150), &start, nullptr, nullptr, &mediaDuration, nullptr) ==
        Error::kNone);
  CHECK(start == 100);
  // 200 movie units * 2 for the scales * 2 for the rate = 800 media units.
  CHECK(mediaDuration == 800);
  CHECK(GetTrackEditInfo(track, 3, &start, nullptr, nullptr, nullptr, nullptr) == Error::kBadEditIndex);
}

TEST_CASE_FIXTURE(WithTrack, "changing the offset moves the end of the movie") {
  GiveEdits({{100, -1, k1}, {200, 0, k1}});
  SetTrackOffset(track, -5);
  CHECK(GetAndClearMediaError() == Error::kInvalidDuration);
  SetTrackOffset(track, 30);
  // The empty edit at the start shrinks from 100 to 30, so the end is 30 + 200.
  CHECK(StopTime() == 230);
  SetTrackOffset(track, 0);
  CHECK(TrackEdits() == Edits{{200, 0, k1}});
  // Each report runs from 0 to the offset before the change, 100 and then 30; the refused negative
  // offset reports nothing.
  CHECK(gLog == "E 0 100;E 0 30;");
}

TEST_CASE_FIXTURE(WithTrack, "scaling a segment changes its rate, as far as it lies within the track") {
  GiveEdits({{300, 0, k1}});
  // A segment that starts past the end of the track is no error and changes nothing, whereas an
  // empty one is refused.
  CHECK(ScaleTrackSegment(track, 400, 100, 50) == Error::kNone);
  CHECK(ScaleTrackSegment(track, 0, 0, 50) == Error::kInvalidDuration);
  CHECK(!HasMovieChanged(movie));

  CHECK(ScaleTrackSegment(track, 100, 100, 200) == Error::kNone);
  // The track now ends at 400, so just 100 of the 200 units lie within it, and they shrink by the
  // same half to 50. Their media still starts at 400, and the rate doubles.
  CHECK(ScaleTrackSegment(track, 300, 200, 100) == Error::kNone);
  CHECK(TrackEdits() == Edits{{100, 0, k1}, {200, 200, k1 / 2}, {50, 400, 2 * k1}});
  CHECK(StopTime() == 350);
}

TEST_CASE_FIXTURE(WithTrack, "a new time scale converts the movie's times, and a media's its rates") {
  GiveEdits({{100, -1, k1}, {200, 0, k1}});
  (*movie)->header.posterTime = 50;
  CHECK(SetMovieTimeScale(movie, 0) == Error::kBadParameter);
  CHECK(SetMovieTimeScale(movie, 1200) == Error::kNone);
  CHECK((*movie)->header.posterTime == 100);
  CHECK(StopTime() == 600);
  CHECK(gLog == "M 1200;");

  CHECK(SetMediaTimeScale(media, 600) == Error::kNone);
  // Half as many media units a second at twice the rate cover the same media units, so the edits
  // show the same samples.
  CHECK(TrackEdits() == Edits{{200, -1, 2 * k1}, {400, 0, 2 * k1}});
}

TEST_CASE_FIXTURE(WithTrack, "an old track's own scale and offset become part of its edits") {
  GiveEdits({{10, -1, k1}, {20, 0, k1}});
  (*track)->header.timeScaleOverride = 10;
  (*track)->header.pendingOffset = 600;
  // At the track's own scale of 10, the edits last one and two seconds, which is 100 and 200 at
  // the new scale. The pending offset of 600 is one second at the old movie scale, adding 100 to
  // the empty edit.
  CHECK(SetMovieTimeScale(movie, 100) == Error::kNone);
  CHECK(TrackEdits() == Edits{{200, -1, k1}, {200, 0, k1}});
  CHECK(StopTime() == 400);
}

TEST_CASE_FIXTURE(WithTrack, "samples and shadows pass through the standard handler") {
  const Media real = NewTrackMedia(track, kStandardMediaType, AllocateClearedHandle(4), "hndl"_cc, nullptr, nullptr);
  REQUIRE(real);
  SetMediaTimeScale(real, 600);
  SampleDescriptionHeader** description = AllocateRecordHandle<SampleDescriptionHeader>();
  **description = {.size = sizeof **description, .format = "test"_cc};
  CHECK(AddMediaSampleReference(real, 1000, 50, 10, description, 5, 0, nullptr) == Error::kNone);
  CHECK(CountMediaSamples(real) == 5);
  CHECK(GetMediaDuration(real) == 50);

  SampleReferenceRecord records[2];
  int32_t count = 0;
  // Five samples share 50 bytes, so each has 10. Time 20 is the start of the third, at 1000 + 2 *
  // 10.
  CHECK(ReadMediaSampleReferences(real, 20, nullptr, nullptr, nullptr, 2, &count, records) == Error::kNone);
  CHECK(count == 1);
  CHECK(int32_t{records[0].dataOffset} == 1020);

  CHECK(SetMediaShadowSync(real, 3, 5) == Error::kNone);
  // Sample 5 is the shadow of sample 3, which covers media times 20 to 30. The first edit shows it
  // from track time 10; the last begins in its middle, at track time 40. The second edit does not
  // show it at all.
  GiveEdits({{30, 10, k1}, {10, 0, k1}, {25, 25, k1}});
  const struct { TimeValue from, direction, found; } cases[] = {{0, 1, 10}, {35, 1, 40}, {35, -1, 10}};
  for (const auto& c : cases) {
    TimeValue found = 0;
    CHECK(TrackTimeOfShadowSync(track, 5, c.from, c.direction, &found) == Error::kNone);
    CHECK(found == c.found);
  }
}

}  // namespace
}  // namespace hvml
