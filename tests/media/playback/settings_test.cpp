/*
 * Checks settings that a movie or track hands on or derives: volumes, selections, copied settings,
 * colours, and the extensions of sound descriptions. The movie tests read results back from the
 * painter's log, the drawn strip or the getters. The sound tests build descriptions as 32-bit
 * words and compare them whole, so that sizes and order are checked along with the contents.
 */
#include "hvml/image_description.h"
#include "hvml/movie_sound.h"
#include "media/playback/stage.h"

namespace hvml {
namespace {

TEST_CASE_FIXTURE(Stage, "a handler gets the product of the track's and the movie's volume") {
  NewMovieTrack(movie);
  const Track track = AddTrack('s', 0, 0);
  // Negative volumes are kept but reach the handler as 0. The track's 100 against the movie's 128
  // gives 50, and setting 100 a second time sends nothing, so six calls leave five entries. The
  // track without media must be passed over.
  for (const int16_t volume : {0, -255, 128}) SetMovieVolume(movie, volume);
  for (const int16_t volume : {100, 100, -100}) SetTrackVolume(track, volume);
  CHECK(PainterOf(track).log == "V 0;V 0;V 128;V 50;V 0;");
  CHECK(GetAndClearMediaError() == Error::kNone);
}

TEST_CASE_FIXTURE(Stage, "a selection starts within the movie and is cut at its end") {
  AddTrack('a', 0, 4);
  // The duration is cut to what is left after 10. The two refused calls that follow must leave
  // this selection standing.
  CHECK(SetMovieSelection(movie, 10, INT32_MAX) == Error::kNone);
  CHECK(SetMovieSelection(movie, kWhole + 1, 0) == Error::kInvalidTime);
  CHECK(SetMovieSelection(movie, 0, -1) == Error::kInvalidDuration);
  TimeValue start = 0, duration = 0;
  GetMovieSelection(movie, &start, &duration);
  CHECK(start == 10);
  CHECK(duration == kWhole - 10);
}

TEST_CASE_FIXTURE(Stage, "copied settings are the destination's own") {
  const Movie source = NewMovie();
  const TransformMatrix3x3 doubled = math::RectMapping(Columns(0, 1), Columns(0, 2));
  SetMovieMatrix(source, &doubled);
  SetMovieClipRegion(source, TestRegion({Columns(1, 3)}));
  SetMovieColorTable(source, MakeColorTable({{1, 2, 3}}));
  SetMoviePreferredRate(source, 5);
  SetUserDataItemBytes(GetMovieUserData(source), "x", 1, "note"_cc, 1);
  AddTrack('a', 0, 4);

  CHECK(CopyMovieSettings(source, movie) == Error::kNone);
  CHECK(CopyMovieSettings(source, nullptr) == Error::kInvalidMovie);
  // With the source gone, anything still shared with it would show in the checks below. The clip
  // of columns 1 to 3 is doubled by the copied matrix, so columns 2 to 6 are painted.
  DisposeMovie(source);
  CHECK(After() == "..aaaa......");
  CHECK(GetMoviePreferredRate(movie) == 5);
  ColorTableHandle colors = nullptr;
  GetMovieColors(movie, &colors);
  CHECK((*colors)->Entries()[0].rgb == RgbColor{1, 2, 3});

  ClearMovieChanged(movie);
  CHECK(RemoveUserDataItem(GetMovieUserData(movie), "note"_cc, 1) == Error::kNone);
  // The copied user data must report its changes to the movie that now holds it.
  CHECK(HasMovieChanged(movie));
}

TEST_CASE_FIXTURE(Stage, "a movie without colours answers those of its first video that brings any") {
  const auto addVideo = [&](Handle description) {
    const Media media = GetTrackMedia(AddEmptyTrack('v', 0, 4));
    (*media)->mediaType = kVideoMediaType;
    REQUIRE(AddMediaSampleReference(media, 0, 1, kFrame, description, 1, 0, nullptr) == Error::kNone);
  };
  // A bare header brings no colours, so the search must go past this video once a later one has a
  // table.
  addVideo(AllocateRecordHandle<SampleDescriptionHeader>());
  ColorTableHandle colors = nullptr;
  CHECK(GetMovieColors(movie, &colors) == Error::kNone);
  CHECK(!colors);

  const ImageDescriptionHandle image = AllocateRecordHandle<ImageDescription>();
  **image = {.descriptionSize = sizeof(ImageDescription), .depth = 1, .colorTableId = kNoColorTableId};
  SetDescriptionColorTable(image, MakeColorTable({{1, 2, 3}, {4, 5, 6}}));
  addVideo(image);
  GetMovieColors(movie, &colors);
  REQUIRE(colors);
  CHECK((*colors)->Entries()[1].rgb == RgbColor{4, 5, 6});
}

using Words = std::vector<uint32_t>;

Handle HandleOfWords(const Words& words) {
  Handle handle = nullptr;
  HandleFromBytes(words.data(), &handle, words.size() * sizeof(uint32_t));
  return handle;
}

Words WordsOf(Handle handle) {
  return {handle.Data<uint32_t>(), handle.Data<uint32_t>() + BytesOf(handle).size() / sizeof(uint32_t)};
}

/// Extensions are atoms, so their headers are big-endian in memory as in a file.
uint32_t Big(uint32_t word) { return ByteSwapped(word); }

Words Version1(uint32_t size, const Words& extensions) {
  // These 13 words make 52 bytes: the 36 of a version 0 description, with the version set to 1,
  // and four words more. Extensions follow them.
  Words words = {size, "twos"_cc, 0, 0, 1, 5, 6, 7, 8, 0, 0, 0, 0};
  for (const uint32_t word : extensions) words.push_back(word);
  return words;
}

TEST_CASE_FIXTURE(Started, "sound description extensions are added, replaced, read and removed") {
  const Handle description = HandleOfWords({36, "twos"_cc, 0, 0, 0, 5, 6, 7, 8});
  Handle data = nullptr;
  CHECK(GetSoundDescriptionExtension(description, &data, "wave"_cc) == Error::kNoSuchExtension);
  AddSoundDescriptionExtension(description, HandleOfWords({1}), "wave"_cc);
  AddSoundDescriptionExtension(description, AllocateHandle(0), "chan"_cc);
  AddSoundDescriptionExtension(description, HandleOfWords({2, 3}), "wave"_cc);
  // Adding the first extension turned the description into version 1. The replaced extension moves
  // behind the other one, and the size is 52 + 8 + 16 = 76, as each extension has an 8-byte
  // header.
  CHECK(WordsOf(description) == Version1(76, {Big(8), Big("chan"_cc), Big(16), Big("wave"_cc), 2, 3}));

  CHECK(GetSoundDescriptionExtension(description, &data, "wave"_cc) == Error::kNone);
  CHECK(WordsOf(data) == Words{2, 3});
  // The second round finds nothing to remove, which is no error.
  for (int i = 0; i < 2; ++i) CHECK(RemoveSoundDescriptionExtension(description, "wave"_cc) == Error::kNone);
  CHECK(WordsOf(description) == Version1(60, {Big(8), Big("chan"_cc)}));
  CHECK(GetSoundDescriptionExtension(description, &data, "wave"_cc) == Error::kNoSuchExtension);
  CHECK(!data);
}

TEST_CASE_FIXTURE(Started, "a sound description whose sizes do not add up is left alone") {
  // In turn: a size of 64 over 60 bytes, an extension that runs 4 bytes past the stated size, one
  // smaller than its own header, 4 bytes left over that cannot hold a header, and a description
  // too short for its fixed fields.
  for (const Words& damaged : {Version1(64, {Big(8), Big("wave"_cc)}), Version1(60, {Big(12), Big("wave"_cc), 0}),
                               Version1(60, {Big(4), Big("chan"_cc)}), Version1(56, {Big(8)}), Words{8, 0}}) {
    const Handle description = HandleOfWords(damaged);
    Handle data = nullptr;
    CHECK(GetSoundDescriptionExtension(description, &data, "wave"_cc) == Error::kBadCodecData);
    CHECK(AddSoundDescriptionExtension(description, HandleOfWords({1}), "wave"_cc) == Error::kBadCodecData);
    CHECK(WordsOf(description) == damaged);
  }
}

}  // namespace
}  // namespace hvml
