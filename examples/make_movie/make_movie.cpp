// Draws an animation, compresses it, adds its sound, and writes both, interleaved, as a movie that is complete in one
// file.
//
//   make_movie [--codec TYPE] FILE
//
// TYPE is the code of a compressor, such as rle (the default), raw, smc, cvid or yuv2.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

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

/// Draws frames into an offscreen world, compresses them, and adds them to the media as samples.
class Pictures {
 public:
  Pictures(Media media, FourCc codecType) : media_(media) {
    Check(MakeOffscreenWorld(&world_, PixelFormat::kArgb, &kStage, nullptr, nullptr, 0), "make a world to draw in");
    pixels_ = GetWorldPixelMap(world_);

    // The compressor tells what it can do of what is wanted. Not every one makes frames that build on the last.
    depth_ = PickCodecDepth(kFirstCodec, codecType, 24, 0);
    // 0: the codec takes nothing as deep as 24 bits, and a depth is never lowered for us. An indexed codec such as
    // 'smc ' does take 8 bits, at the price of the colours that 8 bits lack.
    if (depth_ == 0) depth_ = PickCodecDepth(kFirstCodec, codecType, 8, 0);
    if (depth_ == 0) Check(Error::kNoCodec, "find a depth that the compressor takes");
    CodecInfoRecord info;
    Check(QueryCodecInfo(&info, codecType, kFirstCodec), "ask the compressor");
    const CodecQuality temporal = info.compressCapabilities & kCodecDoesTemporal ? kQualityHigh : CodecQuality{};

    description_ = AllocateClearedHandle(sizeof(ImageDescription));
    Check(OpenCompressionSequence(&sequence_, pixels_, nullptr, nullptr, nullptr, depth_, codecType, kFirstCodec,
                                  kQualityHigh, temporal, kFramesPerKeyFrame, nullptr, 0,
                                  description_.As<ImageDescription>()),
          "open the compressor");

    int32_t mostBytes = 0;
    Check(QueryMaxCompressedSize(pixels_, nullptr, depth_, kQualityHigh, codecType, kFirstCodec, &mostBytes),
          "measure a frame");
    data_ = AllocateHandle(mostBytes);
    Check(GetMemoryError(), "make room for a frame");
    LockHandle(data_);
  }

  ~Pictures() {
    CloseSequence(sequence_);
    ReleaseHandle(data_);
    ReleaseHandle(description_);
    DestroyOffscreenWorld(world_);
  }

  void Add(int frame) {
    ColorDrawingPort* previous = nullptr;
    GetCurrentWorld(&previous, nullptr);
    SetCurrentWorld(world_, nullptr);
    DrawFrame(frame);
    SetCurrentWorld(previous, nullptr);

    int32_t size = 0;
    uint8_t similarity = 0;
    Check(CompressNextFrame(sequence_, pixels_, nullptr, kCallerKeepsPreviousSource, data_.Data(), &size, &similarity,
                            nullptr),
          "compress a frame");
    const uint16_t flags = similarity == 0 ? 0 : kSampleNotSync;
    Check(AddMediaSample(media_, data_, 0, size, kTimeScale / kFramesPerSecond, description_, 1, flags, nullptr),
          "store a frame");
  }

 private:
  Media media_;
  OffscreenWorld world_ = nullptr;
  PixelMapHandle pixels_ = nullptr;
  int16_t depth_ = 0;
  Handle description_ = nullptr;
  SequenceId sequence_ = nullptr;
  Handle data_ = nullptr;
};

/// Sound has a sample for each frame, all in one run of 16-bit mono samples.
class Sounds {
 public:
  explicit Sounds(Media media) : media_(media), samples_(MakeBounceSounds()) {
    const SoundSampleDescription sound = {.header = {.size = kDescriptionBytes, .format = kSoundLittleEndian},
                                          .channelCount = 1,
                                          .sampleSize = 16,
                                          .sampleRate = kSampleRate * kFixedOne};
    Check(HandleFromBytes(&sound, &description_, kDescriptionBytes), "describe the sound");
    Check(HandleFromBytes(samples_.data(), &data_, samples_.size() * sizeof(int16_t)), "make room for the sound");
  }

  ~Sounds() {
    ReleaseHandle(data_);
    ReleaseHandle(description_);
  }

  /// The frames from `first` up to `end`, as far as there are any, in one chunk.
  void Add(int32_t first, int32_t end) {
    const int32_t count = std::min<int32_t>(end, samples_.size()) - first;
    if (count <= 0) return;
    Check(AddMediaSample(media_, data_, first * sizeof(int16_t), count * sizeof(int16_t), 1, description_, count, 0,
                         nullptr),
          "store the sound");
  }

 private:
  static constexpr int32_t kDescriptionBytes = offsetof(SoundSampleDescription, samplesPerPacket);
  Media media_;
  std::vector<int16_t> samples_;
  Handle description_ = nullptr;
  Handle data_ = nullptr;
};

/// A track plays stretches of its media, which holds the samples.
Media NewMedia(Track track, FourCc mediaType, TimeScale scale) {
  const Media media = NewTrackMediaChecked(track, mediaType, scale, nullptr, 0);
  Check(GetAndClearMediaError(), "add a track");
  Check(BeginMediaEditing(media), "write to the file");
  return media;
}

/// Each track plays all of its media, once.
void EndMedia(Track track, Media media) {
  Check(EndMediaEditing(media), "write to the file");
  Check(InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), kFixedOne), "put the samples into the track");
}

/// Half a second of pictures, then the sound that goes with them, and so on: a player that reads the file in order
/// finds what it plays together side by side. Such chunks of sound also suit playing.
void AddInterleaved(Media picture, Media sound, FourCc codecType) {
  constexpr int kFramesPerStep = kFramesPerSecond / 2;
  Pictures pictures(picture, codecType);
  Sounds sounds(sound);
  for (int first = 0; first < kFrameCount; first += kFramesPerStep) {
    const int end = std::min(first + kFramesPerStep, kFrameCount);
    for (int frame = first; frame < end; ++frame) pictures.Add(frame);
    const bool last = end == kFrameCount;
    sounds.Add(first * kSampleRate / kFramesPerSecond, last ? INT32_MAX : end * kSampleRate / kFramesPerSecond);
  }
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
  const Track sound = NewMovieTrackSized(movie, 0, 0, kFullVolume);
  const Media pictureMedia = NewMedia(picture, kVideoMediaType, kTimeScale);
  const Media soundMedia = NewMedia(sound, kSoundMediaType, kSampleRate);
  AddInterleaved(pictureMedia, soundMedia, codecType);
  EndMedia(picture, pictureMedia);
  EndMedia(sound, soundMedia);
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
