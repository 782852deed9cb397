/*
 * Converts a movie's atom to its compressed form and back, leaving the packing itself to data
 * codec components. On reading, the child atoms pass through a table of readers that share one
 * Inflation: the codec's type is stored there first, and the data reader then uses it to open a
 * decompressor. On writing, the whole atom is compressed into a buffer, wrapped in nested atoms,
 * and put in place of the plain one.
 */
#include "media/storage/compressed_movies.h"

#include "hvml/data_codecs.h"
#include "media/atom_streams/atom_walk.h"
#include "media/format/leaf_atoms.h"
#include "media/layer/instances.h"

namespace hvml::media {
namespace {

/// No compressor does so well on a movie's tables, so a larger claim is not worth allocating for.
constexpr int64_t kBestCompressionRatio = 1 << 16;

struct Inflation {
  FourCc codec = 0;
  OwnedHandle atom;
};

Error ReadCodec(AtomReadStream* stream, Inflation& inflation) {
  ByteReader body = TRY(TakeAtomBody(stream));
  inflation.codec = TRY(IfComplete(body, body.FourCc()));
  return Error::kNone;
}

Error Inflate(AtomReadStream* stream, Inflation& inflation) {
  // Data that comes before its codec has been read cannot be decompressed, so it is refused.
  if (inflation.codec == 0) return Error::kInvalidMovieData;
  ByteReader body = TRY(TakeAtomBody(stream));
  const int32_t size = body.I32();
  const ByteView compressed = body.Rest();
  // The size comes from the file and decides the allocation below. Ten compressed bytes may claim
  // at most 655,360 plain ones, and an empty body may claim none.
  if (size <= 0 || size > std::ssize(compressed) * kBestCompressionRatio) return Error::kInvalidMovieData;

  const OwnedInstance codec = TRY(OpenHandler(kDataDecompressorType, inflation.codec));
  inflation.atom.Reset(AllocateClearedHandle(size));
  if (!inflation.atom) return Error::kOutOfMemory;
  return data_codec::Decompress(codec.Get(), compressed.data(), compressed.size(), inflation.atom.Get().Data(), size);
}

constexpr ChildAtom<Inflation> kChildren[] = {
    {kCompressorAtom, kAtomExactlyOnce, ReadCodec},
    {kCompressedDataAtom, kAtomExactlyOnce, Inflate},
};

Result<Buffer<uint8_t>> Deflate(ByteView atom) {
  const OwnedInstance codec = TRY(OpenHandler(kDataCompressorType, kMovieAtomCodec));
  int32_t room = 0;
  TRY(data_codec::GetWorstCaseSize(codec.Get(), atom.size(), &room));
  Buffer<uint8_t> compressed;
  if (!compressed.Resize(room)) return Error::kOutOfMemory;

  // Goes in as the room available and comes back as the number of bytes used, to which the buffer
  // is then cut.
  int32_t size = room;
  int32_t extra = 0;
  TRY(data_codec::Compress(codec.Get(), atom.data(), atom.size(), compressed.data(), room, &size, &extra));
  compressed.Truncate(size);
  return compressed;
}

void StoreCompressedMovie(ByteWriter& out, size_t plainSize, ByteView compressed) {
  const AtomScope movie(out, kMovieAtom);
  const AtomScope container(out, kCompressedMovieAtom);
  {
    // The inner block ends the codec's atom before the data's atom begins; otherwise the second
    // would be nested in the first.
    const AtomScope codec(out, kCompressorAtom);
    out.FourCc(kMovieAtomCodec);
  }
  const AtomScope data(out, kCompressedDataAtom);
  out.U32(plainSize);
  out.Bytes(compressed);
}

}  // namespace

Result<OwnedHandle> ReadCompressedMovie(AtomReadStream* stream) {
  Inflation inflation;
  TRY(ReadChildAtoms(stream, kChildren, inflation));
  return std::move(inflation.atom);
}

Error CompressMovieAtomHandle(Handle atom) {
  const ByteView plain = BytesOf(atom);
  const Buffer<uint8_t> compressed = TRY(Deflate(plain));
  ByteWriter out;
  StoreCompressedMovie(out, plain.size(), compressed);
  // The handle changes only here, so a failure to compress or to build the new form leaves the
  // plain atom as it was.
  return out.Ok() ? SetHandleBytes(out.Written().data(), atom, out.Size()) : Error::kOutOfMemory;
}

}  // namespace hvml::media
