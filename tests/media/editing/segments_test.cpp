/*
 * Edits movies through selections, segments, single tracks and edit lists, then checks what they
 * play, mostly as text with one letter per beat and a dot for empty time. Tracks are paired by
 * their settings, so the volumes given to Spelling decide whether content joins an existing track
 * or gets a new one. Several cases go further and check the saved file, the media's own samples or
 * the count of edits, because the same text can come from different structures. Edit states,
 * mattes and files are also followed to their disposal.
 */
#include <random>

#include "components/sound_handler/fixture.h"
#include "harness/numbered_movie.h"
#include "harness/worlds.h"
#include "media/editing/fixture.h"

namespace hvml {
namespace {

/// The frame of a ramp that a sound track plays at a time of the movie, read from its media.
int RampFrameAt(Track track, TimeValue time) {
  // Track time is first mapped through the edits, so the answer reflects cuts and scaling and not
  // just the place in the media.
  const TimeValue mediaTime = TrackTimeToMediaTime(time, track);
  REQUIRE(mediaTime != kNoTime);
  const OwnedHandle data(AllocateHandle(0));
  TimeValue sampleTime = 0;
  REQUIRE(ReadMediaSample(GetTrackMedia(track), data.Get(), 0, nullptr, mediaTime, &sampleTime, nullptr, nullptr,
                          nullptr, 0, nullptr, nullptr) == kOk);
  const ByteView bytes = BytesOf(data.Get());
  // The read may begin before the requested time, so the offset counts from the start of what was
  // read, at two bytes per unit of media time. Time 1000 in data that starts at 900 lies at byte
  // 200.
  const size_t offset = 2 * static_cast<size_t>(mediaTime - sampleTime);
  REQUIRE(offset + 2 <= bytes.size());
  // The ramp's values are one above the frame they stand for.
  return LoadBig<int16_t>(bytes.data() + offset) - 1;
}

// A beat is three video frames. Cutting beats 1 to 3 takes frames 3 to 11 and leaves seven beats,
// so pasting at beat 7 appends them. Stretching the first beat to two shows frames 0 to 2 twice
// each, which makes 33 places.
TEST_CASE_FIXTURE(PlainMovies,
                  "cut, pasted, scaled, saved and reopened, frames come in the new order with the sound in step") {
  TestWorld world(PixelFormat::kArgb, 64, 16);
  const TempFile source = File("source.mov"), flat = File("flat.mov");
  WriteNumberedMovie(source.spec, {{.count = 30, .codec = "rle "_cc, .keyEvery = 10}});
  const Bytes sourceBytes = source.Read();
  const NumberedMovie movie(source.spec);
  const Movie sound = NewEmptyMovie(0);
  Insert(AddRampMedia(sound, 30 * kFrameDuration), 0, 30 * kFrameDuration);
  REQUIRE(AddMovieInParallel(movie, sound) == kOk);

  Select(movie, 1, 3);
  const Movie cut = CutMovieSelection(movie);
  REQUIRE(cut);
  Select(movie, 7, 0);
  REQUIRE(PasteMovieSelection(movie, cut) == kOk);
  REQUIRE(ScaleMovieSegment(movie, 0, kBeat, 2 * kBeat) == kOk);
  // Edits so far change only the edit list: the media still has its 30 samples, and the source
  // file its bytes.
  CHECK((CountMediaSamples(movie.MediaAt()) == 30 && source.Read() == sourceBytes));
  DisposeMovie(FlattenMovieData(movie, kFlattenIntoDataFork, &flat.spec, 0, 0, 0));
  CHECK(TopLevelTypes(flat.Read()) == "moov free mdat ");

  const NumberedMovie reopened(flat.spec);
  FourCc type = 0;
  GetMediaHandlerDescription(reopened.MediaAt(2), &type, nullptr, nullptr);
  REQUIRE(type == kSoundMediaType);
  reopened.DrawInto(world.port);
  for (int place = 0; place < 33; ++place) {
    reopened.ShowFrame(place);
    // Places 0 to 5 show frames 0 to 2 doubled, 6 to 23 show 12 to 29, and 24 to 32 show the cut
    // frames 3 to 11.
    const int frame = place < 6 ? place / 2 : place < 24 ? place + 6 : place - 21;
    CHECK(FrameNumberIn(world) == frame);
    const TimeValue middle = place * kFrameDuration + kFrameDuration / 2;
    CHECK(RampFrameAt(reopened.TrackAt(2), middle) / (kFramesPerUnit * kFrameDuration) == frame);
  }
}

TEST_CASE_FIXTURE(PlainMovies,
                  "random edits agree with a plain model, and every frame keeps what it needs to be decoded") {
  StoredTrack stored = Spelling("abcdefghijklmnopqrstuvwx");
  // Makes a, e, i, m, q and u the key frames; another letter needs those before it, back to its
  // key frame.
  for (size_t i = 0; i < stored.samples.size(); ++i) stored.samples[i].sync = i % 4 == 0;
  const Movie other = Open({.tracks = {stored}}), movie = Open({.tracks = {Spelling("ABCD")}});
  const Track track = TrackAt(movie, 1);
  const std::string otherText = TextOf(other);
  std::string model = "ABCD";
  // A fixed seed gives the same edits on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int step = 0; step < 150; ++step) {
    // The place may lie up to two beats past the end, and a range from the other movie may run
    // past its 24 letters (19 + 7 = 26), so empty time is exercised on both sides.
    const size_t at = random() % (model.size() + 3), from = random() % 20, count = 1 + random() % 7;
    // Pads short text to the full count and fills the gap before a place past the end. Inserting
    // "c" with count 2 at 4 into "AB" gives "AB..c.", which the trim below makes "AB..c".
    const auto insert = [&](std::string text) {
      text.resize(count, '.');
      model.resize(std::max(model.size(), at), '.');
      model.insert(at, text);
    };
    // Above 30 beats only deletions happen, which bounds the movie's length. Kinds 2 and 3 both
    // insert from the other movie.
    const int kind = model.size() > 30 ? 0 : random() % 4;
    if (kind == 0) {
      REQUIRE(DeleteTrackSegment(track, at * kBeat, count * kBeat) == kOk);
      if (at < model.size()) model.erase(at, count);
    } else if (kind == 1) {
      REQUIRE(InsertMovieSegment(movie, movie, from * kBeat, count * kBeat, at * kBeat, false) == kOk);
      // The text is taken before the model changes, so a movie inserted into itself must supply
      // its content as it was before the edit. The clamp is needed because substr throws for a
      // start past the end.
      insert(model.substr(std::min(from, model.size()), count));
    } else {
      REQUIRE(InsertSegmentOfTrack(TrackAt(other, 1), track, from * kBeat, count * kBeat, at * kBeat) == kOk);
      insert(otherText.substr(from, count));
    }
    // A track ends with its last content, so trailing dots go. If nothing but dots is left, npos +
    // 1 is 0 and the model becomes empty.
    model.erase(model.find_last_not_of('.') + 1);
    REQUIRE(TextOf(track) == model);
  }

