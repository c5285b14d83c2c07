// Draws the program's icon (a mouse in the skin's colours) in the sizes desktops ask for and
// writes it as C++ source, premultiplied ARGB pixels, so the program's start-up only wraps
// them instead of painting.
// With --hicolor it writes PNG files for the desktop's icon theme instead.
// Usage: trq-make-app-icon OUTPUT_FILE
//        trq-make-app-icon --hicolor FOLDER   (FOLDER/NxN/apps/trq-gmouse.png)

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64};
// Menus and launchers ask for larger ones than the tray.
constexpr int kThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The body: a rounded shell, teal with a cyan rim.
    const QRectF body(s * 0.22, s * 0.06, s * 0.56, s * 0.88);
    p.setPen(QPen(QColor(0, 255, 255), qMax(1.0, s / 24)));
    p.setBrush(QColor(0, 120, 153));
    p.drawRoundedRect(body, s * 0.28, s * 0.28);
    // The split between the two buttons and the wheel.
    p.setPen(QPen(QColor(0, 255, 255), qMax(1.0, s / 32)));
    p.drawLine(QPointF(s * 0.5, s * 0.06), QPointF(s * 0.5, s * 0.40));
    p.drawLine(QPointF(s * 0.22, s * 0.40), QPointF(s * 0.78, s * 0.40));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    p.drawRoundedRect(QRectF(s * 0.45, s * 0.14, s * 0.10, s * 0.18), s * 0.05, s * 0.05);
    return image;
}

std::string PixelArray(const QImage& image, int size) {
    std::string text = "constexpr std::uint32_t kPixels" + std::to_string(size) + "[] = {";
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        text += "\n   ";
        for (int x = 0; x < image.width(); ++x) {
            char hex[16];
            std::snprintf(hex, sizeof hex, " 0x%08xu,", static_cast<unsigned>(line[x]));
            text += hex;
        }
    }
    return text + "\n};\n\n";
}

int WriteThemeIcons(const std::filesystem::path& folder) {
    for (const int size : kThemeSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path file = folder / name / "apps" / "trq-gmouse.png";
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!DrawIcon(size).save(QString::fromStdString(file.string()), "PNG")) {
            std::fprintf(stderr, "trq-make-app-icon: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--hicolor") return WriteThemeIcons(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: trq-make-app-icon OUTPUT_FILE\n"
                     "       trq-make-app-icon --hicolor FOLDER\n");
        return 2;
    }
    std::string text =
        "// Written by trq-make-app-icon (tools/MakeAppIcon.cpp) at build time.\n\n"
        "#include \"app/AppIconPixels.h\"\n\nnamespace trq::app {\nnamespace {\n\n";
    for (const int size : kSizes)
        text += PixelArray(DrawIcon(size), size);
    text += "}  // namespace\n\nconst std::array<IconPixels, kAppIconSizes> kAppIconPixels{{\n";
    for (const int size : kSizes) {
        text += "    {" + std::to_string(size) + ", kPixels" + std::to_string(size) + "},\n";
    }
    text += "}};\n\n}  // namespace trq::app\n";

    const std::string path = argv[1];
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "trq-make-app-icon: cannot write %s\n", path.c_str());
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "trq-make-app-icon: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
