// Draws an animation, compresses it, adds its sound, and writes both as a movie that is complete in one file.
//
//   make_movie [--codec TYPE] FILE
//
// TYPE is the code of a compressor, such as rle (the default), raw, smc, cvid or yuv2.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "animation.h"
#include "bounces.h"
#include "hvml/compression_sequences.h"
#include "hvml/library.h"
#include "hvml/media_handler_types.h"
#include "hvml/memory.h"
#include "hvml/movie_editing.h"
#include "hvml/movie_files.h"
#include "hvml/movie_loading.h"
#include "hvml/offscreen.h"
#include "hvml/sequences.h"
#include "hvml/sound_components.h"

using namespace hvml;

namespace {

constexpr TimeScale kTimeScale = 600;
constexpr int kFramesPerKeyFrame = 15;

void Check(Error error, const char* what) {
  if (!Failed(error)) return;
  std::fprintf(stderr, "make_movie: cannot %s (error %d)\n", what, static_cast<int>(error));
  TerminateMediaLayer();
  std::exit(EXIT_FAILURE);
}

/// Short codes are padded with spaces.
FourCc CodeOf(std::string_view text) {
  FourCc code = 0;
  for (size_t i = 0; i < sizeof code; ++i) code = code << 8 | static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
  return code;
}

/// Draws each frame into an offscreen world, compresses it, and adds it to the media as a sample.
void AddFrames(Media media, FourCc codecType) {
  OffscreenWorld world = nullptr;
  Check(MakeOffscreenWorld(&world, PixelFormat::kArgb, &kStage, nullptr, nullptr, 0), "make a world to draw in");
  const PixelMapHandle pixels = GetWorldPixelMap(world);

  // The compressor tells what it can do of what is wanted. Not every one makes frames that build on the last.
  int16_t depth = PickCodecDepth(kFirstCodec, codecType, 24, 0);
  if (depth == 0) depth = 8;
  CodecInfoRecord info;
  Check(QueryCodecInfo(&info, codecType, kFirstCodec), "ask the compressor");
  const CodecQuality spatial = kQualityHigh;
  const CodecQuality temporal = info.compressCapabilities & kCodecDoesTemporal ? kQualityHigh : CodecQuality{};

  const Handle description = AllocateClearedHandle(sizeof(ImageDescription));
  SequenceId sequence = nullptr;
  Check(OpenCompressionSequence(&sequence, pixels, nullptr, nullptr, nullptr, depth, codecType, kFirstCodec, spatial,
                                temporal, kFramesPerKeyFrame, nullptr, 0, description.As<ImageDescription>()),
        "open the compressor");

  int32_t mostBytes = 0;
  Check(QueryMaxCompressedSize(pixels, nullptr, depth, spatial, codecType, kFirstCodec, &mostBytes), "measure a frame");
  const Handle data = AllocateHandle(mostBytes);
  Check(GetMemoryError(), "make room for a frame");
  LockHandle(data);

  ColorDrawingPort* previous = nullptr;
  GetCurrentWorld(&previous, nullptr);
  SetCurrentWorld(world, nullptr);
  for (int frame = 0; frame < kFrameCount; ++frame) {
    DrawFrame(frame);

    int32_t size = 0;
    uint8_t similarity = 0;
    Check(CompressNextFrame(sequence, pixels, nullptr, kCallerKeepsPreviousSource, data.Data(), &size, &similarity,
                            nullptr),
          "compress a frame");
    const uint16_t flags = similarity == 0 ? 0 : kSampleNotSync;
    Check(AddMediaSample(media, data, 0, size, kTimeScale / kFramesPerSecond, description, 1, flags, nullptr),
          "store a frame");
  }
  SetCurrentWorld(previous, nullptr);

  CloseSequence(sequence);
  ReleaseHandle(data);
  ReleaseHandle(description);
  DestroyOffscreenWorld(world);
}

/// Sound has a sample for each frame. Half a second at a time makes chunks that suit playing.
void AddSound(Media media) {
  constexpr int32_t kDescriptionBytes = offsetof(SoundSampleDescription, samplesPerPacket);
  const SoundSampleDescription sound = {.header = {.size = kDescriptionBytes, .format = kSoundLittleEndian},
                                        .channelCount = 1,
                                        .sampleSize = 16,
                                        .sampleRate = kSampleRate * kFixedOne};
  const std::vector<int16_t> samples = MakeBounceSounds();
  const auto frameCount = static_cast<int32_t>(samples.size());
  Handle description = nullptr;
  Handle data = nullptr;
  Check(HandleFromBytes(&sound, &description, kDescriptionBytes), "describe the sound");
  Check(HandleFromBytes(samples.data(), &data, frameCount * sizeof(int16_t)), "make room for the sound");

  for (int32_t first = 0; first < frameCount; first += kSampleRate / 2) {
    const int32_t count = std::min(kSampleRate / 2, frameCount - first);
    Check(AddMediaSample(media, data, first * sizeof(int16_t), count * sizeof(int16_t), 1, description, count, 0,
                         nullptr),
          "store the sound");
  }
  ReleaseHandle(data);
  ReleaseHandle(description);
}

/// A track plays stretches of its media, which holds the samples. This one plays all that `addSamples` adds, once.
void FillTrack(Track track, FourCc mediaType, TimeScale scale, auto addSamples) {
  const Media media = NewTrackMediaChecked(track, mediaType, scale, nullptr, 0);
  Check(GetAndClearMediaError(), "add a track");

  Check(BeginMediaEditing(media), "write to the file");
  addSamples(media);
  Check(EndMediaEditing(media), "write to the file");
  Check(InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), kFixedOne), "put the samples into the track");
}

