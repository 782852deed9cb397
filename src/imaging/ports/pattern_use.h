#pragma once

namespace hvml::imaging {

/// Which of a port's three patterns is meant.
enum class PatternUse { kPen, kBack, kFill };

}  // namespace hvml::imaging