  // Replaces all edits by one that plays the whole media at normal rate, so the text now shows the
  // stored samples in their order.
  DeleteTrackSegment(track, 0, INT32_MAX);
  InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(GetTrackMedia(track)), kFixedOne);
  const std::string samples = TextOf(track);
  // Skips the movie's own ABCD. After that a letter must be a key frame or follow its predecessor:
  // copying "c" alone has to bring "a" and "b" along.
  for (size_t i = 4; i < samples.size(); ++i) CHECK(((samples[i] - 'a') % 4 == 0 || samples[i - 1] == samples[i] - 1));
}

TEST_CASE_FIXTURE(PlainMovies, "a sample that two edits share is copied once, and a fast edit stays fast") {
  StoredTrack stored = Spelling("abcdef");
  // The first edit plays a and half of b, the second is empty for 30, and the third plays media 90
  // to 330 in 120 units at double rate. Both the first and the third use b.
  stored.edits = {{90, 0}, {30, -1}, {120, 90, 2 * kFixedOne}};
  const Track source = TrackAt(Open({.tracks = {stored}}), 1);
  const OwnedHandle inMemory(AllocateClearedHandle(sizeof(Handle)));
  Track copy = nullptr;
  REQUIRE(AddTrackLike(source, NewEmptyMovie(0), inMemory.Get(), kHandleDataReference, &copy) == kOk);
  // While the media is being edited, an insertion copies sample data into it; otherwise it would
  // refer to the source's data.
  REQUIRE(BeginMediaEditing(GetTrackMedia(copy)) == kOk);
  REQUIRE(InsertSegmentOfTrack(source, copy, 0, 240, 0) == kOk);
  REQUIRE(EndMediaEditing(GetTrackMedia(copy)) == kOk);

  CHECK(CountMediaSamples(GetTrackMedia(copy)) == 6);
  int16_t references = 0;
  CountMediaDataRefs(GetTrackMedia(copy), &references);
  CHECK(references == 1);
  // The middle of beat 2, at 150, is 30 into the fast edit, so it plays media 90 + 60 = 150, which
  // is c. Beat 3 likewise plays 270, which is e.
  CHECK(TextOf(copy) == "a.ce");
  CHECK(TrackRangeDataSize(copy, 0, 60) == 1);
}

