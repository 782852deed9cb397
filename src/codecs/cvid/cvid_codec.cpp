// The vector-quantisation codec. It compresses by itself, and decompresses as a client of the base decompressor.
#include "codecs/common/codec_info.h"
#include "codecs/common/frame_stream.h"
#include "codecs/cvid/compressor.h"
#include "codecs/cvid/decompressor.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "hvml/library.h"
#include "support/checked.h"

namespace hvml::codecs::cvid {
namespace {

constexpr int32_t kVersion = 0x0002000C;
constexpr int16_t kCodecInfoId = -19125;

// The storage of one open instance. The same type serves as compressor and as decompressor, and
// holds the parts for both.
struct Codec : DerivedStorage {
  static Error Open(ComponentInstance self) {
    Codec* codec = NewStorage<Codec>(self);
    if (!codec) return Error::kOutOfMemory;
    ComponentKey key = {};
    DescribeComponent(self, &key, nullptr, nullptr, nullptr);
    // The table of requests is shared, so the instance learns which of the two it is from the type
    // under which it was opened.
    codec->compresses = key.type == kCompressorType;
    TRY(codec->OpenDelegate(kDecompressorType, kBaseCodecSubtype));
    return codec->decompressor.Start();
  }

  /// The base goes first: closing it drops the queued frames, each with a call back to here.
  ~Codec() {
    // The members are destroyed only after this body has run, so the calls that come back during
    // the closing still find the decompressor whole. The field is cleared before the call is made,
    // so they no longer find a delegate in it.
    if (delegate != ComponentId::kNone) CloseInstance(std::exchange(delegate, ComponentId::kNone));
  }

  Error Describe(CodecInfoRecord* info) const { return ReadCodecInfo(self, kCodecInfoId, info); }
  Error PrepareToCompress(CompressParams* params) { return compressor.Prepare(*params); }
  Error Compress(CompressParams* params) { return compressor.Compress(*params); }

  // Decompression is queued by the base, so the base is asked. A frame being compressed is
  // finished when Compress returns, so a compressor only gives up some time and is never busy.
  int32_t IsBusy(SequenceId sequence) const {
    if (!compresses) return QueryBusy(delegate, sequence);
    YieldToSystem();
    return 0;
  }

  Error Negotiate(DecompressParams* params) { return decompressor.Negotiate(*params); }
  Error OpenFrame(DecompressParams* params, BaseClientFrame* frame, uint32_t) {
    return decompressor.OpenFrame(*params, *frame);
  }

  Error Render(BaseClientFrame* frame) {
    decompressor.RenderFrame(*frame);
    return Error::kNone;
  }

  // The error handed in is ignored: the data pointer has to move past the frame whether or not it
  // was drawn.
  static Error CloseFrame(BaseClientFrame* frame, Error, uint32_t) {
    Decompressor::CloseFrame(*frame);
    return Error::kNone;
  }

  // The change is a template argument so that each instantiation has the plain signature a row of
  // the table needs; the rows below pass Hold and LetGo.
  template <void (IndexTableUse::*kChange)()>
  Error ChangeHold() {
    (decompressor.IndexTable().*kChange)();
    return Error::kNone;
  }

  // Set once, in Open.
  bool compresses;
  Compressor compressor;
  Decompressor decompressor;
};

// Leaves the two qualities untouched and gives a time of 0.
Error Estimate(PixelMapHandle, const Rect*, int16_t, CodecQuality*, CodecQuality*, uint32_t* time) {
  if (time) *time = 0;
  return Error::kNone;
}

// The same bound by which Compress judges its buffer. It depends on the size of the rectangle and
// not on depth or quality, and saturates so that a huge rectangle cannot wrap round to a small or
// negative size.
Error MaxSize(PixelMapHandle, const Rect* rect, int16_t, CodecQuality, int32_t* size) {
  if (!rect || !size) return Error::kBadParameter;
  *size = Saturate<int32_t>(MostBytesOfFrame(rect->Width(), rect->Height()));
  return Error::kNone;
}

// The first group answers callers of the codec; the second, from DescribeClient on, answers the
// base decompressor, whose client this is.
constexpr ComponentRow<Codec> kRows[] = {
    Serves<ComponentOpen, &Codec::Open>,
    Serves<ComponentClose, CloseStorage<Codec>>,
    Answers<ComponentVersion, kVersion>,
    Refuses<ComponentSetTarget>,
    Serves<DescribeCodec, &Codec::Describe>,
    Serves<EstimateCompression, Estimate>,
    Serves<MaxCompressedSize, MaxSize>,
    Serves<PrepareCompress, &Codec::PrepareToCompress>,
    Serves<CompressBand, &Codec::Compress>,
    Serves<QueryBusy, &Codec::IsBusy>,
    Serves<MeasureCompressedImage, MeasureByLengthWord>,
    Refuses<MeasureSimilarity>,
    Refuses<TrimCompressedImage>,

    Serves<DescribeClient, Decompressor::Describe>,
    Serves<NegotiateDecompress, &Codec::Negotiate>,
    Serves<OpenFrame, &Codec::OpenFrame>,
    Serves<RenderFrame, &Codec::Render>,
    Serves<CloseFrame, &Codec::CloseFrame>,
    Serves<HoldResources, &Codec::ChangeHold<&IndexTableUse::Hold>>,
    Serves<ReleaseResources, &Codec::ChangeHold<&IndexTableUse::LetGo>>,
};

}  // namespace

// C linkage keeps the name unmangled, so that the entry point can be found by it.
extern "C" int32_t VQ_CDComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::codecs::cvid
