// Copies a movie into a new file with its video compressed again by another codec, and its sound copied as it is.
// The copy is complete in one file, and does not need the source.
//
//   recompress [--codec TYPE] SOURCE DESTINATION
//
// TYPE is the code of a compressor, such as cvid (the default), rle, raw, smc or yuv2.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "hvml/compression_sequences.h"
#include "hvml/library.h"
#include "hvml/media_handler_types.h"
#include "hvml/memory.h"
#include "hvml/movie_editing.h"
#include "hvml/movie_files.h"
#include "hvml/movie_layout.h"
#include "hvml/movie_loading.h"
#include "hvml/movie_playback.h"
#include "hvml/movies.h"
#include "hvml/offscreen.h"
#include "hvml/sequences.h"
#include "hvml/tracks.h"

using namespace hvml;

namespace {

constexpr int kFramesPerKeyFrame = 15;

void Check(Error error, const char* what) {
  if (!Failed(error)) return;
  std::fprintf(stderr, "recompress: cannot %s (error %d)\n", what, static_cast<int>(error));
  TerminateMediaLayer();
  std::exit(EXIT_FAILURE);
}

/// Short codes are padded with spaces.
FourCc CodeOf(std::string_view text) {
  FourCc code = 0;
  for (size_t i = 0; i < sizeof code; ++i) code = code << 8 | static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
  return code;
}

FileSpec SpecOf(const char* path) {
  char fullPath[MAX_PATH] = "";
  GetFullPathNameA(path, sizeof fullPath, fullPath, nullptr);
  return FileSpec::FromPath(fullPath);
}

Movie OpenSource(const char* path) {
  const FileSpec spec = SpecOf(path);
  FileRefNum file = 0;
  Movie movie = nullptr;
  Check(OpenMovieFile(&spec, &file, kPermissionRead), "open the source");
  const Error error = NewMovieFromFile(&movie, file, nullptr, nullptr, kNewMovieActive, nullptr);
  CloseMovieFile(file);
  Check(error, "read the source's movie");
  return movie;
}

/// A new track of the copy and its media, ready for samples. New media write their samples into the copy's file.
Media NewMedia(Track track, FourCc mediaType, TimeScale scale) {
  const Media media = NewTrackMediaChecked(track, mediaType, scale, nullptr, 0);
  Check(GetAndClearMediaError(), "add a track");
  Check(BeginMediaEditing(media), "write to the file");
  return media;
}

/// Draws each frame of the source's video into a world, compresses it, and adds it with the frame's own duration.
void CopyVideo(Movie source, Track sourceTrack, Movie copy, FourCc codecType) {
  Fixed width = 0;
  Fixed height = 0;
  GetTrackDimensions(sourceTrack, &width, &height);
  const Track track = NewMovieTrackSized(copy, width, height, 0);
  // The copy's video media keeps time in the source movie's scale, so the frames' durations carry over unchanged.
  const Media media = NewMedia(track, kVideoMediaType, GetMovieTimeScale(source));

  Rect box;
  GetMovieBox(source, &box);
  OffscreenWorld world = nullptr;
  Check(MakeOffscreenWorld(&world, PixelFormat::kArgb, &box, nullptr, nullptr, 0), "make a world to draw in");
  const PixelMapHandle pixels = GetWorldPixelMap(world);
  SetMovieDestination(source, world, nullptr);

  // 0: the codec takes nothing as deep as 24 bits, so it is an indexed one, which takes 8.
  int16_t depth = PickCodecDepth(kFirstCodec, codecType, 24, 0);
  if (depth == 0) depth = PickCodecDepth(kFirstCodec, codecType, 8, 0);
  if (depth == 0) Check(Error::kNoCodec, "find a depth that the compressor takes");
  // Not every compressor makes frames that build on the last.
  CodecInfoRecord info;
  Check(QueryCodecInfo(&info, codecType, kFirstCodec), "ask the compressor");
  const CodecQuality temporal = info.compressCapabilities & kCodecDoesTemporal ? kQualityHigh : CodecQuality{};
  const Handle description = AllocateClearedHandle(sizeof(ImageDescription));
  SequenceId sequence = nullptr;
  Check(
      OpenCompressionSequence(&sequence, pixels, nullptr, nullptr, nullptr, depth, codecType, kFirstCodec, kQualityHigh,
                              temporal, kFramesPerKeyFrame, nullptr, 0, description.As<ImageDescription>()),
      "open the compressor");
  int32_t mostBytes = 0;
  Check(QueryMaxCompressedSize(pixels, nullptr, depth, kQualityHigh, codecType, kFirstCodec, &mostBytes),
        "measure a frame");
  const Handle data = AllocateHandle(mostBytes);
  Check(GetMemoryError(), "make room for a frame");
  LockHandle(data);

  // Each search finds where the next frame starts and how long it lasts; -1 after the last.
  TimeValue start = 0;
  TimeValue duration = 0;
  constexpr uint16_t kFrames = kNextSample | kNextMayBeStart;
  for (TimeValue time = 0;; time = start + duration) {
    Check(GetTrackNextInterestingTime(sourceTrack, kFrames, time, kFixedOne, &start, &duration), "find a frame");
    if (start < 0 || duration <= 0) break;
    SetMovieTimeValue(source, start);
    Flag pending = true;
    while (pending && !Failed(IsMovieDrawPending(source, nullptr, 0, &pending))) MovieServiceTask(source, 0);
    Check(static_cast<Error>(GetMovieStatus(source, nullptr)), "draw a frame");

    int32_t size = 0;
    uint8_t similarity = 0;
    Check(CompressNextFrame(sequence, pixels, nullptr, kCallerKeepsPreviousSource, data.Data(), &size, &similarity,
                            nullptr),
          "compress a frame");
    const uint16_t flags = similarity == 0 ? 0 : kSampleNotSync;
    Check(AddMediaSample(media, data, 0, size, duration, description, 1, flags, nullptr), "store a frame");
  }

  CloseSequence(sequence);
  ReleaseHandle(data);
  ReleaseHandle(description);
  Check(EndMediaEditing(media), "write to the file");
  Check(InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), kFixedOne), "put the frames into the track");
  // The source goes on drawing into the world at its turns: give it none once the world is gone.
  SetMovieActive(source, false);
  DestroyOffscreenWorld(world);
}