TEST_CASE_FIXTURE(PlainMovies, "clearing and pasting keep the current time with its content") {
  // The selection covers beats 4 and 5. Time 1 lies before it and stays. Time 5 lies inside:
  // clearing moves it to the start, 4. Time 8 moves back by 2 when cleared, and to 8 - 2 + 3 = 9
  // when three beats replace two.
  const struct { int time, afterClear, afterPaste; } cases[] = {{1, 1, 1}, {5, 4, 5}, {8, 6, 9}};
  const Movie pasted = Open({.tracks = {Spelling("XYZ")}});
  for (const auto& test : cases) {
    const Movie cleared = Open({.tracks = {Spelling("abcdefghij"), Spelling("k", 1)}});
    const Movie replaced = Open({.tracks = {Spelling("abcdefghij"), Spelling("klmnopq", 1)}});
    for (const Movie movie : {cleared, replaced}) {
      SetMovieTimeValue(movie, test.time * kBeat);
      Select(movie, 4, 2);
    }
    CHECK(ClearMovieSelection(cleared) == kOk);
    CHECK(PasteMovieSelection(replaced, pasted) == kOk);
    CHECK(TextOf(cleared) == "abcdghij|k");
    // The second track's volume differs from the pasted one's, so it loses "op" and gets three
    // empty beats, which keeps q in step with g.
    CHECK(TextOf(replaced) == "abcdXYZghij|klmn...q");
    CHECK(SelectionOf(replaced) == std::pair(4, 3));
    CHECK(GetMovieTime(cleared, nullptr) == test.afterClear * kBeat);
    CHECK(GetMovieTime(replaced, nullptr) == test.afterPaste * kBeat);
  }
}

TEST_CASE_FIXTURE(PlainMovies, "undo and redo go through deleted and added tracks") {
  const Movie movie = Open({.tracks = {Spelling("ab", 1), Spelling("cdef", 2)}});
  Select(movie, 0, 2);
  const Bytes original = AtomBytes(movie);
  const MovieEditState before = SaveMovieEditState(movie);
  REQUIRE(PasteMovieSelection(movie, Open({.tracks = {Spelling("XYZ", 3)}})) == kOk);
  const MovieEditState after = SaveMovieEditState(movie);
  // The paste takes all content from "ab", which drops out of the movie, so the new track is the
  // second and not the third.
  const Track added = TrackAt(movie, 2);

  // Going round twice shows that restoring a state does not use it up.
  for (int round = 0; round < 2; ++round) {
    CHECK(TextOf(movie) == "...ef|XYZ");
    REQUIRE(RestoreMovieEditState(movie, before) == kOk);
    CHECK(TextOf(movie) == "ab|cdef");
    CHECK((GetTrackEnabled(TrackAt(movie, 1)) && SelectionOf(movie) == std::pair(0, 2)));
    CHECK(AtomBytes(movie).size() == original.size());
    REQUIRE(RestoreMovieEditState(movie, after) == kOk);
    CHECK((GetTrackEnabled(added) && GetMovieDuration(movie) == 5 * kBeat));
  }

  // A track's state fits only that track, and a movie's only that movie; others are refused as
  // foreign.
  const TrackEditState single = NewTrackEditState(added);
  DeleteTrackSegment(added, 0, kBeat);
  CHECK(RestoreTrackEditState(TrackAt(movie, 1), single) == Error::kForeignEditState);
  CHECK((RestoreTrackEditState(added, single) == kOk && TextOf(added) == "XYZ"));
  CHECK(RestoreMovieEditState(NewEmptyMovie(0), before) == Error::kForeignEditState);
  // Going back to before the paste takes the added track out of the movie, which makes that
  // track's own state stale.
  RestoreMovieEditState(movie, before);
  CHECK(RestoreTrackEditState(added, single) == Error::kStaleEditState);
  // The removed track lives on as long as a state holds it: it outlasts the disposal of the
  // movie's later state and goes with the last one, its own.
  CHECK((DisposeMovieEditState(after) == kOk && IsValidTrack(added)));
  CHECK((DisposeTrackEditState(single) == kOk && !IsValidTrack(added)));
  DisposeMovie(movie);
  // Disposing of the movie has already ended its states, so this handle is answered as stale.
  CHECK(DisposeMovieEditState(before) == Error::kStaleEditState);
}

