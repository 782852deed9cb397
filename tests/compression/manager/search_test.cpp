#include "compression/manager/stand_in_codec.h"
#include "core/handles.h"
#include "hvml/codec_search.h"

namespace hvml {
namespace {

TEST_CASE_FIXTURE(Started, "each rule picks its codec, and breaks ties its own way") {
  for (const bool compressor : {true, false}) {
    const FourCc side = compressor ? kCompressorType : kDecompressorType;
    // The names give the search order, which is the reverse of the declarations: broken, first,
    // middle, last.
    StandInCodec last(side), middle(side, kCodecDoesTemporal), first(side), broken(side);
    broken.opens = false;
    const auto best = [&](CodecChoice rule, uint32_t flags = 0) {
      return FindBestCodec(rule, kTestCodecType, compressor, flags, flags);
    };

    // This rule takes the first match without opening it, so even broken wins. The rules below
    // compare codec records, and broken drops out.
    CHECK(best(kFirstCodec) == broken.component);
    CHECK(best(kFirstCodec, kCodecDoesTemporal) == middle.component);
    // On equal records, speed goes to the codec met last, while accuracy and compression go to the
    // one met first.
    CHECK(best(kFastestCodec) == last.component);
    CHECK(best(kMostAccurateCodec) == first.component);
    // Compression level has no meaning for a decompressor, so the rule finds none on that side.
    CHECK(best(kMostCompressingCodec) == (compressor ? first.component : Component::kNone));
    CHECK(best(static_cast<CodecChoice>(-4)) == Component::kNone);

    (compressor ? last.info.compressSpeed : last.info.decompressSpeed) = 1;
    (compressor ? middle.info.compressAccuracy : middle.info.decompressAccuracy) = 1;
    last.info.compressLevel = 1;
    // With last out of the running, first and middle still tie, and the later one met wins.
    CHECK(best(kFastestCodec) == middle.component);
    CHECK(best(kMostAccurateCodec) == middle.component);
    if (compressor) CHECK(best(kMostCompressingCodec) == last.component);
  }
}

TEST_CASE_FIXTURE(Started, "an instance that a host lends stays open") {
  StandInCodec codec(kCompressorType);
  Error error;
  const ComponentInstance own = OpenCodecCached(kFirstCodec, kTestCodecType, true, 0, 0, &error);
  const ComponentInstance lent = OpenInstanceOrZero(codec.component);
  // An instance passed in place of a rule is handed back as it is, and closing it through the
  // cache leaves it open. The count of 2 is own plus lent.
  CHECK(OpenCodecCached(lent, kTestCodecType, true, 0, 0, &error) == lent);
  CloseCodecCached(lent);
  CHECK(OpenInstanceCount(codec.component) == 2);

  CodecInfoRecord info;
  // Asking through an open instance neither opens another nor closes this one.
  CHECK(QueryCodecInfo(&info, kTestCodecType, own) == Error::kNone);
  CHECK(OpenInstanceCount(codec.component) == 2);
  CloseCodecCached(own);
  CHECK(OpenInstanceCount(codec.component) == 1);

  codec.opens = false;
  // One type has a codec that refuses to open, one has no codec, and 0 is not a valid type; the
  // three errors stay distinct.
  for (const auto& [type, expected] :
       {std::pair{kTestCodecType, Error::kCannotOpenCodec}, {"none"_cc, Error::kNoCodec}, {0, Error::kBadParameter}}) {
    CHECK(OpenCodecCached(kFirstCodec, type, true, 0, 0, &error) == ComponentId::kNone);
    CHECK(error == expected);
  }
}

TEST_CASE_FIXTURE(Started, "a codec's record is remembered until codecs come or go, and a failure never is") {
  StandInCodec codec(kDecompressorType);
  StandInCodec broken(kDecompressorType, 0, "bust"_cc);
  broken.opens = false;

  CodecInfoRecord info;
  // The second query is answered from the cache, so the codec is described once.
  for (int i = 0; i < 2; ++i) CHECK(QueryCodecInfo(&info, kTestCodecType, kFirstCodec) == Error::kNone);
  CHECK(info.codecName.View() == "Stand-in");
  CHECK(codec.timesDescribed == 1);

  // Registering a codec makes the remembered records stale, even for a codec that did not change,
  // so it is described a second time.
  StandInCodec newcomer(kDecompressorType, 0, "more"_cc);
  CHECK(CodecInfoFromCache(codec.component, kTestCodecType, false, &info) == Error::kNone);
  CHECK(codec.timesDescribed == 2);
  // The second round must fail as the first did; a remembered failure could come back as a success
  // with an unfilled record.
  for (int i = 0; i < 2; ++i)
    CHECK(CodecInfoFromCache(kFirstCodec, "bust"_cc, false, &info) == Error::kCannotOpenCodec);

  Component compressor, decompressor;
  CHECK(FindCodecComponents(kTestCodecType, kFirstCodec, &compressor, &decompressor) == Error::kNone);
  // A missing side is no error while the other is found. Asked for the compressor alone, the same
  // search fails.
  CHECK(compressor == Component::kNone);
  CHECK(decompressor == codec.component);
  CHECK(FindCodecComponents(kTestCodecType, kFirstCodec, &compressor, nullptr) == Error::kNoCodec);
}

TEST_CASE_FIXTURE(Started, "a depth is never lowered to one that a compressor takes") {
  constexpr FourCc kSmc = "smc "_cc, kRle = "rle "_cc;
  CHECK(PickCodecDepth(kFirstCodec, kSmc, 24, 0) == 0);
  CHECK(PickCodecDepth(kFirstCodec, kSmc, 0, 8) == 8);
  CHECK(PickCodecDepth(kFirstCodec, kSmc, 16, 0) == 0);
  // Depths above 32 are greys: 34 has two bits and is raised to 40, which has eight. Depths 16 and
  // 24 would have to come down to 8, so they give 0.
  CHECK(PickCodecDepth(kFirstCodec, kSmc, 34, 0) == 40);
  CHECK(PickCodecDepth(kFirstCodec, kRle, 24, 0) == 24);
  CHECK(PickCodecDepth(kFirstCodec, "none"_cc, 8, 0) == 0);
}

TEST_CASE_FIXTURE(Started, "the name list has each type once, or each component") {
  OwnedHandle name;
  // The component name is a length byte and three letters. The handle is declared ahead of the
  // codecs, so it outlives them.
  HandleFromBytes("\3Own", name.Out(), 4);
  StandInCodec named(kCompressorType, 0, kTestCodecType, name.Get());
  StandInCodec broken(kCompressorType);
  broken.opens = false;

  const auto namesOfOurs = [](bool everyComponent) {
    CodecNameList* list = nullptr;
    REQUIRE(MakeCodecNameList(&list, everyComponent) == Error::kNone);
    // Holds in both modes: the raw codec must not be repeated when each component is listed.
    CHECK(std::ranges::count(list->Entries(), kRawCodecType, [](const auto& entry) { return entry.codecType; }) == 1);
    std::string names;
    for (const CodecNameEntry& entry : list->Entries()) {
      if (entry.codecType != kTestCodecType) continue;
      CHECK((entry.component != Component::kNone) == everyComponent);
      names.append(entry.name.View()).append(AsText(BytesOf(entry.componentName))).append(";");
    }
    // The names were copied into a string, so the list can go before they are returned.
    CHECK(DisposeCodecNameList(list) == Error::kNone);
    return names;
  };
  CHECK(namesOfOurs(false) == "test;");
  // The newest codec comes first. It cannot be opened, so its entry shows the type's name, "test";
  // the other gives its own name and its component's.
  CHECK(namesOfOurs(true) == "test;Stand-in\3Own;");
}

}  // namespace
}  // namespace hvml
