// Draws the program's pictures and writes them as PNG files (and the icon as SVG as well) into the
// folder given on the command line; the window's pictures also at twice the size ("@2x") for
// screens with a scale factor of 2. The results are committed under res/images; run `cmake --build
// --preset dev --target artwork` after changing a picture here. With --check, it only tells whether
// the folder's files show what it draws, so that a test catches a picture changed on one side only.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using PixelArt = std::vector<std::string_view>;
using Palette = std::map<char, QColor>;

// The 16 standard colours that the small pictures keep to.
const QColor kBlack(0, 0, 0);
const QColor kMaroon(128, 0, 0);
const QColor kTeal(0, 128, 128);
const QColor kGrey(128, 128, 128);
const QColor kRed(255, 0, 0);
const QColor kMagenta(255, 0, 255);
const QColor kCyan(0, 255, 255);
const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);

// Paints `art` at (left, top); '.' and characters missing from the palette leave the pixel alone.
void Paint(QImage& image,
           const PixelArt& art,
           const Palette& palette,
           int left,
           int top,
           int scaleX = 1,
           int scaleY = 1)
{
    for (int row = 0; row < static_cast<int>(art.size()); ++row) {
        const std::string_view line = art[static_cast<std::size_t>(row)];
        for (int column = 0; column < static_cast<int>(line.size()); ++column) {
            const auto colour = palette.find(line[static_cast<std::size_t>(column)]);
            if (colour == palette.end()) {
                continue;
            }
            for (int dy = 0; dy < scaleY; ++dy) {
                for (int dx = 0; dx < scaleX; ++dx) {
                    const int x = left + column * scaleX + dx;
                    const int y = top + row * scaleY + dy;
                    if (image.rect().contains(x, y)) {
                        image.setPixelColor(x, y, colour->second);
                    }
                }
            }
        }
    }
}

// Grey shadow one pixel below and right of every drawn pixel of the 16 x 15 cell at `left`.
void AddShadow(QImage& image, int left, const QColor& background)
{
    const QImage before = image.copy();
    for (int y = 1; y < 15; ++y) {
        for (int x = left + 1; x < left + 16; ++x) {
            if (before.pixelColor(x, y) == background && before.pixelColor(x - 1, y - 1) != background) {
                image.setPixelColor(x, y, kGrey);
            }
        }
    }
}

const PixelArt kCross = {
    "................",
    ".rr..........rr.",
    ".rrr........rrr.",
    "..rrr......rrr..",
    "...rrr....rrr...",
    "....rrr..rrr....",
    ".....rrrrrr.....",
    "......rrrr......",
    ".....rrrrrr.....",
    "....rrr..rrr....",
    "...rrr....rrr...",
    "..rrr......rrr..",
    ".rrr........rrr.",
    ".rr..........rr.",
    "................",
};

const PixelArt kRightArrow = {
    "................",
    "........k.......",
    "........kk......",
    "........kck.....",
    "........kcck....",
    ".....kkkkccck...",
    ".kkk.kccccccck..",
    ".kck.kcccccccck.",
    ".kkk.kccccccck..",
    ".....kkkkccck...",
    "........kcck....",
    "........kck.....",
    "........kk......",
    "........k.......",
    "................",
};

const PixelArt kDownArrowOntoBar = {
    "....kkkkk.......",
    "....kmmmk.......",
    "....kmmmk.......",
    "....kmmmk.......",
    "kkkkkmmmkkkkk...",
    ".kmmmmmmmmmk....",
    "..kmmmmmmmk.....",
    "...kmmmmmk......",
    "....kmmmk.......",
    ".....kmk........",
    "......k.........",
    "................",
    "kkkkkkkkkkkkk...",
    "kkkkkkkkkkkkk...",
    "................",
};

const PixelArt kExclamation = {
    "................",
    "......rrrr......",
    "......rrrr......",
    "......rrrr......",
    "......rrrr......",
    "......rrrr......",
    ".......rr.......",
    ".......rr.......",
    ".......rr.......",
    "................",
    "................",
    "......rrrr......",
    "......rrrr......",
    "................",
    "................",
};