TEST_CASE_FIXTURE(PlainMovies, "undo keeps every edit of a list too long to count in sixteen bits") {
  // Kept in sixteen bits, this count would read as 2, and a restored list would lose nearly all
  // its edits.
  constexpr size_t kEdits = 0x10002;
  StoredTrack stored = Spelling("ab");
  // Alternates between media times 0 and 60, so neighbouring edits do not continue each other and
  // the text is "abab" throughout.
  for (size_t i = 0; i < kEdits; ++i) stored.edits.push_back({kBeat, static_cast<TimeValue>(i % 2 * kBeat)});
  const Movie movie = Open({.tracks = {stored}});
  const Track track = TrackAt(movie, 1);
  const std::string before = TextOf(track);
  REQUIRE((before.size() == kEdits && before.ends_with("abab")));
  for (const bool wholeMovie : {true, false}) {
    const Handle state = wholeMovie ? SaveMovieEditState(movie) : NewTrackEditState(track);
    REQUIRE(state);
    REQUIRE(DeleteTrackSegment(track, 0, kBeat) == kOk);
    CHECK((wholeMovie ? RestoreMovieEditState(movie, state) : RestoreTrackEditState(track, state)) == kOk);
    CHECK(TextOf(track) == before);
    CHECK((wholeMovie ? DisposeMovieEditState(state) : DisposeTrackEditState(state)) == kOk);
  }
}

TEST_CASE_FIXTURE(PlainMovies, "alternate groups and references survive copying") {
  const Movie movie = Open({.tracks = {Spelling("ab", 1), Spelling("cd", 1), Spelling("ef", 2), Spelling("gh", 3)}});
  SetTrackAlternate(TrackAt(movie, 1), TrackAt(movie, 2));
  AddTrackReference(TrackAt(movie, 3), TrackAt(movie, 4), "sync"_cc, nullptr);
  Select(movie, 1, 1);
  const Movie copy = CopyMovieSelection(movie);
  CHECK(TextOf(copy) == "b|d|f|h");
  CHECK(NextTrackInAlternateGroup(TrackAt(copy, 1)) == TrackAt(copy, 2));
  CHECK(GetTrackReference(TrackAt(copy, 3), "sync"_cc, 1) == GetMovieTrackByID(copy, 4));

  CHECK(InsertMovieSegmentWithProgress(copy, movie, 0, kBeat, 0) == kOk);
  // Tracks 1 and 2 have equal volumes, yet each copied track goes to its own counterpart.
  CHECK(TextOf(movie) == "bab|dcd|fef|hgh");
  SetTrackVolume(TrackAt(copy, 2), 9);
  CHECK(InsertMovieSegmentWithProgress(copy, movie, 0, kBeat, 0) == kOk);
  // With volume 9, d matches no track. Its alternate b gets a new track along with it, though its
  // own volume still matches, so the group stays together; the old pair gets an empty beat
  // instead.
  CHECK(TextOf(movie) == ".bab|.dcd|ffef|hhgh|b|d");
  CHECK(NextTrackInAlternateGroup(TrackAt(movie, 6)) == TrackAt(movie, 5));

  const Movie host = Open({.tracks = {Spelling("wxyz")}});
  DeleteTrackSegment(TrackAt(copy, 1), 0, kBeat);
  // Points at the track just emptied, which is not carried over, so the host must end up without
  // this second reference.
  AddTrackReference(TrackAt(copy, 3), TrackAt(copy, 1), "sync"_cc, nullptr);
  Select(host, 1, 2);
  CHECK(AddMovieInParallel(host, copy) == kOk);
  // The one-beat movie is stretched over the two selected beats, hence the doubled letters after
  // one beat of empty time.
  CHECK(TextOf(host) == "wxyz|.dd|.ff|.hh");
  CHECK(GetTrackReference(TrackAt(host, 3), "sync"_cc, 1) == TrackAt(host, 4));
  CHECK(!GetTrackReference(TrackAt(host, 3), "sync"_cc, 2));
  // A lower layer is nearer the front, so added tracks are drawn over the host's.
  CHECK(GetTrackLayer(TrackAt(host, 2)) < GetTrackLayer(TrackAt(host, 1)));
}