/// The samples lie in an atom at the start of the file, which begins with its big-endian size. That is only known now.
void CloseDataAtom(FileRefNum file) {
  int32_t size = 0;
  Check(GetOpenMovieFileSize(file, &size), "measure the file");
  const uint32_t storedSize = __builtin_bswap32(size);
  Check(WriteOpenMovieFile(file, sizeof storedSize, &storedSize, 0, nullptr), "write to the file");
}

void MakeMovie(const char* path, FourCc codecType) {
  char fullPath[MAX_PATH] = "";
  GetFullPathNameA(path, sizeof fullPath, fullPath, nullptr);
  const FileSpec spec = FileSpec::FromPath(fullPath);

  FileRefNum file = 0;
  Movie movie = nullptr;
  Check(CreateMovieFile(&spec, 0, 0, kCreateDeletingExisting | kCreateWithoutResourceFork, &file, &movie),
        "create the file");
  const Track picture = NewMovieTrackSized(movie, kStage.Width() * kFixedOne, kStage.Height() * kFixedOne, 0);
  FillTrack(picture, kVideoMediaType, kTimeScale, [=](Media media) { AddFrames(media, codecType); });
  FillTrack(NewMovieTrackSized(movie, 0, 0, kFullVolume), kSoundMediaType, kSampleRate, AddSound);
  CloseDataAtom(file);

  int16_t place = kMovieInDataFork;
  Check(AddMovieResource(movie, file, &place, nullptr), "save the movie");
  DisposeMovie(movie);
  Check(CloseMovieFile(file), "close the file");
}

}  // namespace

int main(int count, char** arguments) {
  const bool namesCodec = count == 4 && std::string_view(arguments[1]) == "--codec";
  if (count != 2 && !namesCodec) {
    std::fputs("usage: make_movie [--codec TYPE] FILE\n", stderr);
    return EXIT_FAILURE;
  }
  const char* path = arguments[count - 1];
  const FourCc codecType = CodeOf(namesCodec ? arguments[2] : "rle");

  Check(InitializeMediaLayer(0), "start the library");
  Check(RegisterClientProcess(), "start the library");
  Component compressor = ComponentId::kNone;
  Check(FindCodecComponents(codecType, kFirstCodec, &compressor, nullptr), "find that compressor");
  MakeMovie(path, codecType);
  UnregisterClientProcess();
  TerminateMediaLayer();

  std::printf("Wrote %s\n", path);
}
