/*
 * Builds the QFont for each of the two skin fonts at a fixed pixel size and normal weight. A
 * language maps to a font: Chinese gives the Chinese font, and every other language the English
 * one.
 */
#include "skin/ui/SkinFonts.h"

#include <QStringList>

namespace trq::skinui {

QFont MakeSkinFont(skin::SkinFont font) {
    QFont qfont;
    if (font == skin::SkinFont::English) {
        qfont.setFamilies({QStringLiteral("Arial")});
        qfont.setPixelSize(14);
    } else {
        qfont.setFamilies({QString::fromUtf8("宋体")});
        qfont.setPixelSize(12);
    }
    qfont.setWeight(QFont::Normal);
    qfont.setStyleHint(QFont::SansSerif);
    return qfont;
}

QFont MakeSkinFontForLanguage(base::Language language) {
    return MakeSkinFont(language == base::Language::Chinese ? skin::SkinFont::Chinese
                                                            : skin::SkinFont::English);
}

}  // namespace trq::skinui