TEST_CASE_FIXTURE(PlainMovies, "empty time is inserted into the tracks that reach it, and holds no data") {
  const Movie movie = Open({.tracks = {Spelling("abc"), Spelling("d")}});
  CHECK(InsertEmptyMovieSegment(movie, kBeat, 2 * kBeat) == kOk);
  SetTrackOffset(TrackAt(movie, 2), kBeat);
  // "d" ends where the empty time begins, so it is not lengthened; its one dot comes from the
  // offset set afterwards.
  CHECK(TextOf(movie) == "a..bc|.d");
  // Beats 0 to 3 hold a, b and d at one byte each; c starts at beat 4 and is not counted.
  CHECK(MovieRangeDataSize(movie, 0, 4 * kBeat) == 3);
}

TEST_CASE_FIXTURE(PlainMovies, "a description that names a data reference the media lacks ends a copy by reference") {
  StoredTrack stored = Spelling("abc");
  // The last word ends in the data reference index, here 7.
  stored.descriptions = {Joined({Words({16, "data"_cc, 0, 7})})};
  const Movie source = Open({.tracks = {stored}}), movie = Open({.tracks = {Spelling("ABC")}});
  const Track track = TrackAt(movie, 1);
  CHECK(InsertSegmentOfTrack(TrackAt(source, 1), track, 0, kBeat, kBeat) == Error::kBadDataReferenceIndex);
  CHECK(TextOf(track) == "ABC");
}

TEST_CASE_FIXTURE(PlainMovies, "a host splits an edit at a time and merges it again") {
  const Movie movie = Open({.tracks = {Spelling("abcd")}});
  const Track track = TrackAt(movie, 1);
  REQUIRE(GetTrackEditCount(track) == 1);
  // Reserves room only; the loop below still counts from one edit.
  REQUIRE(EnsureEditListCapacity(track, 1000) == kOk);

  struct Case {
    TimeValue time;
    int32_t index;
    uint8_t added;
  };
  // Inside the edit, at its start, and past the end of the track, where empty time reaches the new start.
  for (const Case c : {Case{kBeat + 30, 2, 1}, Case{0, 1, 0}, Case{6 * kBeat, 3, 2}}) {
    CAPTURE(c.time);
    int32_t index = 0;
    uint8_t added = 9;
    CHECK(SplitTrackEditAt(track, c.time, &index, &added) == kOk);
    CHECK(index == c.index);
    CHECK(added == c.added);
    CHECK(GetTrackEditCount(track) == 1 + c.added);
    // Only the beginning is compared, as the split past the end may add empty time.
    CHECK(TextOf(track).starts_with("abcd"));
    MergeAdjacentEdits(track, index, added);
    CHECK(GetTrackEditCount(track) == 1);
  }

  int32_t index = 7;
  uint8_t added = 9;
  CHECK(SplitTrackEditAt(track, -1, &index, &added) == Error::kInvalidTime);
  // A refused split still sets the added count to 0 but leaves the index alone, so a caller must
  // look at the error before using the index.
  CHECK((index == 7 && added == 0));
  REQUIRE(SplitTrackEditAt(track, kBeat, &index, &added) == kOk);
  // With two edits, none of these indexes names a split, and the merge has no error to answer: it
  // simply does nothing.
  for (const int32_t outside : {0, 3, -1}) MergeAdjacentEdits(track, outside, 1);
  CHECK(GetTrackEditCount(track) == 2);
  TrimEditListCapacity(track);
  CHECK(GetTrackEditCount(track) == 2);
  CHECK(TextOf(track) == "abcd");
}

