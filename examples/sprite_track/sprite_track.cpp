// Makes a movie whose one track is of sprites, saves it, opens it again, and checks what it shows at each of its two
// samples by drawing it into an offscreen world and reading pixels back.
//
//   sprite_track FILE
//
// A sprite track's samples are atom containers, built here with the atom container calls. Their data is big-endian,
// as docs/formats.md says under "Sprite tracks".
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hvml/atom_containers.h"
#include "hvml/image_description.h"
#include "hvml/library.h"
#include "hvml/media.h"
#include "hvml/media_handlers.h"
#include "hvml/media_layer.h"
#include "hvml/memory.h"
#include "hvml/movie_editing.h"
#include "hvml/movie_files.h"
#include "hvml/movie_layout.h"
#include "hvml/movie_loading.h"
#include "hvml/movie_playback.h"
#include "hvml/offscreen.h"
#include "hvml/sprites.h"
#include "hvml/tracks.h"

using namespace hvml;

namespace {

constexpr int kWidth = 64, kHeight = 32, kImageSize = 8;
constexpr TimeScale kTimeScale = 600;
constexpr TimeValue kSampleDuration = 300;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// The atoms of a sample. Those of a sprite's settings have the numbers of its properties.
constexpr FourCc kSpriteAtom = "sprt"_cc;     // One for each sprite, its ID the sprite's.
constexpr FourCc kSharedAtom = "dflt"_cc;     // In a key frame, what its sprites share:
constexpr FourCc kImagesAtom = "imct"_cc;     //   the images,
constexpr FourCc kImageAtom = "imag"_cc;      //   each of which holds
constexpr FourCc kImageDataAtom = "imda"_cc;  // its description and its pixels.

// The media's properties.
constexpr FourCc kBackgroundColorProperty = 101;
constexpr FourCc kSampleFormatProperty = 103;
constexpr int32_t kSamplesOverrideKeyFrame = 2;

void Check(Error error, const char* what) {
  if (!Failed(error)) return;
  std::fprintf(stderr, "sprite_track: cannot %s (error %d)\n", what, static_cast<int>(error));
  TerminateMediaLayer();
  std::exit(EXIT_FAILURE);
}

/// Bytes as they are stored: most significant first.
class Stored {
 public:
  Stored& U16(uint16_t value) { return Byte(value >> 8).Byte(value); }
  Stored& U32(uint32_t value) { return U16(value >> 16).U16(value); }
  Stored& Zeros(int count) {
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
  }
  Stored& Matrix(const TransformMatrix3x3& matrix) {
    for (const auto& row : matrix.m) {
      for (const int32_t value : row) U32(value);
    }
    return *this;
  }

  const uint8_t* Data() const { return bytes_.data(); }
  int32_t Size() const { return static_cast<int32_t>(bytes_.size()); }

 private:
  Stored& Byte(uint8_t value) {
    bytes_.push_back(value);
    return *this;
  }
  std::vector<uint8_t> bytes_;
};

/// An image of one colour: a raw image description of depth 32, then its pixels, each the bytes x, red, green, blue.
Stored ImageOf(uint32_t color) {
  constexpr int kDescriptionBytes = sizeof(ImageDescription);
  constexpr Fixed kResolution = 72 * kFixedOne;
  constexpr int32_t kPixelBytes = kImageSize * kImageSize * 4;
  Stored image;
  image.U32(kDescriptionBytes).U32(kRawCodecType).Zeros(6).U16(0);  // Size, codec, reserved, data reference.
  image.U16(0).U16(0).U32(0).U32(0).U32(kQualityNormal);            // Version, revision, vendor, qualities.
  image.U16(kImageSize).U16(kImageSize).U32(kResolution).U32(kResolution).U32(kPixelBytes).U16(1);
  image.Zeros(32).U16(32).U16(static_cast<uint16_t>(kNoColorTableId));  // Name, depth, colour table.
  for (int i = 0; i < kImageSize * kImageSize; ++i) image.U32(color);
  return image;
}

TransformMatrix3x3 MovedTo(int h, int v) {
  TransformMatrix3x3 matrix = kIdentityMatrix;
  matrix.m[2][0] = h * kFixedOne;
  matrix.m[2][1] = v * kFixedOne;
  return matrix;
}

/// An atom container that the caller disposes.
class Container {
 public:
  Container() { Check(AtomContainerCreate(&atoms_), "make a container"); }
  ~Container() { AtomContainerDispose(atoms_); }

