#include "pixels/polygon_fill.h"

#include "pixels/lines.h"
#include "pixels/scratch_stack.h"

namespace hvml::pixels {
namespace {

constexpr size_t kFewestCorners = 3;

/// A side of the polygon, in the rows from `top` up to `bottom`.
struct PolygonEdge : SlopedEdge {
  int top;
  int bottom;
};

/// The sides that cross rows of `area`, cut to start no higher than it, from the highest down. In scratch memory.
Result<std::span<PolygonEdge>> BuildPolygonEdges(std::span<const Point> points, const Rect& area) {
  const std::span<PolygonEdge> edges = TRY(ScratchAlloc<PolygonEdge>(points.size()));
  size_t count = 0;
  Point previous = points.back();
  for (const Point point : points) {
    Point top = std::exchange(previous, point);
    Point bottom = point;
    if (bottom.v < top.v) std::swap(top, bottom);
    const int firstRow = std::max(top.v, area.top);
    if (firstRow >= std::min(bottom.v, area.bottom)) continue;

    PolygonEdge& edge = edges[count++] = {SlopedEdge::Between(top, bottom), firstRow, bottom.v};
    edge.x += (firstRow - top.v) * edge.step;
  }
  std::ranges::sort(edges.first(count), {}, &PolygonEdge::top);
  return edges.first(count);
}

/// A closed outline crosses every row an even number of times.
void FillBetweenPairs(SpanFiller& filler, int y, std::span<PolygonEdge> active) {
  if (!std::ranges::is_sorted(active, {}, &PolygonEdge::x)) std::ranges::sort(active, {}, &PolygonEdge::x);
  for (size_t i = 1; i < active.size(); i += 2) filler.FillSpan(y, active[i - 1].x, active[i].x);
}

}  // namespace

Error FillPolygon(BlitJob& job, std::span<const Point> points) {
  if (!points.empty() && points.front() == points.back()) points = points.first(points.size() - 1);
  if (points.size() < kFewestCorners) return Error::kNone;
  const std::span<PolygonEdge> edges = TRY(BuildPolygonEdges(points, job.drawRect));

  // The edges lie in three groups: those that have ended, the active ones, and those still waiting.
  auto active = edges.begin();
  auto waiting = edges.begin();
  SpanFiller filler(job);
  for (int y = job.drawRect.top; y < job.drawRect.bottom && active != edges.end(); ++y) {
    if (active == waiting && waiting->top > y) {
      y = waiting->top;
      filler.RestartTileAt(y);
    }
    while (waiting != edges.end() && waiting->top == y) ++waiting;
    FillBetweenPairs(filler, y, {active, waiting});

    for (PolygonEdge& edge : std::span(active, waiting)) edge.x += edge.step;
    const auto endsHere = [&](const PolygonEdge& edge) { return edge.bottom == y + 1; };
    active = std::remove_if(std::reverse_iterator(waiting), std::reverse_iterator(active), endsHere).base();
  }
  return filler.Outcome();
}

}  // namespace hvml::pixels
