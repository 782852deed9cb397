/*
 * Turns the atom tree of a sprite sample into plain records: the settings of sprites, the images
 * of a key frame and the media properties of the track. Single values pass through FirstLeaf and
 * ReadLeaf, which turn an unreadable one into an empty optional. SpriteSettings keeps that
 * emptiness, so a caller can tell what a sample leaves unsaid, whereas ReadMediaProperties fills
 * it with defaults. Images are views into the tree, so the sample has to outlive the KeyFrame.
 */
#include "components/sprite/sprite_atoms.h"

#include "support/byte_reader.h"

namespace hvml::sprite_handler {
namespace {

using atom_containers::Atom;

constexpr FourCc kSpriteAtom = "sprt"_cc;
constexpr FourCc kSharedDataAtom = "dflt"_cc;
constexpr FourCc kImagesAtom = "imct"_cc;
constexpr FourCc kImageAtom = "imag"_cc;
constexpr FourCc kImageDataAtom = "imda"_cc;
constexpr FourCc kImageLinkAtom = "url "_cc;

constexpr FourCc kBackgroundColorProperty = 101;
constexpr FourCc kDepthProperty = 102;
constexpr FourCc kSampleFormatProperty = 103;
constexpr FourCc kMapsEachSpriteProperty = 104;

std::optional<Atom> FirstChild(AtomTree tree, AtomRef parent, FourCc type) {
  const auto found = tree.FindFollowingLinks(parent, {.type = type, .index = 1});
  return found ? std::optional(found->atom) : std::nullopt;
}

// An atom with children holds no bytes of its own to read, so it is answered as none, like a
// missing one.
std::optional<ByteView> FirstLeaf(AtomTree tree, AtomRef parent, FourCc type) {
  const std::optional<Atom> leaf = FirstChild(tree, parent, type);
  return leaf && leaf->childCount == 0 ? std::optional(tree.Body(*leaf)) : std::nullopt;
}

template <typename Value>
std::optional<Value> ReadLeaf(AtomTree tree, AtomRef parent, FourCc type, Value (*read)(ByteReader&)) {
  // A missing leaf is read as zero bytes, so that the one check of Ok() below covers absence and
  // shortness alike.
  ByteReader data(FirstLeaf(tree, parent, type).value_or(ByteView()));
  const Value value = read(data);
  return data.Ok() ? std::optional(value) : std::nullopt;
}

TransformMatrix3x3 Matrix(ByteReader& data) { return data.Matrix(); }
// Braces evaluate from left to right, so the mode is read before the color. Parentheses would
// leave that order open.
GraphicsModeInput Mode(ByteReader& data) { return {data.I32(), data.Color()}; }
RgbColor Color(ByteReader& data) { return data.Color(); }
int16_t Short(ByteReader& data) { return data.I16(); }
SampleFormat Format(ByteReader& data) { return SampleFormat{data.I32()}; }
bool Byte(ByteReader& data) { return data.U8() != 0; }
// Just the low half of the 16 bits counts: 0x0001 is true, 0x0100 is false.
bool LowByte(ByteReader& data) { return static_cast<uint8_t>(data.U16()) != 0; }

SpriteSettings ReadSettings(AtomTree tree, AtomRef sprite) {
  return {.matrix = ReadLeaf(tree, sprite, kSpriteMatrix, Matrix),
          .visible = ReadLeaf(tree, sprite, kSpriteVisible, LowByte),
          .layer = ReadLeaf(tree, sprite, kSpriteLayer, Short),
          .mode = ReadLeaf(tree, sprite, kSpriteGraphicsMode, Mode),
          .imageIndex = ReadLeaf(tree, sprite, kSpriteImageIndex, Short)};
}

StoredImage ReadImage(AtomTree tree, AtomRef atom) {
  StoredImage image = {.link = FirstLeaf(tree, atom, kImageLinkAtom)};
  const ByteView bytes = FirstLeaf(tree, atom, kImageDataAtom).value_or(ByteView());
  const uint32_t descriptionSize = ByteReader(bytes).U32();
  // The lower bound lets a reader treat the bytes as a whole ImageDescription, the upper one keeps
  // first() in range. The size counts its own field: if 200 passes in a leaf of 1000 bytes, the
  // description is the first 200 and the data the other 800.
  if (descriptionSize >= sizeof(ImageDescription) && descriptionSize <= bytes.size()) {
    image.description = bytes.first(descriptionSize);
    image.data = bytes.subspan(descriptionSize);
  }
  return image;
}

std::optional<Atom> FindImages(AtomTree tree) {
  const std::optional<Atom> shared = FirstChild(tree, kRootAtom, kSharedDataAtom);
  return shared ? FirstChild(tree, shared->offset, kImagesAtom) : std::nullopt;
}

}  // namespace

bool KeyFrame::HasBackgroundSprite() const {
  // A sprite without a stored layer does not match, as an empty optional equals no value.
  return std::ranges::any_of(
      sprites, [](const StoredSprite& sprite) { return sprite.settings.layer == kBackgroundSpriteLayer; });
}

Result<KeyFrame> ReadKeyFrame(AtomTree sample) {
  KeyFrame key;
  // A root that cannot be read gives a key frame without sprites and not an error. Running out of
  // memory is the one failure reported.
  if (const Result<Atom> root = sample.At(kRootAtom)) {
    for (const Atom& atom : sample.ChildrenOf(*root)) {
      if (atom.type != kSpriteAtom) continue;
      if (!key.sprites.Push({atom.id, ReadSettings(sample, atom.offset)})) return Error::kOutOfMemory;
    }
  }
  if (const std::optional<Atom> images = FindImages(sample)) {
    for (const Atom& atom : sample.ChildrenOf(*images)) {
      // A damaged image is pushed as well, so that those after it keep their positions.
      if (atom.type == kImageAtom && !key.images.Push(ReadImage(sample, atom.offset))) return Error::kOutOfMemory;
    }
  }
  return key;
}

SpriteSettings ReadSettingsOf(AtomTree sample, AtomId spriteId) {
  const auto found = sample.FindFollowingLinks(kRootAtom, {.type = kSpriteAtom, .id = spriteId});
  // A sprite that the sample does not mention gets settings that are all empty, which reads as no
  // change.
  return found ? ReadSettings(sample, found->atom.offset) : SpriteSettings();
}

MediaProperties ReadMediaProperties(AtomTree tree) {
  const MediaProperties usual;
  return {
      .backgroundColor = ReadLeaf(tree, kRootAtom, kBackgroundColorProperty, Color).value_or(usual.backgroundColor),
      .depth = ReadLeaf(tree, kRootAtom, kDepthProperty, Short).value_or(usual.depth),
      .format = ReadLeaf(tree, kRootAtom, kSampleFormatProperty, Format).value_or(usual.format),
      .mapsEachSprite = ReadLeaf(tree, kRootAtom, kMapsEachSpriteProperty, Byte).value_or(usual.mapsEachSprite),
  };
}

}  // namespace hvml::sprite_handler
