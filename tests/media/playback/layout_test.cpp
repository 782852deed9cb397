/*
 * Checks where a movie's tracks appear and which of them are drawn, by painting each in its own
 * letter and reading a row of 12 pixels as text. The tests change layers, edits, clips, matrices
 * or the playing time, let the movie have its turn through `After`, and compare the letters. Boxes
 * and regions are compared as well, since they must agree with the picture or differ from it in
 * known ways.
 */
#include "media/playback/stage.h"

namespace hvml {
namespace {

Rect BoxOf(Movie movie) {
  Rect box = {};
  CHECK(GetMovieBox(movie, &box) == Error::kNone);
  return box;
}

TEST_CASE_FIXTURE(Stage, "tracks are drawn from the highest layer to the lowest, after those that feed others") {
  const Track a = AddTrack('a', 0, 4), b = AddTrack('b', 2, 6), c = AddTrack('c', 4, 8), d = AddTrack('d', 0, 12);
  const auto order = [&](auto next) {
    std::string letters;
    for (Track track = nullptr; (track = next(movie, track));) letters += PainterOf(track).letter;
    return letters;
  };
  // A lower layer is nearer to the viewer and so is drawn later. The two tracks left on their
  // layers keep the order in which they were added.
  SetTrackLayer(d, 9);
  SetTrackLayer(b, -1);
  CHECK(order(NextTrackInDrawingOrder) == "dacb");
  CHECK(After() == "aabbbbccdddd");

  // Being drawn first outweighs the layer, so this track now leads although its layer is the
  // lowest. A track for the poster alone, and one without media, drop out of the order.
  SetTrackDrawFirst(b, true);
  SetTrackUsage(c, kTrackInPoster);
  NewMovieTrack(movie);
  CHECK(order(NextTrackInDrawingOrder) == "bda");
  CHECK(order(PreviousTrackInDrawingOrder) == "adb");
  CHECK(Spent(GetTrackDisplayRegion(a)) == Columns(0, 4));

  CHECK(!NextTrackInDrawingOrder(NewMovie(), a));
  CHECK(GetAndClearMediaError() == Error::kTrackNotInMovie);
}

TEST_CASE_FIXTURE(Stage, "a layer map puts one movie in front of another") {
  const Movie back = NewMovie();
  const Track behind = NewMovieTrack(back);
  for (const int16_t layer : {0, 7, 7}) SetTrackLayer(NewMovieTrack(movie), layer);

  // The two layers in use, 7 and 0, move to -1 and -2 in the same order, in front of the other
  // movie, and the unused 3 maps to itself. Once the track behind is on layer 8, this movie is
  // already in front and no map is made.
  const Handle map = MakeLayerMap(movie, back);
  CHECK(MapLayer(map, 7) == -1);
  CHECK(MapLayer(map, 0) == -2);
  CHECK(MapLayer(map, 3) == 3);
  SetTrackLayer(behind, 8);
  CHECK(!MakeLayerMap(movie, back));
}

TEST_CASE_FIXTURE(Stage, "tracks come and go at their edits, in either direction, and what they leave is erased") {
  AddTrack('a', 0, 4);
  AddTrack('b', 2, 8, {Gap(200), {100, 0, k1}, {100, 500, k1}, Gap(100), {200, 0, k1}});
  const struct {
    TimeValue time;
    bool shows;
  } moments[] = {{0, false},   {199, false}, {200, true}, {399, true},  {400, false},
                 {499, false}, {500, true},  {699, true}, {700, false}, {1000, false}};
  const auto check = [&](auto moment) {
    CAPTURE(moment.time);
    // The clock runs forwards even when the movie plays backwards, so the distance is taken
    // without its sign. After a jump with the movie stopped it is 0, and the movie is just
    // serviced.
    const TimeValue ticks = std::abs(moment.time - GetMovieTime(movie, nullptr));
    CHECK(After(ticks) == (moment.shows ? "aabbbbbb...." : "aaaa........"));
  };
  SetMovieRate(movie, k1);
  std::for_each(std::begin(moments), std::end(moments), check);
  SetMovieRate(movie, -k1);
  std::for_each(std::rbegin(moments), std::rend(moments), check);

  StopMovie(movie);
  for (const int index : {6, 0, 3, 9, 2}) {
    SetMovieTimeValue(movie, moments[index].time);
    check(moments[index]);
  }
}

TEST_CASE_FIXTURE(Stage, "the last picture stays at the end of the movie and of its active segment") {
  AddTrack('a', 0, 4);
  AddTrack('b', 4, 8, {{500, 0, k1}});
  SetMovieActiveSegment(movie, 0, 500);
  SetMovieRate(movie, k1);
  After();
  // At 500 the second track's only edit is over, but as the segment ends there too its last
  // picture stays. With the whole movie active again, 500 is no longer an end and the track is
  // erased.
  CHECK(After(600) == "aaaabbbb....");
  SetMovieActiveSegment(movie, -1, 0);
  CHECK(After(600) == "aaaa........");
}

TEST_CASE_FIXTURE(Stage, "a handler may move its track and change its shape") {
  AddTrack('a', 0, 10, {{300, 0, k1}, Gap(100), {600, 0, k1}});
  const Track b = AddTrack('b', 0, 4);
  // From 500 on the shape is a single pixel at the track's origin, which the matrix moves to
  // column 3.
  PainterOf(b).shrinksAt = 500;
  PainterOf(b).extraMatrix = math::RectMapping(Columns(0, 4), Columns(3, 7));
  SetMovieRate(movie, k1);
  CHECK(After() == "aaabbbbaaa..");
  // The other track changes first, twice, which must not make the layout forget this one.
  CHECK(After(300) == "...bbbb.....");
  CHECK(After(100) == "aaabbbbaaa..");
  CHECK(After(100) == "aaabaaaaaa..");

  TransformMatrix3x3 matrix = {};
  GetTrackDisplayMatrix(b, &matrix);
  CHECK(matrix == PainterOf(b).extraMatrix);
}

TEST_CASE_FIXTURE(Stage, "the three clips confine the picture, and only the movie's own confine its box") {
  const Track a = AddTrack('a', 2, 12);
  After();
  // A track's clip is in its own coordinates: columns 0 to 3 and 4 to 9 land 2 further right,
  // which leaves a hole at column 5.
  SetTrackClipRegion(a, TestRegion({Columns(0, 3), Columns(4, 9)}));
  CHECK(After() == "..aaa.aaaaa.");
  SetMovieClipRegion(movie, TestRegion({Columns(3, 12)}));
  CHECK(After() == "...aa.aaaaa.");
  CHECK(BoxOf(movie) == Columns(3, 11));

  // What lies outside a new display clip is left to the host.
  world.Fill(0);
  SetMovieDisplayClipRegion(movie, TestRegion({Columns(0, 8)}));
  CHECK(After() == "###aa#aa####");
  CHECK(BoxOf(movie) == Columns(3, 11));
  CHECK(Spent(GetMovieDisplayBoundsRegion(movie)) == Columns(3, 8));
  CHECK(Spent(GetTrackDisplayRegion(a)) == Columns(3, 11));
  CHECK(Spent(GetTrackDisplayRegionClipped(a)) == Columns(3, 8));
  CHECK(PointInMovie(movie, PointAt(4, 0)));
  CHECK(!PointInMovie(movie, PointAt(5, 0)));
  CHECK(!PointInTrack(a, PointAt(9, 0)));

  // An empty clip hides the whole track. What it had painted is erased to white, while the black
  // outside the movie's area stays.
  SetTrackClipRegion(a, TestRegion());
  CHECK(After() == "###..#..####");
  SetTrackEnabled(a, false);
  CHECK(!PointInTrack(a, PointAt(4, 0)));
}

TEST_CASE_FIXTURE(Stage, "setting the box scales from the natural size and keeps a mirroring") {
  const Track a = AddTrack('a', 0, 1);
  AddTrack('b', 1, 3);
  CHECK(BoxOf(movie) == Columns(0, 3));

  // Each box is scaled from the natural size of 3 by 2, not from the box before, so no rounding
  // piles up. The last is 6 by 4 at column 2, which gives exactly twice the size and a shift of 2.
  for (const Rect& box : {RectOf(5, 7, 18, 107), RectOf(-40, -3, 1, 4), RectOf(0, 2, 4, 8)}) {
    CHECK(SetMovieBox(movie, &box) == Error::kNone);
    CHECK(BoxOf(movie) == box);
  }
  CHECK(*GetMovieMatrixAddress(movie) == TransformMatrix3x3{{{2 * k1, 0, 0}, {0, 2 * k1, 0}, {2 * k1, 0, kFractOne}}});
  CHECK(After() == "..aabbbb....");
  Rect natural = {};
  GetMovieSecondBox(movie, &natural);
  CHECK(natural == Columns(0, 3));
  CHECK(Spent(GetMovieBoundsRegion(movie)) == Columns(0, 3));
  CHECK(Spent(GetTrackSegmentBoundsRegion(a, 0, 0)) == RectOf(0, 2, 4, 4));

  const TransformMatrix3x3 mirror = {{{-k1, 0, 0}, {0, k1, 0}, {0, 0, kFractOne}}};
  const Rect box = Columns(2, 11);
  SetMovieMatrix(movie, &mirror);
  ClearMovieChanged(movie);
  // The second call sets the box that is already there and must not count as a change.
  SetMovieBox(movie, &box);
  SetMovieBox(movie, &box);
  CHECK(After() == "..bbbbbbaaa.");
  CHECK(GetMovieChangeCount(movie) == 1);
  CHECK(SetMovieBox(movie, nullptr) == Error::kInvalidRect);
}

TEST_CASE_FIXTURE(Stage, "a movie with nothing to see has a place, and does not squash its first track") {
  const Rect box = RectOf(1, 3, 50, 60);
  SetMovieBox(movie, &box);
  // Without tracks there is no size to scale, so the box keeps its top left corner alone. The
  // first track then appears there at its natural 4 by 2.
  CHECK(BoxOf(movie) == RectOf(1, 3, 1, 3));
  AddTrack('a', 0, 4);
  CHECK(BoxOf(movie) == RectOf(1, 3, 3, 7));
}

TEST_CASE_FIXTURE(Stage, "a track is active where it plays anything within the active segment") {
  AddTrack('a', 0, 2);
  const Track b = AddTrack('b', 4, 8, {Gap(100), {100, 0, k1}, Gap(100), {100, 0, k1}});
  const struct {
    // The track plays from 100 to 200 and from 300 to 400, ends excluded. So 0 to 100 misses it
    // and one unit more meets it, a duration of 0 asks about the instant itself, and INT32_MAX
    // from 399 must not overflow.
    TimeValue time, duration;
    bool active;
  } cases[] = {{0, 0, false},     {0, 100, false},  {0, 101, true},  {199, 0, true},
               {200, 100, false}, {250, 900, true}, {400, 0, false}, {399, INT32_MAX, true}};
  for (const auto& c : cases) {
    CAPTURE(c.time);
    CHECK(TrackIsActiveAt(b, kTrackEnabled, c.time, c.duration) == c.active);
    CHECK(Spent(GetMovieSegmentBoundsRegion(movie, c.time, c.duration)).right == (c.active ? 8 : 2));
  }
  SetMovieActiveSegment(movie, 200, 100);
  CHECK(!TrackIsActiveAt(b, kTrackEnabled, 0, kWhole));
}

}  // namespace
}  // namespace hvml
