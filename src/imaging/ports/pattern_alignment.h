// Where the patterns of each port start.
//
// A port's alignment point {v, h} is the local pixel that takes a pattern's first row and column: pixel (x, y) takes
// column (x - h) and row (y - v), each modulo the pattern's width and height. The point starts at (0, 0), and moves
// with the port's origin by the same amounts, so that moving the origin leaves a pattern fill on the same pixels.
// Both axes count the same way, since only that keeps a fill in place along both as the point moves.
#pragma once

#include "hvml/ports.h"

namespace hvml::imaging {

Point PatternAlignmentOf(const DrawingPort& port);
void MovePatternAlignment(const DrawingPort& port, Point shift);
/// Back to (0, 0), as a port that is set up afresh or closed has it.
void ResetPatternAlignment(const DrawingPort& port);
/// That of every port.
void ForgetPatternAlignments();

}  // namespace hvml::imaging