  /// Adds an atom behind the others of its type. The offsets of the atoms before it stay as they are, so a container
  /// built in order can name each parent by the offset that adding it answered.
  AtomRef Add(AtomRef parent, FourCc type, AtomId id, const Stored& data = {}) {
    AtomRef added = 0;
    Check(InsertChildAtom(atoms_, parent, type, id, 0, data.Size(), data.Data(), &added), "build a sample");
    return added;
  }

  AtomContainer Get() const { return atoms_; }

 private:
  AtomContainer atoms_ = nullptr;
};

/// What a sample says of one sprite. A setting that it leaves out is as the key frame has it.
struct SpriteSettings {
  AtomId id;
  const TransformMatrix3x3* matrix = nullptr;
  int16_t image = 0;  ///< From 1; 0 leaves it out.
  bool visible = false;
};

void AddSprite(Container& sample, const SpriteSettings& sprite) {
  const AtomRef atom = sample.Add(kRootAtom, kSpriteAtom, sprite.id);
  if (sprite.matrix) sample.Add(atom, kSpriteMatrix, 1, Stored().Matrix(*sprite.matrix));
  if (sprite.image != 0) sample.Add(atom, kSpriteImageIndex, 1, Stored().U16(sprite.image));
  if (sprite.visible) sample.Add(atom, kSpriteVisible, 1, Stored().U16(1));
}

void AddSample(Media media, const Container& sample, Handle description, uint16_t flags) {
  const Handle bytes = sample.Get();
  Check(AddMediaSample(media, bytes, 0, HandleLogicalSize(bytes), kSampleDuration, description, 1, flags, nullptr),
        "add a sample");
}

/// The key frame has two images and two sprites: image 1 red in sprite 1 at (8, 8), image 2 green in sprite 2 at
/// (40, 8). The sample after it moves sprite 1 to (24, 16) and has sprite 2 show image 1.
void AddSamples(Media media) {
  // What is known of all samples: they are stored as they stand, for no data decompressor is named.
  struct SpriteDescription {
    SampleDescriptionHeader header;
    int32_t version;
    FourCc decompressor;  ///< A 'ddec' subtype, or 0.
    uint32_t flags;
  } const described = {.header = {.size = sizeof(SpriteDescription), .format = kSpriteMediaType}};
  Handle description = nullptr;
  Check(HandleFromBytes(&described, &description, sizeof described), "describe the samples");

  const TransformMatrix3x3 first = MovedTo(8, 8), second = MovedTo(40, 8), moved = MovedTo(24, 16);
  Container key;
  AddSprite(key, {.id = 1, .matrix = &first, .image = 1, .visible = true});
  AddSprite(key, {.id = 2, .matrix = &second, .image = 2, .visible = true});
  const AtomRef images = key.Add(key.Add(kRootAtom, kSharedAtom, 1), kImagesAtom, 1);
  key.Add(key.Add(images, kImageAtom, 1), kImageDataAtom, 1, ImageOf(kRed));
  key.Add(key.Add(images, kImageAtom, 2), kImageDataAtom, 1, ImageOf(kGreen));
  AddSample(media, key, description, 0);

  Container change;
  AddSprite(change, {.id = 1, .matrix = &moved});
  AddSprite(change, {.id = 2, .image = 1});
  AddSample(media, change, description, kSampleNotSync);
  ReleaseHandle(description);

  Container properties;
  const Stored blue = Stored().U16(0).U16(0).U16(0xFFFF);
  properties.Add(kRootAtom, kBackgroundColorProperty, 1, blue);
  properties.Add(kRootAtom, kSampleFormatProperty, 1, Stored().U32(kSamplesOverrideKeyFrame));
  Check(SetMediaPropertyAtoms(media, properties.Get()), "set the background");
}

/// The samples lie in an atom at the start of the file, which begins with its big-endian size. That is only known now.
void CloseDataAtom(FileRefNum file) {
  int32_t size = 0;
  Check(GetOpenMovieFileSize(file, &size), "measure the file");
  const uint32_t storedSize = __builtin_bswap32(size);
  Check(WriteOpenMovieFile(file, sizeof storedSize, &storedSize, 0, nullptr), "write to the file");
}

void MakeMovie(const FileSpec& spec) {
  FileRefNum file = 0;
  Movie movie = nullptr;
  Check(CreateMovieFile(&spec, 0, 0, kCreateDeletingExisting | kCreateWithoutResourceFork, &file, &movie),
        "create the file");
  const Track track = NewMovieTrackSized(movie, kWidth * kFixedOne, kHeight * kFixedOne, 0);
  const Media media = NewTrackMediaChecked(track, kSpriteMediaType, kTimeScale, nullptr, 0);
  Check(GetAndClearMediaError(), "add a track");
  Check(BeginMediaEditing(media), "write to the file");
  AddSamples(media);
  Check(EndMediaEditing(media), "write to the file");
  Check(InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), kFixedOne), "put the samples into the track");
  CloseDataAtom(file);

  int16_t place = kMovieInDataFork;
  Check(AddMovieResource(movie, file, &place, nullptr), "save the movie");
  DisposeMovie(movie);
  Check(CloseMovieFile(file), "close the file");
}

