/*
 * Reads the atoms by which one movie stands for another and picks among alternatives.
 * ParseAlternatives walks the list and hands each entry to ParseAlternative, which gathers a
 * reference, an optional rate and the outcome of the feature checks; ChooseAlternative then ranks
 * the results by Merit. The references are views of the atom's bytes, so those bytes must outlive
 * the results.
 */
#include "media/format/reference_movies.h"

#include "media/format/leaf_atoms.h"

namespace hvml::media {
namespace {

constexpr uint32_t kWithoutReference = 1;
constexpr size_t kFlagsBytes = 4;

enum class FeatureCheck : uint16_t { kAtLeast = 0, kMasked = 1 };

Result<StoredDataReference> ParseAlternativeReference(ByteReader body) {
  const uint32_t flags = body.U32();
  const FourCc type = body.FourCc();
  const uint32_t size = body.U32();
  if (flags & kWithoutReference) return IfComplete(body, StoredDataReference());
  // IfComplete takes the reader by reference and tests it after Bytes has run, so a size beyond
  // the body is an error.
  return IfComplete(body, StoredDataReference{type, body.Bytes(size)});
}

Result<bool> PassesCheck(ByteReader body, FeatureLookup* lookUp) {
  body.Skip(kFlagsBytes);
  const FourCc feature = body.FourCc();
  const uint32_t wanted = body.U32();
  const uint32_t mask = body.U32();
  const FeatureCheck check{body.U16()};
  if (!body.Ok()) return Error::kInvalidMovieData;

  const std::optional<uint32_t> value = lookUp(feature);
  // A feature that the lookup does not know fails whatever the check, as does a kind of check not
  // listed below.
  if (!value) return false;
  switch (check) {
    case FeatureCheck::kAtLeast: return *value >= wanted;
    // With mask 0xF0 and wanted 0x20, a value of 0x2F passes and 0x3F does not.
    case FeatureCheck::kMasked: return (*value & mask) == wanted;
  }
  return false;
}

Result<int32_t> ParseDataRate(ByteReader body) {
  body.Skip(kFlagsBytes);
  return IfComplete(body, body.I32());
}

/// `body` is the alternative's, whose children end at one that runs past it.
Result<MovieAlternative> ParseAlternative(ByteView body, FeatureLookup* lookUp) {
  MovieAlternative alternative;
  // An empty body is a usable alternative without reference or rate, exempt from the count of
  // references below.
  if (body.empty()) return alternative;
  ByteReader children(body.first(EndOfChildren(body)));

  int references = 0;
  int rates = 0;
  while (const std::optional<Atom> child = NextAtom(children)) {
    switch (child->type) {
      case kAlternativeReferenceAtom:
        alternative.reference = TRY(ParseAlternativeReference(child->body));
        ++references;
        break;
      case kAlternativeRateAtom:
        alternative.dataRate = TRY(ParseDataRate(child->body));
        ++rates;
        break;
      // One failed check rules the alternative out, but parsing goes on, so a malformed later
      // child is still an error.
      case kAlternativeCheckAtom: alternative.usable &= TRY(PassesCheck(child->body, lookUp)); break;
    }
  }
  if (references != 1 || rates > 1) return Error::kInvalidMovieData;
  return IfComplete(children, alternative);
}

/// Higher is better. An alternative without a rate is the last resort.
int64_t Merit(const MovieAlternative& alternative, int32_t speed) {
  if (!alternative.usable || alternative.dataRate <= 0) return INT64_MIN;
  // At speed 5000 the rates 2800, 5600 and 11200 score 2800, -5600 and -11200, so 2800 wins; at
  // 1000 all three are negative and 2800 wins as the slowest.
  return alternative.dataRate <= speed ? alternative.dataRate : -alternative.dataRate;
}

}  // namespace

Result<StoredDataReference> ParseMovieReference(ByteReader body) {
  const FourCc type = body.FourCc();
  return IfComplete(body, StoredDataReference{type, body.Rest()});
}

Result<Buffer<MovieAlternative>> ParseAlternatives(ByteReader body, FeatureLookup* lookUp) {
  Buffer<MovieAlternative> alternatives;
  while (const std::optional<Atom> child = NextAtom(body)) {
    if (child->type != kAlternativeAtom) continue;
    if (!alternatives.Push(TRY(ParseAlternative(child->body, lookUp)))) return Error::kOutOfMemory;
    // The list goes on at the header of a child that ran past the alternative.
    body.Seek(body.Position() - (child->body.size() - EndOfChildren(child->body)));
  }
  return IfComplete(body, std::move(alternatives));
}

const MovieAlternative& ChooseAlternative(std::span<const MovieAlternative> alternatives,
                                          int32_t (*connectionSpeed)()) {
  const auto usableCount = std::ranges::count_if(alternatives, &MovieAlternative::usable);
  if (usableCount == 0) return alternatives.back();
  const MovieAlternative* choice = &*std::ranges::find_if(alternatives, &MovieAlternative::usable);
  if (usableCount == 1) return *choice;

  const int32_t speed = connectionSpeed();
  for (const MovieAlternative& candidate : alternatives) {
    const int64_t merit = Merit(candidate, speed);
    // If no usable alternative has a rate, the first usable one stays chosen.
    if (merit != INT64_MIN && merit >= Merit(*choice, speed)) choice = &candidate;
  }
  return *choice;
}

}  // namespace hvml::media
