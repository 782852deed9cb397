#include "imaging/ports/pattern_alignment.h"

#include <algorithm>
#include <vector>

#include "support/geometry.h"

namespace hvml::imaging {
namespace {

struct Alignment {
  const DrawingPort* port;
  Point point;
};

/// Only the ports whose point is not (0, 0): few, since most ports never move their origin or move it back.
std::vector<Alignment> gAlignments;

auto Find(const DrawingPort& port) { return std::ranges::find(gAlignments, &port, &Alignment::port); }

}  // namespace

Point PatternAlignmentOf(const DrawingPort& port) {
  const auto found = Find(port);
  return found == gAlignments.end() ? Point{} : found->point;
}

void MovePatternAlignment(const DrawingPort& port, Point shift) {
  const Point point = PatternAlignmentOf(port) + shift;
  ResetPatternAlignment(port);
  if (point != Point{}) gAlignments.push_back({&port, point});
}

void ResetPatternAlignment(const DrawingPort& port) {
  if (const auto found = Find(port); found != gAlignments.end()) gAlignments.erase(found);
}

void ForgetPatternAlignments() { gAlignments = {}; }

}  // namespace hvml::imaging