TEST_CASE_FIXTURE(PlainMovies, "a track whose media is disposed of plays nothing, and may be given a new one") {
  const Movie movie = Open({.tracks = {Spelling("abc"), Spelling("de")}});
  const Track track = TrackAt(movie, 1);
  const int32_t changes = GetTrackChangeCount(track);
  DisposeTrackMedia(GetTrackMedia(track));
  CHECK(GetTrackMedia(track) == nullptr);
  CHECK(GetTrackChangeCount(track) > changes);

  // Playing, mapping times and flattening must all get past a track without media, while the other
  // track goes on as before.
  SetMovieTimeValue(movie, kBeat);
  MovieServiceTask(movie, 0);
  CHECK(TrackTimeToMediaTime(kBeat, track) == kNoTime);
  CHECK(TextOf(TrackAt(movie, 2)) == "de");
  const OwnedHandle flat(AllocateHandle(0));
  CHECK(FlattenMovieToHandle(movie, flat.Get()) == kOk);

  const Media media = NewTrackMedia(track, kPlainMediaType, nullptr, 0, nullptr, nullptr);
  REQUIRE(media);
  CHECK(GetTrackMedia(track) == media);
}

TEST_CASE_FIXTURE(PlainMovies, "times out of range leave the movie as it was") {
  const Movie movie = Open({.tracks = {Spelling("abc")}});
  const NumberedMovie video({.count = 1});
  const Track track = TrackAt(movie, 1);
  const Bytes before = AtomBytes(movie);
  // The movie lasts exactly three beats, and its very end is already out of range for inserting
  // empty time.
  CHECK(InsertEmptyMovieSegment(movie, 3 * kBeat, 1) == Error::kInvalidTime);
  CHECK(DeleteMovieSegment(movie, -1, 1) == Error::kInvalidTime);
  CHECK(DeleteMovieSegment(movie, 0, -1) == Error::kInvalidDuration);
  CHECK(InsertMovieSegment(movie, nullptr, 0, 1, 0, false) == Error::kInvalidMovie);
  CHECK(InsertMovieSegment(video, movie, 0, 1, -1, false) == Error::kInvalidTime);
  // Source and start are valid here, but the end of the inserted beat would not fit into 32 bits.
  CHECK(InsertMovieSegment(movie, movie, 0, kBeat, INT32_MAX, false) == Error::kInvalidDuration);
  CHECK(InsertSegmentOfTrack(track, track, 4 * kBeat, 1, 0) == Error::kInvalidTime);
  CHECK(InsertSegmentOfTrack(video.TrackAt(), track, 0, 1, 0) == Error::kMediaTypesDiffer);
  // Compares the whole stored movie, so a refused call may not leave even a split edit behind.
  CHECK(AtomBytes(movie) == before);
}

TEST_CASE_FIXTURE(PlainMovies, "a merge at an index that no split answered leaves the edits alone") {
  const Movie movie = Open({.tracks = {Spelling("abcd")}});
  const Track track = TrackAt(movie, 1);
  int32_t index = 0;
  uint8_t splitCount = 0;
  REQUIRE(SplitTrackEditAt(track, GetTrackDuration(track) / 2, &index, &splitCount) == Error::kNone);
  REQUIRE(splitCount == 1);
  REQUIRE(GetTrackEditCount(track) == 2);

  const Bytes split = AtomBytes(movie);
  // Two edits exist, so 3 is just out of range; the extreme values would expose index arithmetic
  // that overflows.
  for (const int32_t wrong : {0, -1, INT32_MIN, 3, INT32_MAX}) {
    CAPTURE(wrong);
    MergeAdjacentEdits(track, wrong, splitCount);
    CHECK(AtomBytes(movie) == split);
  }
  MergeAdjacentEdits(track, index, splitCount);
  CHECK(GetTrackEditCount(track) == 1);
}

/// A handler that cannot draw through a matte.
constexpr ComponentRow<PlainMediaHandler> kMatteRefusingRows[] = {
    Serves<ComponentOpen, PlainMediaHandler::Open>,
    Serves<ComponentClose, CloseStorage<PlainMediaHandler>>,
    Serves<ComponentSetTarget, &PlainMediaHandler::SetTarget>,
    Refuses<media_handler::SetMatte>,
};

