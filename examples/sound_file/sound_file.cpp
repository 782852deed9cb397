// Takes the sound of a movie out to an AIFF file, then makes a new movie whose sound track plays the samples where they
// lie in that file, and checks that the new movie's sound is the old one's, sample for sample.
//
//   sound_file MOVIE AIFF NEW_MOVIE
//
// The movie's sound is to be 16-bit, as make_movie writes it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hvml/data_handlers.h"
#include "hvml/files.h"
#include "hvml/library.h"
#include "hvml/media_handler_types.h"
#include "hvml/memory.h"
#include "hvml/movie_editing.h"
#include "hvml/movie_files.h"
#include "hvml/movie_loading.h"
#include "hvml/movies.h"
#include "hvml/sound_components.h"
#include "hvml/sound_headers.h"
#include "hvml/sound_input.h"

using namespace hvml;

namespace {

void Check(Error error, const char* what) {
  if (!Failed(error)) return;
  std::fprintf(stderr, "sound_file: cannot %s (error %d)\n", what, static_cast<int>(error));
  TerminateMediaLayer();
  std::exit(EXIT_FAILURE);
}

FileSpec SpecOf(const char* path) {
  char fullPath[MAX_PATH] = "";
  GetFullPathNameA(path, sizeof fullPath, fullPath, nullptr);
  return FileSpec::FromPath(fullPath);
}

Movie OpenMovie(const FileSpec& spec) {
  FileRefNum file = 0;
  Movie movie = nullptr;
  Check(OpenMovieFile(&spec, &file, kPermissionRead), "open a movie");
  const Error error = NewMovieFromFile(&movie, file, nullptr, nullptr, kNewMovieActive, nullptr);
  CloseMovieFile(file);
  Check(error, "read a movie");
  return movie;
}

/// A movie's sound, as its first sound track's media holds it.
struct Sound {
  SoundSampleDescription description{};
  std::vector<uint8_t> samples;
};

/// Each sound sample is one frame of every channel, and lasts 1 in the media's time scale, the sample rate.
Sound ReadSound(Movie movie) {
  const Track track = GetMovieIndexedTrackOfType(movie, 1, kSoundMediaType, kFindByMediaType);
  if (!track) Check(Error::kInvalidTrack, "find a sound track");
  const Media media = GetTrackMedia(track);
  Sound sound;
  const Handle data = AllocateHandle(0);
  const Handle description = AllocateHandle(0);
  for (TimeValue time = 0; time < GetMediaDuration(media);) {
    int32_t bytes = 0;
    int32_t frames = 0;
    Check(ReadMediaSample(media, data, 0, &bytes, time, nullptr, nullptr, description, nullptr, 0, &frames, nullptr),
          "read the sound");
    sound.samples.insert(sound.samples.end(), data.Data(), data.Data() + bytes);
    time += frames;
  }
  sound.description = *description.Data<SoundSampleDescription>();
  ReleaseHandle(description);
  ReleaseHandle(data);
  if (sound.description.sampleSize != 16) Check(Error::kBadSoundFormat, "take other than 16-bit sound");
  return sound;
}

/// AIFF samples are signed and big-endian, whatever the movie's were.
std::vector<uint8_t> BigEndianSamples(const Sound& sound) {
  std::vector<uint8_t> samples = sound.samples;
  if (sound.description.header.format == kSoundLittleEndian) {
    for (size_t i = 0; i + 1 < samples.size(); i += 2) std::swap(samples[i], samples[i + 1]);
  }
  return samples;
}

Error WriteAiff(const FileSpec& spec, const SoundSampleDescription& sound, const std::vector<uint8_t>& samples) {
  DeleteFileBySpec(&spec);
  if (const Error error = CreateFileBySpec(&spec, 0, "AIFF"_cc, 0); Failed(error)) return error;
  // The header calls take the reference number of an open data fork.
  FileRefNum file = 0;
  if (const Error error = OpenDataForkBySpec(&spec, kPermissionWrite, &file); Failed(error)) return error;
  // The header goes at the mark, the start of the new file, and leaves the mark after it, where the samples go.
  Error error = WriteAiffHeader(file, sound.channelCount, sound.sampleRate, sound.sampleSize, kSoundNotCompressed,
                                samples.size(), 0);
  int32_t count = static_cast<int32_t>(samples.size());
  if (!Failed(error)) error = WriteForkByRefNum(file, &count, samples.data());
  CloseForkByRefNum(file);
  return error;
}

Error AddAiffSound(Movie movie, const FileSpec& spec) {
  FileRefNum file = 0;
  if (const Error error = OpenDataForkBySpec(&spec, kPermissionRead, &file); Failed(error)) return error;
  // The header is read from the mark, here the start of the file, on to the end of the file.
  SoundDataDescriptor sound{};
  uint32_t frames = 0;
  uint32_t offset = 0;
  const Error error = ParseAiffHeader(file, &sound, &frames, &offset);
  CloseForkByRefNum(file);
  if (Failed(error)) return error;

  // The media refers to the AIFF file itself, and its samples are played where they lie, after the header.
  Handle alias = nullptr;
  if (const Error error = NewAliasForFileSpec(&spec, &alias, true); Failed(error)) return error;
  const Track track = NewMovieTrackSized(movie, 0, 0, kFullVolume);
  const Media media = NewTrackMediaChecked(track, kSoundMediaType, sound.sampleRate >> 16, alias, kAliasDataReference);
  ReleaseHandle(alias);
  if (const Error error = GetAndClearMediaError(); Failed(error)) return error;
  // 'twos': signed, most significant byte first, as the file holds them.
  const SoundSampleDescription description = {
      .header = {.size = offsetof(SoundSampleDescription, samplesPerPacket), .format = sound.format},
      .channelCount = sound.channelCount,
      .sampleSize = sound.sampleSize,
      .sampleRate = sound.sampleRate};
  Handle descriptionHandle = nullptr;
  if (const Error error = HandleFromBytes(&description, &descriptionHandle, description.header.size); Failed(error)) {
    return error;
  }
  const int32_t bytes = frames * sound.channelCount * (sound.sampleSize / 8);
  Error added = AddMediaSampleReference(media, offset, bytes, 1, descriptionHandle, frames, 0, nullptr);
  ReleaseHandle(descriptionHandle);
  if (!Failed(added)) added = InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), kFixedOne);
  return added;
}

