// Draws the program's pictures and writes them as PNG files into the folder given on the command
// line, each also at twice the size ("@2x") for screens with a scale factor of 2. The results are
// committed under res/images; run `cmake --build --preset dev --target artwork` after changing a
// picture here.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <iostream>
#include <map>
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

// The product's name in red block letters over three lines, on a transparent background.
QImage Icon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    const std::string_view lines[] = {"QUO", "RVA", "NE"};
    // 32 x 32: letters scaled 3 x 2, a gap of 2 between letters and 1 between lines.
    // 16 x 16: letters at their own size, a gap of 1 between letters and lines, the last line
    // sharing its top row with the gap.
    const int scaleX = size >= 32 ? 3 : 1;
    const int scaleY = size >= 32 ? 2 : 1;
    const int letterGap = size >= 32 ? 2 : 1;
    const int lineStep = size >= 32 ? 11 : 5;
    const int left = size >= 32 ? 0 : 2;
    const int top = size >= 32 ? 0 : 1;
    for (int line = 0; line < 3; ++line) {
        const QColor colour = line == 1 ? kMaroon : kRed;
        const Palette palette = {{'#', colour}};
        int x = left;
        for (const char letter : lines[line]) {
            Paint(icon, kBlockLetters.at(letter), palette, x, top + line * lineStep, scaleX, scaleY);
            x += 3 * scaleX + letterGap;
        }
    }
    return icon;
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

bool Save(const QImage& image, const QDir& folder, const char* name)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!image.save(path, "PNG")) {
        std::cerr << "cannot write " << path.toStdString() << '\n';
        return false;
    }
    std::cout << "wrote " << path.toStdString() << '\n';
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: quorvane-artwork FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QImage strip = ListImageStrip();
    bool saved = Save(strip, folder, "list-strip.png");
    saved = Save(Doubled(strip), folder, "list-strip@2x.png") && saved;
    saved = Save(Banner(1), folder, "banner.png") && saved;
    saved = Save(Banner(2), folder, "banner@2x.png") && saved;
    saved = Save(Icon(32), folder, "icon-32.png") && saved;
    saved = Save(Doubled(Icon(32)), folder, "icon-32@2x.png") && saved;
    saved = Save(Icon(16), folder, "icon-16.png") && saved;
    saved = Save(Doubled(Icon(16)), folder, "icon-16@2x.png") && saved;
    saved = Save(HandCursor(), folder, "cursor-hand.png") && saved;
    return saved ? 0 : 1;
}
