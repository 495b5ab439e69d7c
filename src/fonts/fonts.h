#pragma once

// The font services as layout and drawing use them.
#include "fonts/fallback.h"
#include "fonts/font_db.h"
#include "fonts/font_face.h"
#include "fonts/glyphs.h"
#include "fonts/matching.h"
#include "fonts/math.h"
#include "fonts/metrics.h"
#include "fonts/names.h"
#include "fonts/resolve.h"