/// 0xRRGGBB at a point of a world whose pixels are blue, green, red and alpha.
uint32_t ColorAt(OffscreenWorld world, int h, int v) {
  const PixelMapHandle map = GetWorldPixelMap(world);
  LockWorldPixels(map);
  const uint8_t* pixel = GetWorldPixelsAddress(map) + v * (*map)->RowBytes() + h * 4;
  const uint32_t color = pixel[2] << 16 | pixel[1] << 8 | pixel[0];
  UnlockWorldPixels(map);
  return color;
}

struct Expected {
  int h, v;
  uint32_t color;
};

/// Draws the movie as it is at `time`, and answers whether each point has its colour.
bool Shows(Movie movie, OffscreenWorld world, TimeValue time, std::initializer_list<Expected> points) {
  SetMovieTimeValue(movie, time);
  // A turn may end before the picture is whole, once it has had its share of time.
  Flag pending = true;
  while (pending && !Failed(IsMovieDrawPending(movie, nullptr, 0, &pending))) MovieServiceTask(movie, 0);
  bool alike = true;
  for (const auto [h, v, color] : points) {
    const uint32_t seen = ColorAt(world, h, v);
    if (seen != color) {
      std::fprintf(stderr, "sprite_track: at %d, (%d, %d) is %06X, not %06X\n", static_cast<int>(time), h, v,
                   static_cast<unsigned>(seen), static_cast<unsigned>(color));
      alike = false;
    }
  }
  return alike;
}

bool CheckMovie(const FileSpec& spec) {
  FileRefNum file = 0;
  Movie movie = nullptr;
  Check(OpenMovieFile(&spec, &file, kPermissionRead), "open the file");
  Check(NewMovieFromFile(&movie, file, nullptr, nullptr, kNewMovieActive, nullptr), "read the movie");
  CloseMovieFile(file);

  OffscreenWorld world = nullptr;
  const Rect bounds = {0, 0, kHeight, kWidth};
  Check(MakeOffscreenWorld(&world, PixelFormat::kBgra, &bounds, nullptr, nullptr, 0), "make a world to draw in");
  SetMovieDestination(movie, world, nullptr);
  const bool shows = Shows(movie, world, 0, {{10, 10, kRed}, {42, 10, kGreen}, {26, 18, kBlue}}) &&
                     Shows(movie, world, kSampleDuration, {{10, 10, kBlue}, {42, 10, kRed}, {26, 18, kRed}});
  DisposeMovie(movie);
  DestroyOffscreenWorld(world);
  return shows;
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 2) return std::fputs("usage: sprite_track FILE\n", stderr), EXIT_FAILURE;
  char fullPath[MAX_PATH] = "";
  GetFullPathNameA(arguments[1], sizeof fullPath, fullPath, nullptr);
  const FileSpec spec = FileSpec::FromPath(fullPath);

  Check(InitializeMediaLayer(0), "start the library");
  Check(RegisterClientProcess(), "start the library");
  MakeMovie(spec);
  const bool shows = CheckMovie(spec);
  UnregisterClientProcess();
  TerminateMediaLayer();
  if (!shows) return EXIT_FAILURE;
  std::printf("Wrote %s, and it shows its sprites\n", arguments[1]);
}