// A yellow warning sign: the server refused the check.
const PixelArt kWarning = {
    ".......kk.......",
    "......kyyk......",
    "......kyyk......",
    ".....kyyyyk.....",
    ".....kykkyk.....",
    "....kyykkyyk....",
    "....kyykkyyk....",
    "...kyyykkyyyk...",
    "...kyyykkyyyk...",
    "..kyyyyyyyyyyk..",
    "..kyyyykkyyyyk..",
    ".kyyyyykkyyyyyk.",
    ".kyyyyyyyyyyyyk.",
    "kkkkkkkkkkkkkkkk",
    "................",
};

// 87 x 15: five 16 x 15 pictures at x = 0, 16, 32, 48, 64 on teal, and seven unused teal columns.
QImage ListImageStrip()
{
    QImage strip(87, 15, QImage::Format_RGB32);
    strip.fill(kTeal);
    const Palette palette = {{'k', kBlack}, {'r', kRed}, {'c', kCyan}, {'m', kMagenta}, {'y', kYellow}};
    Paint(strip, kCross, palette, 0, 0);
    Paint(strip, kRightArrow, palette, 16, 0);
    AddShadow(strip, 16, kTeal);
    Paint(strip, kDownArrowOntoBar, palette, 32, 0);
    AddShadow(strip, 32, kTeal);
    Paint(strip, kExclamation, palette, 48, 0);
    Paint(strip, kWarning, palette, 64, 0);
    AddShadow(strip, 64, kTeal);

    // Keep to the 16-colour palette in the file as well.
    QList<QRgb> colours = {qRgb(0, 0, 0),
                           qRgb(128, 0, 0),
                           qRgb(0, 128, 0),
                           qRgb(128, 128, 0),
                           qRgb(0, 0, 128),
                           qRgb(128, 0, 128),
                           qRgb(0, 128, 128),
                           qRgb(192, 192, 192),
                           qRgb(128, 128, 128),
                           qRgb(255, 0, 0),
                           qRgb(0, 255, 0),
                           qRgb(255, 255, 0),
                           qRgb(0, 0, 255),
                           qRgb(255, 0, 255),
                           qRgb(0, 255, 255),
                           qRgb(255, 255, 255)};
    return strip.convertToFormat(QImage::Format_Indexed8, colours, Qt::ThresholdDither);
}

// Block letters three pixels wide and five high.
const std::map<char, PixelArt> kBlockLetters = {
    {'Q', {"###", "#.#", "#.#", "###", "..#"}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
    {'O', {"###", "#.#", "#.#", "#.#", "###"}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'E', {"###", "#..", "##.", "#..", "###"}},
};

// The sizes of the icon in pixels, as icon themes ask for them.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// One block of the icon: a run of letter pixels in one colour, in the 32 x 32 design's units.
struct IconBlock
{
    int x;
    int y;
    int width;
    int height;
    QColor colour;
};

// The product's name in block letters over three lines, red, maroon and red: the blocks of the
// 32 x 32 design, from which the larger pictures and the SVG are drawn as well, so that every
// size shows the same letters. Letters are scaled 3 x 2, with a gap of 2 between letters and 1
// between lines.
std::vector<IconBlock> IconBlocks()
{
    constexpr int kScaleX = 3;
    constexpr int kScaleY = 2;
    constexpr int kLetterGap = 2;
    constexpr int kLineStep = 11;
    const std::string_view lines[] = {"QUO", "RVA", "NE"};
    std::vector<IconBlock> blocks;
    for (int line = 0; line < 3; ++line) {
        const QColor colour = line == 1 ? kMaroon : kRed;
        int left = 0;
        for (const char letter : lines[line]) {
            const PixelArt& art = kBlockLetters.at(letter);
            for (int row = 0; row < static_cast<int>(art.size()); ++row) {
                const std::string_view pixels = art[static_cast<std::size_t>(row)];
                // Runs of set pixels along the row, so that the SVG has few rectangles.
                for (std::size_t start = pixels.find('#'); start != std::string_view::npos;) {
                    std::size_t end = pixels.find_first_not_of('#', start);
                    if (end == std::string_view::npos) {
                        end = pixels.size();
                    }
                    blocks.push_back({left + static_cast<int>(start) * kScaleX,
                                      line * kLineStep + row * kScaleY,
                                      static_cast<int>(end - start) * kScaleX,
                                      kScaleY,
                                      colour});
                    start = pixels.find('#', end);
                }
            }
            left += 3 * kScaleX + kLetterGap;
        }
    }
    return blocks;
}

// The icon at `size` pixels: the 32 x 32 design scaled with hard edges (each edge rounded to the
// nearest pixel, so that neighbouring blocks never leave a gap), except at 16 x 16, where the
// letters keep their own size, a gap of 1 between letters and lines, the last line sharing its
// top row with the gap.
QImage Icon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    if (size == 16) {
        const std::string_view lines[] = {"QUO", "RVA", "NE"};
        for (int line = 0; line < 3; ++line) {
            const Palette palette = {{'#', line == 1 ? kMaroon : kRed}};
            int x = 2;
            for (const char letter : lines[line]) {
                Paint(icon, kBlockLetters.at(letter), palette, x, 1 + line * 5);
                x += 4;
            }
        }
        return icon;
    }
    const auto scaled = [size](int units) { return (units * size + 16) / 32; };
    QPainter painter(&icon);
    for (const IconBlock& block : IconBlocks()) {
        const int left = scaled(block.x);
        const int top = scaled(block.y);
        painter.fillRect(
            QRect(left, top, scaled(block.x + block.width) - left, scaled(block.y + block.height) - top),
            block.colour);
    }
    return icon;
}

