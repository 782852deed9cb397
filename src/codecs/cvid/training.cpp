// The entries that may change are seeded by splitting the cells with the most error, and then refined by Lloyd's
// algorithm while the others stay where they are. A new codebook is the case in which every entry may change.
#include "codecs/cvid/training.h"

#include <numeric>

namespace hvml::codecs::cvid {
namespace {

constexpr int kMostRounds = 16;
constexpr int kFar = 1 << 24;

using Words = std::array<Vector, kCodebookEntries>;

/// U and V each stand for four pixels.
int Distance(const Vector& a, const Vector& b) {
  const auto square = [&](int i) { return (a[i] - b[i]) * (a[i] - b[i]); };
  return square(0) + square(1) + square(2) + square(3) + 4 * (square(4) + square(5));
}

int Brightness(const Vector& vector) { return vector[0] + vector[1] + vector[2] + vector[3]; }

struct Match {
  int entry = 0;
  int distance = kFar;
};

/// Finds the nearest of some entries. They are tried outwards from the vector's own brightness, since a difference d in
/// brightness means a distance of at least d * d / 4.
class Search {
 public:
  Search(const Words& words, const EntrySet& among) {
    for (int entry = 0; entry < kCodebookEntries; ++entry) {
      if (among[entry]) candidates_[count_++] = {Brightness(words[entry]), entry, words[entry]};
    }
    std::sort(candidates_.begin(), candidates_.begin() + count_, [](const Candidate& a, const Candidate& b) {
      return std::pair(a.brightness, a.entry) < std::pair(b.brightness, b.entry);
    });
  }

  Match Improve(const Vector& vector, Match best) const {
    const int brightness = Brightness(vector);
    const auto tryOut = [&](const Candidate& candidate) {
      const int gap = candidate.brightness - brightness;
      if (gap * gap >= 4 * best.distance) return false;
      if (const int distance = Distance(vector, candidate.word); distance < best.distance)
        best = {candidate.entry, distance};
      return true;
    };
    const std::span all(candidates_.data(), count_);
    const auto middle = std::ranges::lower_bound(all, brightness, {}, &Candidate::brightness);
    std::find_if_not(middle, all.end(), tryOut);
    std::find_if_not(std::reverse_iterator(middle), all.rend(), tryOut);
    return best;
  }

 private:
  struct Candidate {
    int brightness;
    int entry;
    Vector word;
  };

  std::array<Candidate, kCodebookEntries> candidates_;
  size_t count_ = 0;
};

struct Cell {
  void Add(const Vector& vector, int distance) {
    for (size_t i = 0; i < vector.size(); ++i) sums[i] += vector[i];
    ++members;
    error += distance;
  }

  Vector Centre() const {
    Vector centre;
    for (size_t i = 0; i < centre.size(); ++i) centre[i] = static_cast<int16_t>((sums[i] + members / 2) / members);
    return centre;
  }

  std::array<int64_t, 6> sums;
  int members;
  int64_t error;
};

class Trainer {
 public:
  Trainer(TrainedCodebook& codebook, std::span<const Vector> vectors)
      : codebook_(codebook), vectors_(vectors), words_(codebook.words) {}

  Result<Training> Run(int allowance, int patience, const ProgressRecord& progress) {
    Training training;
    if (!matches_.Resize(vectors_.size()) || !keptMatches_.Resize(vectors_.size()) ||
        !training.indices.Resize(vectors_.size())) {
      return Error::kOutOfMemory;
    }
    std::ranges::fill(keptMatches_, Match{});
    std::ranges::fill(matches_, Match{});
    Assign(codebook_.known);

    const EntrySet unused = ChooseUnusedEntries(allowance);
    moving_ = ChooseWorstEntries(allowance - static_cast<int>(unused.count()));
    const EntrySet kept = codebook_.known & ~unused & ~moving_;
    SplitInto(unused);

    const Search keptSearch(words_, kept);
    for (size_t i = 0; i < vectors_.size(); ++i) keptMatches_[i] = keptSearch.Improve(vectors_[i], {});
    TRY(Refine(patience, progress));
    Commit(training);
    return training;
  }

 private:
  /// Gives each vector the nearest of `entries`, unless one that is kept is nearer, and answers the total error.
  int64_t Assign(const EntrySet& entries) {
    const Search search(words_, entries);
    cells_ = {};
    int64_t error = 0;
    for (size_t i = 0; i < vectors_.size(); ++i) {
      Match best = keptMatches_[i];
      if (const int last = matches_[i].entry; entries[last]) {
        if (const int distance = Distance(vectors_[i], words_[last]); distance < best.distance) best = {last, distance};
      }
      matches_[i] = search.Improve(vectors_[i], best);
      cells_[matches_[i].entry].Add(vectors_[i], matches_[i].distance);
      error += matches_[i].distance;
    }
    return error;
  }