TEST_CASE_FIXTURE(PlainMovies, "a matte is copied, and tracks with different mattes do not match") {
  const Movie movie = Open({.tracks = {Spelling("a"), Spelling("b")}});
  // The first pass hands over the world's own pixel map handle, the second a plain record on the
  // stack that points at the same pixels.
  for (const bool plain : {false, true}) {
    TestWorld world(PixelFormat::kIndexed8, 9, 2);
    PixelMapRecord map = **world.port->pixelMap;
    map.baseAddress = GetWorldPixelsAddress(world.port->pixelMap);
    map.version = kPixelsPlain;
    map.extension = nullptr;
    // Fills the second row, so a copy that takes the wrong row length shows up.
    std::ranges::copy(Pattern(40, 9), map.baseAddress + map.RowBytes());
    PixelMapRecord* own = &map;
    SetTrackMatte(TrackAt(movie, 1), plain ? &own : world.port->pixelMap);
    // Changes the source after the matte is set; the old pattern must still be read back, which
    // proves that the track holds its own copy.
    map.baseAddress[map.RowBytes()] = 0;

    const PixelMapHandle matte = GetTrackMatte(TrackAt(movie, 1));
    REQUIRE(matte);
    const uint8_t* row = GetWorldPixelsAddress(matte) + (*matte)->RowBytes();
    CHECK(Bytes(row, row + 9) == Pattern(40, 9));
    // The matte handed out belongs to the caller, who must dispose of it.
    DisposeMatte(matte);
  }
  CHECK(!TracksHaveSameSettings(TrackAt(movie, 1), TrackAt(movie, 2)));
  CHECK(CopyTrackSettings(TrackAt(movie, 1), TrackAt(movie, 2)) == kOk);
  CHECK(TracksHaveSameSettings(TrackAt(movie, 1), TrackAt(movie, 2)));

  // The destination's handler is told of its new matte, and its refusal is the answer.
  constexpr FourCc kMatteless = "nomt"_cc;
  RegisterTestComponent<kMatteRefusingRows>(kMediaHandlerType, kMatteless);
  StoredTrack stubborn = Spelling("c");
  stubborn.mediaType = kMatteless;
  CHECK(CopyTrackSettings(TrackAt(movie, 1), TrackAt(Open({.tracks = {stubborn}}), 1)) == Error::kBadSelector);
}

TEST_CASE_FIXTURE(PlainMovies, "a paste at an empty selection inserts, and what it pastes stays in its own file") {
  const TempFile source = File("source.mov", StoredMovie{.tracks = {Spelling("XYZ")}}.File());
  const TempFile edited = File("edited.mov", StoredMovie{.tracks = {Spelling("abcdef")}}.File());
  FileRefNum file = 0;
  int16_t id = 0;
  Movie movie = nullptr;
  REQUIRE(OpenMovieFile(&edited.spec, &file, kPermissionReadWrite) == kOk);
  REQUIRE(NewMovieFromFile(&movie, file, &id, nullptr, 0, nullptr) == kOk);
  const Movie pasted = Open(source);
  // Zero beats are selected, so nothing is replaced: the letters go in before c, and the selection
  // then covers the three pasted beats.
  Select(movie, 2, 0);
  REQUIRE(PasteMovieSelection(movie, pasted) == kOk);
  CHECK(TextOf(movie) == "abXYZcdef");
  CHECK(SelectionOf(movie) == std::pair(2, 3));
  REQUIRE(UpdateMovieResource(movie, file, id, nullptr) == kOk);
  // The file and both movies are let go before reopening, so the next check reads what was really
  // saved.
  CHECK(CloseMovieFile(file) == kOk);
  DisposeMovie(movie);
  DisposeMovie(pasted);

  // The saved movie reads the pasted samples from their own file.
  const Movie saved = Open(edited);
  CHECK(TextOf(saved) == "abXYZcdef");
  DisposeMovie(saved);
  // Without that file, they cannot be read. (A movie whose references do not resolve would ask where the file went.)
  REQUIRE(DeleteMovieFile(&source.spec) == kOk);
  // The flag lets the movie open with its reference unresolved, so the missing file shows up only
  // when a sample is read.
  const Movie alone = Open(edited, kNewMovieDontResolveDataRefs);
  const Media media = GetTrackMedia(TrackAt(alone, 1));
  const OwnedHandle data(AllocateHandle(0));
  const auto read = [&](int beat) {
    const TimeValue time = TrackTimeToMediaTime(beat * kBeat + kBeat / 2, TrackAt(alone, 1));
    return ReadMediaSample(media, data.Get(), 0, nullptr, time, nullptr, nullptr, nullptr, nullptr, 1, nullptr,
                           nullptr);
  };
  // Beat 1 is b, from the edited file itself; beat 3 is Y, whose data was in the deleted file.
  CHECK(read(1) == kOk);
  CHECK(Failed(read(3)));
  DisposeMovie(alone);
}

}  // namespace
}  // namespace hvml