// The same blocks as a scalable picture for icon themes.
QByteArray IconSvg()
{
    QByteArray svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!-- Written by tools/MakeArtwork.cpp: change the picture there. -->\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                     "viewBox=\"0 0 32 32\" shape-rendering=\"crispEdges\">\n";
    for (const IconBlock& block : IconBlocks()) {
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                   .arg(block.x)
                   .arg(block.y)
                   .arg(block.width)
                   .arg(block.height)
                   .arg(block.colour.name())
                   .toUtf8();
    }
    svg += "</svg>\n";
    return svg;
}

// A white pointing hand outlined in black, index finger up, its tip at (5, 0).
const PixelArt kHand = {
    "....kk",           "...kwwk",          "...kwwk",          "...kwwk",          "...kwwk",
    "...kwwkkkk",       "...kwwkwwkkkk",    "...kwwkwwkwwkkkk", "...kwwkwwkwwkwwk", "kk.kwwkwwkwwkwwk",
    "kwwkwwwwwwwwwwwk", ".kwwwwwwwwwwwwwk", ".kwwwwwwwwwwwwwk", "..kwwwwwwwwwwwwk", "..kwwwwwwwwwwwwk",
    "...kwwwwwwwwwwk.", "...kwwwwwwwwwwk.", "....kwwwwwwwwk..", "....kwwwwwwwwk..", "....kkkkkkkkkk..",
};

QImage HandCursor()
{
    QImage cursor(32, 32, QImage::Format_ARGB32);
    cursor.fill(Qt::transparent);
    Paint(cursor, kHand, {{'k', kBlack}, {'w', kWhite}}, 0, 0);
    return cursor;
}

// Pixel art at twice its size, each pixel a 2 x 2 block, so that it stays as crisp on a screen
// with a scale factor of 2 as it is at 1.
QImage Doubled(const QImage& image)
{
    return image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// 612 x 107 times `scale`: the maker's oval logo, the product's name and what it does, the maker's
// web address and a button inviting the viewer to learn more, on a light-green gradient. Drawn
// rather than enlarged at scale 2, so that its text and curves stay sharp.
QImage Banner(int scale)
{
    QImage banner(612 * scale, 107 * scale, QImage::Format_RGB32);
    QPainter painter(&banner);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient background(0, 0, 612, 107);
    background.setColorAt(0.0, QColor(236, 250, 228));
    background.setColorAt(1.0, QColor(178, 226, 160));
    painter.fillRect(QRect(0, 0, 612, 107), background);

    // The logo: a dark-green oval ring around a white check mark.
    const QRectF oval(14, 14, 112, 79);
    QRadialGradient ovalFill(oval.center(), 60);
    ovalFill.setColorAt(0.0, QColor(70, 150, 70));
    ovalFill.setColorAt(1.0, QColor(24, 90, 34));
    painter.setPen(QPen(QColor(14, 60, 22), 3));
    painter.setBrush(ovalFill);
    painter.drawEllipse(oval);
    QPainterPath check;
    check.moveTo(44, 56);
    check.lineTo(62, 73);
    check.lineTo(98, 34);
    painter.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(check);

    QFont nameFont("DejaVu Sans");
    nameFont.setPixelSize(40);
    nameFont.setBold(true);
    painter.setFont(nameFont);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(142, 58), "Quorvane");

    QFont lineFont("DejaVu Sans");
    lineFont.setPixelSize(15);
    painter.setFont(lineFont);
    painter.setPen(QColor(30, 60, 30));
    painter.drawText(QPointF(144, 84), "Checks your web site for broken links");

    QFont addressFont("DejaVu Sans");
    addressFont.setPixelSize(12);
    addressFont.setBold(true);
    painter.setFont(addressFont);
    painter.setPen(QColor(20, 70, 30));
    const QRectF addressBox(404, 16, 218, 22);
    painter.drawText(addressBox, Qt::AlignCenter, "www.quorvane.example");

    const QRectF button(446, 46, 134, 38);
    QLinearGradient buttonFill(button.topLeft(), button.bottomLeft());
    buttonFill.setColorAt(0.0, QColor(72, 84, 76));
    buttonFill.setColorAt(1.0, QColor(28, 36, 30));
    painter.setPen(QPen(QColor(10, 16, 12), 1.5));
    painter.setBrush(buttonFill);
    painter.drawRoundedRect(button, 12, 12);
    QFont buttonFont("DejaVu Sans");
    buttonFont.setPixelSize(15);
    buttonFont.setBold(true);
    painter.setFont(buttonFont);
    painter.setPen(Qt::white);
    painter.drawText(button, Qt::AlignCenter, QString::fromUtf8("Learn more \u00bb"));
    painter.end();
    return banner;
}

