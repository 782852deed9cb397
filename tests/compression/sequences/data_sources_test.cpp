/*
 * Tests the extra data sources attached to a decompression sequence. The fixture opens a sequence
 * on the scripted scene and adds source 0; the tests then change, convert or dispose of sources
 * and check the source records, the codec's counters and the band it last received.
 */
#include "compression/sequences/scripted_codec.h"

namespace hvml {
namespace {

struct WithSource : Scripted {
  WithSource() { REQUIRE(Add(0, &source) == Error::kNone); }

  Error Add(int32_t number, SequenceDataSource** added, SourceConversionRoutine conversion = nullptr) {
    return NewSequenceDataSource(sequence, added, kMaskSourceType, number, input.Description(), conversion, nullptr);
  }

  static Error Convert(SequenceDataSource* from, ImageDescriptionHandle wanted) {
    return from->conversion.routine(from->conversion.refCon, 0, wanted, 0, 0, 0, 0);
  }

  // These are initialised before the constructor's body runs, so Add already finds the input and
  // an open sequence.
  RawImage input{16, 6, 3};
  TestSequence sequence{image.Description(), scene.port};
  SequenceDataSource* source = nullptr;
};

TEST_CASE_FIXTURE(WithSource, "sources are found by type and number, and the codec hears of their changes") {
  SequenceDataSource *second = nullptr, *found = nullptr;
  REQUIRE(Add(1, &second) == Error::kNone);
  FindSequenceDataSource(sequence, &found, kMaskSourceType, 0);
  CHECK(found == source);
  sequence.Draw(image.data);
  // A new source goes to the head of the list, so source 0 follows source 1.
  CHECK((codec.lastBand.sources == second && second->next == source));

  CHECK(SetDataSourceData(source, input.data.data(), 5) == Error::kNone);
  CHECK((source->data == input.data.data() && source->dataSize == 5 && source->changeSeed == 2));
  CHECK(RebindDataSource(source, &found) == Error::kNone);
  CHECK(source->data == nullptr);
  CHECK(MarkDataSourceChanged(source) == Error::kBadParameter);
  CHECK(codec.sourceChanges == 2);

  CHECK(DisposeSequenceDataSource(source) == Error::kNone);
  CHECK(DisposeSequenceDataSource(source) == Error::kBadParameter);
  sequence.Draw(image.data);
  // Two additions and one removal make the major seed 3. The minor seed also counts the new data
  // and the rebinding, which makes 5.
  CHECK((codec.lastBand.majorSourceSeed == 3 && codec.lastBand.minorSourceSeed == 5 && !second->next));
}

TEST_CASE_FIXTURE(WithSource, "a source is converted to what the codec wants, and so are its later data") {
  const RawImage wanted(32, 12, 6);
  const auto showsPatchesOf = [&](const RawImage& given) {
    // A wanted row takes 12 * 4 = 48 bytes, so this reads row 2. The 6 by 3 image is doubled, so
    // column 2 shows its pixel (1, 1) and column 9 its pixel (4, 1).
    const auto colorAt = [&](int h) { return Pixels<PixelFormat::kArgb>::Load(source->data + 2 * 48, h) & kRgbBits; };
    return colorAt(2) == (given.Argb(1, 1) & kRgbBits) && colorAt(9) == (given.Argb(4, 1) & kRgbBits);
  };
  SetDataSourceData(source, input.data.data(), input.data.size());
  REQUIRE(Convert(source, wanted.Description()) == Error::kNone);
  CHECK(source->dataSize == 12 * 6 * 4);
  CHECK(source->description.Data<ImageDescription>()->depth == 32);
  CHECK(showsPatchesOf(input));

  const RawImage later(16, 6, 3, 32, 1);
  // No second Convert is needed: the conversion stays in force for data set afterwards.
  REQUIRE(SetDataSourceData(source, later.data.data(), later.data.size()) == Error::kNone);
  CHECK(showsPatchesOf(later));

  (*wanted.Description())->codecType = "rle "_cc;
  REQUIRE(Convert(source, wanted.Description()) == Error::kNone);
  const TestWorld shown(PixelFormat::kArgb, 12, 6);
  TestSequence decoding(source->description.As<ImageDescription>(), shown.port);
  CHECK(source->description.Data<ImageDescription>()->codecType == "rle "_cc);
  CHECK(decoding.Draw({source->data, static_cast<size_t>(source->dataSize)}) == Error::kNone);
  CHECK(shown.Rgb(9, 2) == (later.Argb(4, 1) & kRgbBits));

  SequenceDataSource* hosts = nullptr;
  // This routine reports success and does nothing, so data that stays null shows that it ran in
  // place of the built-in conversion.
  Add(1, &hosts, [](void*, int32_t, ImageDescriptionHandle, Word, Word, Word, Word) { return Error::kNone; });
  CHECK(Convert(hosts, wanted.Description()) == Error::kNone);
  CHECK(hosts->data == nullptr);
}

}  // namespace
}  // namespace hvml