/// The new movie holds no samples of its own: its file is the movie alone.
void SaveMovieOfAiff(const FileSpec& spec, const FileSpec& aiff) {
  FileRefNum file = 0;
  Movie movie = nullptr;
  Check(CreateMovieFile(&spec, 0, 0, kCreateDeletingExisting | kCreateWithoutResourceFork, &file, &movie),
        "create the new movie");
  Check(AddAiffSound(movie, aiff), "add the AIFF file's sound");
  int16_t place = kMovieInDataFork;
  Check(AddMovieResource(movie, file, &place, nullptr), "save the new movie");
  DisposeMovie(movie);
  Check(CloseMovieFile(file), "close the new movie");
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 4) {
    std::fputs("usage: sound_file MOVIE AIFF NEW_MOVIE\n", stderr);
    return EXIT_FAILURE;
  }
  const FileSpec source = SpecOf(arguments[1]);
  const FileSpec aiff = SpecOf(arguments[2]);
  const FileSpec copy = SpecOf(arguments[3]);
  Check(InitializeMediaLayer(kStartWithoutSound), "start the library");
  Check(RegisterClientProcess(), "start the library");

  Movie movie = OpenMovie(source);
  const Sound sound = ReadSound(movie);
  DisposeMovie(movie);
  Check(WriteAiff(aiff, sound.description, BigEndianSamples(sound)), "write the AIFF file");
  SaveMovieOfAiff(copy, aiff);

  movie = OpenMovie(copy);
  const Sound again = ReadSound(movie);
  DisposeMovie(movie);
  const bool same =
      again.description.header.format == kSoundBigEndian && BigEndianSamples(again) == BigEndianSamples(sound);
  std::printf("%d frames out to the AIFF file and back, %s\n",
              static_cast<int>(sound.samples.size() / (sound.description.channelCount * 2)),
              same ? "the same" : "not the same");
  UnregisterClientProcess();
  TerminateMediaLayer();
  return same ? EXIT_SUCCESS : EXIT_FAILURE;
}