  /// Empty places first; then entries without members, starting with those that have had to be replaced most often.
  EntrySet ChooseUnusedEntries(int count) const {
    std::array<int, kCodebookEntries> order;
    std::iota(order.begin(), order.end(), 0);
    std::ranges::sort(order, {}, [&](int entry) {
      return std::pair(codebook_.known[entry] ? -codebook_.timesSent[entry] : INT32_MIN, entry);
    });
    EntrySet chosen;
    for (const int entry : order) {
      const bool isUnused = !codebook_.known[entry] || cells_[entry].members == 0;
      if (isUnused && count-- > 0) chosen.set(entry);
    }
    return chosen;
  }

  EntrySet ChooseWorstEntries(int count) const {
    EntrySet chosen;
    while (count-- > 0) {
      const int worst = WorstOf(codebook_.known & ~chosen);
      if (worst < 0) break;
      chosen.set(worst);
    }
    return chosen;
  }

  /// -1 when none has any error.
  int WorstOf(const EntrySet& entries) const {
    int worst = -1;
    for (int entry = 0; entry < kCodebookEntries; ++entry) {
      if (entries[entry] && cells_[entry].error > (worst < 0 ? 0 : cells_[worst].error)) worst = entry;
    }
    return worst;
  }

  /// Gives each unused entry part of the cell with the most error, for as long as there is any.
  void SplitInto(const EntrySet& unused) {
    for (int entry = 0; entry < kCodebookEntries; ++entry) {
      const int worst = unused[entry] ? WorstOf(EntrySet().set()) : -1;
      if (worst < 0) continue;

      size_t farthest = 0;
      for (size_t i = 0; i < vectors_.size(); ++i) {
        if (matches_[i].entry != worst) continue;
        if (matches_[farthest].entry != worst || matches_[i].distance > matches_[farthest].distance) farthest = i;
      }
      words_[entry] = vectors_[farthest];
      moving_.set(entry);
      Divide(worst, entry);
      for (const int half : {worst, entry}) Centre(half);
      Divide(worst, entry);
    }
  }

  void Divide(int a, int b) {
    cells_[a] = cells_[b] = {};
    for (size_t i = 0; i < vectors_.size(); ++i) {
      Match& match = matches_[i];
      if (match.entry != a && match.entry != b) continue;
      const int toA = Distance(vectors_[i], words_[a]), toB = Distance(vectors_[i], words_[b]);
      match = toA <= toB ? Match{a, toA} : Match{b, toB};
      cells_[match.entry].Add(vectors_[i], match.distance);
    }
  }

  void Centre(int entry) {
    if (moving_[entry] && cells_[entry].members > 0) words_[entry] = cells_[entry].Centre();
  }

  Error Refine(int patience, const ProgressRecord& progress) {
    int64_t error = Assign(moving_);
    for (int round = 0; round < kMostRounds; ++round) {
      if (const Error verdict =
              progress ? progress.routine(ProgressMessage::kUpdate, 0, progress.refCon) : Error::kNone;
          Failed(verdict)) {
        return verdict < Error::kNone ? verdict : Error::kCodecAborted;
      }
      for (int entry = 0; entry < kCodebookEntries; ++entry) Centre(entry);
      const int64_t before = std::exchange(error, Assign(moving_));
      if (error == 0 || (before - error) * patience < error) break;
    }
    return Error::kNone;
  }

  /// Only entries with members are sent, so only they change. In a new codebook they move up to close the gaps.
  void Commit(Training& training) {
    const bool isNew = codebook_.known.none();
    std::array<uint8_t, kCodebookEntries> places;
    for (int entry = 0, next = 0; entry < kCodebookEntries; ++entry) {
      if (cells_[entry].members == 0) continue;
      const int place = places[entry] = static_cast<uint8_t>(isNew ? next++ : entry);
      if (codebook_.known[place] && codebook_.words[place] == words_[entry]) continue;
      codebook_.words[place] = words_[entry];
      codebook_.known.set(place);
      codebook_.timesSent[place] += !isNew;
      training.changed.set(place);
    }
    for (size_t i = 0; i < vectors_.size(); ++i) training.indices[i] = places[matches_[i].entry];
  }

  TrainedCodebook& codebook_;
  std::span<const Vector> vectors_;
  Words words_;
  EntrySet moving_;
  std::array<Cell, kCodebookEntries> cells_;
  Buffer<Match> matches_;
  Buffer<Match> keptMatches_;  ///< For each vector, the nearest of the entries that do not move.
};

}  // namespace

Result<Training> Train(TrainedCodebook& codebook, std::span<const Vector> vectors, int allowance, int patience,
                       const ProgressRecord& progress) {
  if (vectors.empty()) return Training{};
  return Trainer(codebook, vectors).Run(allowance, patience, progress);
}

}  // namespace hvml::codecs::cvid