// Every picture that the program draws, by its file name in res/images.
struct Artwork
{
    std::map<std::string, QImage> pictures;
    std::map<std::string, QByteArray> texts;
};

Artwork Draw()
{
    Artwork artwork;
    artwork.pictures["list-strip.png"] = ListImageStrip();
    artwork.pictures["list-strip@2x.png"] = Doubled(ListImageStrip());
    artwork.pictures["banner.png"] = Banner(1);
    artwork.pictures["banner@2x.png"] = Banner(2);
    artwork.pictures["icon-32@2x.png"] = Doubled(Icon(32));
    artwork.pictures["icon-16@2x.png"] = Doubled(Icon(16));
    for (const int size : kIconSizes) {
        artwork.pictures["icon-" + std::to_string(size) + ".png"] = Icon(size);
    }
    artwork.pictures["cursor-hand.png"] = HandCursor();
    artwork.texts["icon.svg"] = IconSvg();
    return artwork;
}

bool Write(const Artwork& artwork, const QDir& folder)
{
    bool written = true;
    for (const auto& [name, image] : artwork.pictures) {
        const QString path = folder.filePath(QString::fromStdString(name));
        if (!image.save(path, "PNG")) {
            std::cerr << "cannot write " << path.toStdString() << '\n';
            written = false;
        } else {
            std::cout << "wrote " << path.toStdString() << '\n';
        }
    }
    for (const auto& [name, text] : artwork.texts) {
        const QString path = folder.filePath(QString::fromStdString(name));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() ||
            !file.commit()) {
            std::cerr << "cannot write " << path.toStdString() << '\n';
            written = false;
        } else {
            std::cout << "wrote " << path.toStdString() << '\n';
        }
    }
    return written;
}

// Whether the files in `folder` show what the program draws today: pixels compared, not bytes,
// since PNG encoders may differ.
bool Check(const Artwork& artwork, const QDir& folder)
{
    bool same = true;
    for (const auto& [name, image] : artwork.pictures) {
        const QString path = folder.filePath(QString::fromStdString(name));
        const QImage committed(path);
        if (committed.convertToFormat(QImage::Format_ARGB32) !=
            image.convertToFormat(QImage::Format_ARGB32)) {
            std::cerr << path.toStdString() << " differs from what tools/MakeArtwork.cpp draws\n";
            same = false;
        }
    }
    for (const auto& [name, text] : artwork.texts) {
        const QString path = folder.filePath(QString::fromStdString(name));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != text) {
            std::cerr << path.toStdString() << " differs from what tools/MakeArtwork.cpp draws\n";
            same = false;
        }
    }
    if (!same) {
        std::cerr << "run `cmake --build --preset dev --target artwork` and commit res/images\n";
    }
    return same;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << "usage: quorvane-artwork [--check] FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[argc - 1]));
    const Artwork artwork = Draw();
    return (check ? Check(artwork, folder) : Write(artwork, folder)) ? 0 : 1;
}
