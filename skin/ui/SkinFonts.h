#pragma once

// The two fonts of the skinned windows, chosen by language.

#include <QFont>

#include "base/Language.h"
#include "skin/PaintPlan.h"

namespace trq::skinui {

// English: "Arial", 14 pixels; Chinese: "宋体", 12 pixels; both normal weight. The names are
// asked for as given and the system substitutes what it has (Liberation Sans, WenQuanYi
// Micro Hei on Debian); a missing Chinese face still shows Chinese through font fallback.
QFont MakeSkinFont(skin::SkinFont font);

QFont MakeSkinFontForLanguage(base::Language language);

}  // namespace trq::skinui