/// Copies the samples that the source's sound track plays into a new media of the copy, as they are.
void CopySound(Track sourceTrack, Movie copy) {
  const Track track = NewMovieTrackSized(copy, 0, 0, kFullVolume);
  const Media media = NewMedia(track, kSoundMediaType, GetMediaTimeScale(GetTrackMedia(sourceTrack)));
  Check(InsertTrackSegment(sourceTrack, track, 0, GetTrackDuration(sourceTrack), 0), "copy the sound");
  Check(EndMediaEditing(media), "write to the file");
}

/// The samples lie in an atom at the start of the file, which begins with its big-endian size. That is only known now.
void CloseDataAtom(FileRefNum file) {
  int32_t size = 0;
  Check(GetOpenMovieFileSize(file, &size), "measure the file");
  const uint32_t storedSize = __builtin_bswap32(size);
  Check(WriteOpenMovieFile(file, sizeof storedSize, &storedSize, 0, nullptr), "write to the file");
}

void Recompress(const char* sourcePath, const char* copyPath, FourCc codecType) {
  const Movie source = OpenSource(sourcePath);
  const FileSpec spec = SpecOf(copyPath);
  FileRefNum file = 0;
  Movie copy = nullptr;
  Check(CreateMovieFile(&spec, 0, 0, kCreateDeletingExisting | kCreateWithoutResourceFork, &file, &copy),
        "create the file");

  const Track video = GetMovieIndexedTrackOfType(source, 1, kVideoMediaType, kFindByMediaType);
  const Track sound = GetMovieIndexedTrackOfType(source, 1, kSoundMediaType, kFindByMediaType);
  if (!video) Check(Error::kBadParameter, "find video in the source");
  CopyVideo(source, video, copy, codecType);
  if (sound) CopySound(sound, copy);
  CloseDataAtom(file);

  int16_t place = kMovieInDataFork;
  Check(AddMovieResource(copy, file, &place, nullptr), "save the movie");
  DisposeMovie(copy);
  DisposeMovie(source);
  Check(CloseMovieFile(file), "close the file");
}

}  // namespace

int main(int count, char** arguments) {
  const bool namesCodec = count == 5 && std::string_view(arguments[1]) == "--codec";
  if (count != 3 && !namesCodec) {
    std::fputs("usage: recompress [--codec TYPE] SOURCE DESTINATION\n", stderr);
    return EXIT_FAILURE;
  }
  const FourCc codecType = CodeOf(namesCodec ? arguments[2] : "cvid");

  Check(InitializeMediaLayer(0), "start the library");
  Check(RegisterClientProcess(), "start the library");
  Component compressor = ComponentId::kNone;
  Check(FindCodecComponents(codecType, kFirstCodec, &compressor, nullptr), "find that compressor");
  Recompress(arguments[count - 2], arguments[count - 1], codecType);
  UnregisterClientProcess();
  TerminateMediaLayer();

  std::printf("Wrote %s\n", arguments[count - 1]);
}
