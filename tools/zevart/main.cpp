// zevart: writes every picture of setup.exe's resources, so that the artwork lives as readable
// source and is made by the build:
//   - the hand cursor of the links (hand.cur);
//   - the program icon (zev.ico, icon 300) and the page icon (page.ico, icon 302);
//   - the two controller state markers, Disabled (state_disabled.bmp) and New (state_new.bmp);
//   - the drive and folder pictures of the directory chooser (drive_*.bmp, tree_*.bmp);
//   - the logos of the logo windows (logo_capi.bmp, logo_pci.bmp, logo_usb.bmp) and the picture
//     that stands in for a logo file that cannot be loaded (logo_missing.bmp).
//
//   zevart OUTPUT_DIRECTORY [--preview]
//
// With --preview the two icons are also written as plain bitmaps (preview_*.bmp) to look at.
//
// The small pictures are pixel drawings: one character per pixel, the colours in kPalette.
// '.' is the colour that is left out when the picture is drawn: the markers are drawn by the
// pages with their top-left colour as the transparent one (magenta, never used otherwise), the
// chooser's pictures go into image lists with white as the transparent colour, so none of them
// uses pure white inside. The logos are drawn with a few shapes and a 5 x 7 letter set.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using Drawing = std::vector<std::string>;

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator<(const Rgb& o) const { return (r << 16 | g << 8 | b) < (o.r << 16 | o.g << 8 | o.b); }
};

const Rgb kMagenta = {255, 0, 255};
const Rgb kWhite = {255, 255, 255};

// One palette for every pixel drawing, so that the pictures share their colours.
const std::map<char, Rgb> kPalette = {
    {'K', {40, 40, 48}},     // outline
    {'d', {104, 104, 112}},  // dark grey (shade)
    {'m', {160, 160, 168}},  // mid grey
    {'l', {208, 208, 212}},  // light grey (face)
    {'h', {244, 244, 240}},  // highlight (never pure white: white is transparent in the chooser)
    {'y', {240, 196, 64}},   // folder
    {'Y', {176, 128, 24}},   // folder shade
    {'o', {255, 232, 150}},  // folder light
    {'b', {40, 104, 208}},   // blue
    {'B', {16, 48, 128}},    // dark blue
    {'c', {136, 200, 240}},  // light blue
    {'e', {0, 200, 64}},     // lamp
    {'r', {120, 0, 0}},   {'R', {210, 0, 0}},
    {'g', {0, 100, 0}},   {'G', {0, 170, 0}},
    {'W', {255, 255, 255}},  // white, for the markers and icons only
};

// ---- Drawings of 16 x 16 ------------------------------------------------------------------

// Controller state markers: a red disc with a bar (Disabled), a green disc with a plus (New).
const Drawing kDisabled = {
    "................",
    ".....rrrrrr.....",
    "...rrRRRRRRrr...",
    "..rRRRRRRRRRRr..",
    "..rRRRRRRRRRRr..",
    ".rRRRRRRRRRRRRr.",
    ".rRRRRRRRRRRRRr.",
    ".rRWWWWWWWWWWRr.",
    ".rRWWWWWWWWWWRr.",
    ".rRRRRRRRRRRRRr.",
    ".rRRRRRRRRRRRRr.",
    "..rRRRRRRRRRRr..",
    "..rRRRRRRRRRRr..",
    "...rrRRRRRRrr...",
    ".....rrrrrr.....",
    "................",
};
const Drawing kNew = {
    "................",
    ".....gggggg.....",
    "...ggGGGGGGgg...",
    "..gGGGGWWGGGGg..",
    "..gGGGGWWGGGGg..",
    ".gGGGGGWWGGGGGg.",
    ".gGGGGGWWGGGGGg.",
    ".gGWWWWWWWWWWGg.",
    ".gGWWWWWWWWWWGg.",
    ".gGGGGGWWGGGGGg.",
    ".gGGGGGWWGGGGGg.",
    "..gGGGGWWGGGGg..",
    "..gGGGGWWGGGGg..",
    "...ggGGGGGGgg...",
    ".....gggggg.....",
    "................",
};

// The drives: one grey box seen from above and the front, told apart by what it carries.
const Drawing kDriveFixed = {
    "................",
    "................",
    "................",
    "................",
    "....KKKKKKKKKKK.",
    "...KhhhhhhhhhlK.",
    "..KhhhhhhhhhlKK.",
    ".KKKKKKKKKKKKdK.",
    ".KllllllllllKdK.",
    ".KlmmmmmmmmlKdK.",
    ".KllllllleelKdK.",
    ".KllllllllllKK..",
    ".KKKKKKKKKKKK...",
    "................",
    "................",
    "................",
};
const Drawing kDriveRemovable = {
    "....KKKKKKK.....",
    "....KBBBBBK.....",
    "....KBhhhBK.....",
    "....KBBBBBK.....",
    "....KKKKKKKKKKK.",
    "...KhhhhhhhhhlK.",
    "..KhhhhhhhhhlKK.",
    ".KKKKKKKKKKKKdK.",
    ".KllllllllllKdK.",
    ".KlKKKKKKKKlKdK.",
    ".KllllllllelKdK.",
    ".KllllllllllKK..",
    ".KKKKKKKKKKKK...",
    "................",
    "................",
    "................",
};
const Drawing kDriveCdrom = {
    "......KKKK......",
    "....KKmhhcKK....",
    "...KmhhhcccmK...",
    "...KhhhKKccmK...",
    "...KhhcKKhhmK...",
    "...KmccchhhdK...",
    "....KKmmmdKK....",
    ".KKKKKKKKKKKKKK.",
    ".KllllllllllKdK.",
    ".KlKKKKKKKKlKdK.",
    ".KllllllllelKdK.",
    ".KllllllllllKK..",
    ".KKKKKKKKKKKK...",
    "................",
    "................",
    "................",
};
const Drawing kDriveNetwork = {
    "................",
    "................",
    "....KKKKKKKKKKK.",
    "...KhhhhhhhhhlK.",
    "..KhhhhhhhhhlKK.",
    ".KKKKKKKKKKKKdK.",
    ".KllllllllllKdK.",
    ".KlmmmmmmmmlKdK.",
    ".KllllllleelKdK.",
    ".KllllllllllKK..",
    ".KKKKKKKKKKKK...",
    "......KK........",
    "......KK........",
    "..KKKKKKKKKKKK..",
    "..KbbK....KbbK..",
    "..KKKK....KKKK..",
};

// The folders of the tree: open on the way down (level 1), open with a blue arrow for the
// current directory (level 0), closed for its subdirectories (level 2).
const Drawing kTreeOpen = {
    "................",
    "................",
    "................",
    ".KKKKK..........",
    "KoooooK.........",
    "KoyyyyyKKKKKKK..",
    "KoyyyyyyyyyyyK..",
    "KoyKKKKKKKKKKKKK",
    "KoKooooooooooooK",
    "KoKoyyyyyyyyyYK.",
    "KKoyyyyyyyyyyYK.",
    "KKoyyyyyyyyyYK..",
    "KoyyyyyyyyyyYK..",
    "KKKKKKKKKKKKK...",
    "................",
    "................",
};
const Drawing kTreeCurrent = {
    "................",
    "...........BB...",
    "...........BbB..",
    ".KKKKK..BBBBbbB.",
    "KoooooK.BbbbbbbB",
    "KoyyyyyKBBBBbbB.",
    "KoyyyyyyyyyBbBK.",
    "KoyKKKKKKKKBBKKK",
    "KoKooooooooooooK",
    "KoKoyyyyyyyyyYK.",
    "KKoyyyyyyyyyyYK.",
    "KKoyyyyyyyyyYK..",
    "KoyyyyyyyyyyYK..",
    "KKKKKKKKKKKKK...",
    "................",
    "................",
};
const Drawing kTreeSub = {
    "................",
    "................",
    "................",
    ".KKKKK..........",
    "KoooooK.........",
    "KoyyyyyKKKKKKKK.",
    "KoooooooooooooYK",
    "KoyyyyyyyyyyyyYK",
    "KoyyyyyyyyyyyyYK",
    "KoyyyyyyyyyyyyYK",
    "KoyyyyyyyyyyyyYK",
    "KoyyyyyyyyyyyyYK",
    "KYYYYYYYYYYYYYYK",
    ".KKKKKKKKKKKKKK.",
    "................",
    "................",
};

// ---- Drawings of 32 x 32: cursor and icons ----------------------------------------------------

// The hand of the links; hot spot at the tip of the finger. X black, o white, . transparent.
const Drawing kHand = {
    "......XX........................",
    ".....XooX.......................",
    ".....XooX.......................",
    ".....XooX.......................",
    ".....XooX.......................",
    ".....XooXXX.....................",
    ".....XooXooXXX..................",
    ".....XooXooXooXX................",
    "..XX.XooXooXooXoX...............",
    ".XooXXooooooooXooX..............",
    ".XoooXoooooooooooX..............",
    "..XooXoooooooooooX..............",
    "...XoXoooooooooooX..............",
    "...XoooooooooooooX..............",
    "....XooooooooooooX..............",
    "....XoooooooooooX...............",
    ".....XooooooooooX...............",
    ".....XoooooooooX................",
    "......XooooooooX................",
    "......XXXXXXXXXX................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};
const int kHandHotX = 6, kHandHotY = 0;

// Icon 300, the program: a controller card (green board, chip, gold contacts) with a blue line
// socket, seen slightly from above. Icon 302, the pages: a sheet with the card's socket and a
// green check; the pages draw it over icon 300, so the sheet covers every pixel of the card.
// '.' is transparent; the icons use the 16 standard colours (kIconPalette).
const Drawing kProgramIcon = {
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "..KKKKKKKKKKKKKKKKKKKKKKKKKK....",
    "..KGGGGGGGGGGGGGGGGGGGGGGGGK....",
    "..KGGGGGGGGGGGGGGGGGGGGGGGGKKK..",
    "..KGGKKKKKKKKGGGGGGGGGGGGGGKbK..",
    "..KGGKddddddKGGGlllGGlllGGGKbK..",
    "..KGGKdKKKKdKGGGlllGGlllGGGKbK..",
    "..KGGKddddddKGGGGGGGGGGGGGGKbK..",
    "..KGGKdKKKKdKGGGGgggggggGGGKbK..",
    "..KGGKddddddKGGGGGGGGGGGGGGKbK..",
    "..KGGKKKKKKKKGGGGgggggggGGGKbK..",
    "..KGGGGGGGGGGGGGGGGGGGGGGGGKbK..",
    "..KGGgggggggggGGGGGGGGGGGGGKbK..",
    "..KGGGGGGGGGGGGGGGGGGGGGGGGKbK..",
    "..KGGGGGGGGGGGGGGGGGGGGGGGGKbK..",
    "..KKKKyKyKyKyKyKyKyKyKKKKKKKKK..",
    ".....KyKyKyKyKyKyKyKyK..........",
    ".....KKKKKKKKKKKKKKKKK..........",
    "................................",
    "................KKKKKKKKKK......",
    "................KbbbbbbbbK......",
    "................KbWWWWWWbK......",
    "................KbWKKKKWbK......",
    "................KbWKyyKWbK......",
    "................KbWWWWWWbK......",
    "................KbbbbbbbbK......",
    "................KKKKKKKKKK......",
    "................................",
};
const Drawing kPageIcon = {
    "................................",
    "..KKKKKKKKKKKKKKKKKKKKKK........",
    "..KWWWWWWWWWWWWWWWWWWWWKK.......",
    "..KWWWWWWWWWWWWWWWWWWWWKlK......",
    "..KWWdddddddddddddWWWWWKllK.....",
    "..KWWWWWWWWWWWWWWWWWWWWKlllK....",
    "..KWWWWWWWWWWWWWWWWWWWWKllllK...",
    "..KWWddddddddddddddddWWKKKKKKK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWdddddddddddWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWdddddddddddddddddWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWKKKKKKKKKKWWWWWWWWWWWWWWK..",
    "..KWWKbbbbbbbbKWWWWWWWWWWWWWGK..",
    "..KWWKbWWWWWWbKWWWWWWWWWWWWGGK..",
    "..KWWKbWKKKKWbKWWWWWWWWWWWGGGK..",
    "..KWWKbWKyyKWbKWWWWWWWWWWGGGWK..",
    "..KWWKbWKKKKWbKWWWGWWWWWGGGWWK..",
    "..KWWKbWWWWWWbKWWWGGWWWGGGWWWK..",
    "..KWWKbbbbbbbbKWWWGGGWGGGWWWWK..",
    "..KWWKKKKKKKKKKWWWWGGGGGWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWGGGWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWGWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..",
    "................................",
};

// The 16 standard colours in their usual order, and the drawing characters that name them.
const Rgb kIconPalette[16] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},  {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};
const std::map<char, int> kIconColours = {
    {'K', 0}, {'g', 2}, {'G', 10}, {'y', 11}, {'b', 4}, {'d', 8}, {'l', 7}, {'W', 15}, {'.', 0},
};

// ---- A canvas for the logos -------------------------------------------------------------------

class Canvas {
public:
    Canvas(int width, int height, Rgb fill) : m_Width(width), m_Height(height), m_Pixels(width * height, fill) {}
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    Rgb At(int x, int y) const { return m_Pixels[static_cast<size_t>(y * m_Width + x)]; }
    void Put(int x, int y, Rgb colour)
    {
        if (x >= 0 && y >= 0 && x < m_Width && y < m_Height) m_Pixels[static_cast<size_t>(y * m_Width + x)] = colour;
    }
    void Fill(int x, int y, int w, int h, Rgb colour)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) Put(i, j, colour);
    }
    // Top to bottom from one colour to the other.
    void Shade(int x, int y, int w, int h, Rgb top, Rgb bottom)
    {
        for (int j = 0; j < h; ++j) {
            double t = h > 1 ? static_cast<double>(j) / (h - 1) : 0;
            Rgb c = {Mix(top.r, bottom.r, t), Mix(top.g, bottom.g, t), Mix(top.b, bottom.b, t)};
            Fill(x, y + j, w, 1, c);
        }
    }
    // A raised frame: light top and left edges, dark bottom and right ones.
    void Bevel(int x, int y, int w, int h, int width, Rgb light, Rgb dark)
    {
        for (int k = 0; k < width; ++k) {
            Fill(x + k, y + k, w - 2 * k, 1, light);
            Fill(x + k, y + k, 1, h - 2 * k, light);
            Fill(x + k, y + h - 1 - k, w - 2 * k, 1, dark);
            Fill(x + w - 1 - k, y + k, 1, h - 2 * k, dark);
        }
    }
    void Disc(int cx, int cy, int radius, Rgb colour)
    {
        for (int j = -radius; j <= radius; ++j)
            for (int i = -radius; i <= radius; ++i)
                if (i * i + j * j <= radius * radius) Put(cx + i, cy + j, colour);
    }
    void Line(int x0, int y0, int x1, int y1, int thickness, Rgb colour)
    {
        int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int s = 0; s <= steps; ++s) {
            int x = x0 + (steps ? (x1 - x0) * s / steps : 0);
            int y = y0 + (steps ? (y1 - y0) * s / steps : 0);
            Fill(x - thickness / 2, y - thickness / 2, thickness, thickness, colour);
        }
    }
    // Text in the 5 x 7 letter set, each dot scale x scale pixels, one dot between letters.
    void Text(int x, int y, const std::string& text, int scale, Rgb colour);
    static int TextWidth(const std::string& text, int scale)
    {
        return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
    }
    void ShadowedText(int x, int y, const std::string& text, int scale, Rgb colour, Rgb shadow)
    {
        Text(x + scale / 2 + 1, y + scale / 2 + 1, text, scale, shadow);
        Text(x, y, text, scale, colour);
    }

private:
    static uint8_t Mix(uint8_t a, uint8_t b, double t) { return static_cast<uint8_t>(a + (b - a) * t + 0.5); }
    int m_Width, m_Height;
    std::vector<Rgb> m_Pixels;
};

// The letters the logos need; '#' is a dot.
const std::map<char, Drawing> kLetters = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'N', {"#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};

void Canvas::Text(int x, int y, const std::string& text, int scale, Rgb colour)
{
    for (char c : text) {
        auto letter = kLetters.find(c);
        if (letter != kLetters.end())
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (letter->second[static_cast<size_t>(row)][static_cast<size_t>(col)] == '#')
                        Fill(x + col * scale, y + row * scale, scale, scale, colour);
        x += 6 * scale;
    }
}

// The colours of the logos: the deep blue of the stage behind them, white and a warm yellow.
const Rgb kLogoBlueTop = {24, 64, 168}, kLogoBlueBottom = {4, 16, 72};
const Rgb kLogoYellow = {255, 208, 64}, kLogoShadow = {0, 0, 24};
const Rgb kLogoLight = {120, 160, 232}, kLogoDark = {0, 8, 40};

// Dialog 104: the CAPI logo, "CAPI 2.0" over an ISDN line (a wave between two sockets).
Canvas DrawCapiLogo()
{
    Canvas c(176, 96, kLogoBlueBottom);
    c.Shade(0, 0, c.Width(), c.Height(), kLogoBlueTop, kLogoBlueBottom);
    c.Bevel(0, 0, c.Width(), c.Height(), 2, kLogoLight, kLogoDark);
    int x = (c.Width() - Canvas::TextWidth("CAPI", 6)) / 2;
    c.ShadowedText(x, 12, "CAPI", 6, kWhite, kLogoShadow);
    c.ShadowedText((c.Width() - Canvas::TextWidth("2.0", 3)) / 2, 60, "2.0", 3, kLogoYellow, kLogoShadow);
    // the line: a wave from socket to socket below the text
    for (int i = 22; i < c.Width() - 22; ++i) {
        int y = 86 + static_cast<int>(std::lround(3 * std::sin((i - 22) * 3.14159265 / 11)));
        c.Fill(i, y, 1, 2, kLogoYellow);
    }
    for (int side : {12, c.Width() - 22}) {
        c.Fill(side, 81, 10, 10, kWhite);
        c.Fill(side + 3, 84, 4, 4, kLogoBlueBottom);
    }
    return c;
}

// Dialog 133: the PCI logo, a strip of circuit board with its gold contacts and "PCI".
Canvas DrawPciLogo()
{
    const Rgb board = {0, 112, 48}, boardDark = {0, 64, 24}, gold = {224, 176, 40}, track = {120, 200, 120};
    Canvas c(176, 36, board);
    c.Shade(0, 0, c.Width(), 28, {0, 140, 64}, boardDark);
    c.Fill(0, 28, c.Width(), 8, boardDark);
    for (int i = 6; i < c.Width() - 6; i += 6) c.Fill(i, 29, 4, 7, gold);
    for (int y : {6, 14, 22}) c.Fill(4, y, 36, 1, track), c.Fill(c.Width() - 40, y, 36, 1, track);
    c.Fill(8, 8, 20, 14, {24, 24, 32});  // a chip at each end
    c.Fill(c.Width() - 28, 8, 20, 14, {24, 24, 32});
    int x = (c.Width() - Canvas::TextWidth("PCI", 3)) / 2;
    c.ShadowedText(x, 3, "PCI", 3, kWhite, {0, 40, 16});
    c.Bevel(0, 0, c.Width(), c.Height(), 1, {96, 200, 120}, {0, 40, 16});
    return c;
}

// Dialog 1538: the USB logo, a plug on its cable beside "USB".
Canvas DrawUsbLogo()
{
    Canvas c(176, 72, kLogoBlueBottom);
    c.Shade(0, 0, c.Width(), c.Height(), kLogoBlueTop, kLogoBlueBottom);
    c.Bevel(0, 0, c.Width(), c.Height(), 2, kLogoLight, kLogoDark);
    const Rgb metal = {200, 204, 212}, metalDark = {112, 116, 128}, body = {40, 40, 48};
    c.Fill(10, 33, 18, 6, kLogoShadow);   // cable
    c.Fill(10, 34, 18, 4, body);
    c.Fill(28, 24, 22, 24, body);         // plug body
    c.Bevel(28, 24, 22, 24, 1, {96, 96, 108}, {0, 0, 0});
    c.Fill(50, 26, 22, 20, metal);        // metal shell with its two windows
    c.Bevel(50, 26, 22, 20, 1, kWhite, metalDark);
    c.Fill(56, 30, 5, 4, metalDark);
    c.Fill(56, 38, 5, 4, metalDark);
    c.ShadowedText(84, 15, "USB", 5, kWhite, kLogoShadow);
    c.Fill(84, 56, Canvas::TextWidth("USB", 5), 3, kLogoYellow);
    return c;
}

// Bitmap 142, in place of a logo file that cannot be loaded: an empty picture frame with a
// question mark, on the grey of the dialogs so that it sits quietly in the logo area.
Canvas DrawMissingLogo()
{
    const Rgb face = {212, 208, 200}, paper = {236, 236, 232}, grey = {128, 128, 136};
    Canvas c(96, 72, face);
    c.Fill(12, 8, 72, 56, paper);
    c.Bevel(12, 8, 72, 56, 2, {255, 255, 255}, grey);
    c.Bevel(16, 12, 64, 48, 1, grey, {255, 255, 255});
    // a faint landscape inside the frame: two hills and a sun
    const Rgb hill = {196, 200, 208};
    for (int i = 17; i < 79; ++i) {
        int h1 = 14 - std::abs(i - 36) / 2, h2 = 12 - std::abs(i - 62) / 2;
        int h = std::max(std::max(h1, h2), 0);
        c.Fill(i, 59 - h, 1, h, hill);
    }
    c.Disc(66, 22, 5, {232, 220, 180});
    c.ShadowedText(48 - Canvas::TextWidth("?", 5) / 2, 16, "?", 5, {16, 48, 128}, {160, 168, 188});
    return c;
}

// ---- Writing the files ----------------------------------------------------------------------

void Put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// BITMAPINFOHEADER; height as stored (cursors and icons store twice their height: image and mask).
void PutInfoHeader(std::string& out, int width, int height, int bitCount, uint32_t imageSize)
{
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(bitCount));
    Put32(out, 0);  // uncompressed
    Put32(out, imageSize);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// A 24-bit bitmap file; rows bottom-up, each padded to four bytes.
bool WriteBitmap(const std::string& path, const Canvas& canvas)
{
    uint32_t rowBytes = (static_cast<uint32_t>(canvas.Width()) * 3 + 3) & ~3u;
    uint32_t imageSize = rowBytes * static_cast<uint32_t>(canvas.Height());
    std::string out = "BM";
    Put32(out, 14 + 40 + imageSize);
    Put32(out, 0);
    Put32(out, 14 + 40);
    PutInfoHeader(out, canvas.Width(), canvas.Height(), 24, imageSize);
    for (int y = canvas.Height() - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < canvas.Width(); ++x) {
            Rgb c = canvas.At(x, y);
            row += static_cast<char>(c.b);
            row += static_cast<char>(c.g);
            row += static_cast<char>(c.r);
        }
        row.resize(rowBytes, '\0');
        out += row;
    }
    return WriteFile(path, out);
}

// A pixel drawing of the given size on a canvas; '.' becomes the key colour. False when the
// drawing has another size or a character that is not in the palette.
bool Paint(const Drawing& drawing, int size, Rgb key, Canvas* canvas)
{
    if (drawing.size() != static_cast<size_t>(size)) return false;
    *canvas = Canvas(size, size, key);
    for (int y = 0; y < size; ++y) {
        const std::string& line = drawing[static_cast<size_t>(y)];
        if (line.size() != static_cast<size_t>(size)) return false;
        for (int x = 0; x < size; ++x) {
            char c = line[static_cast<size_t>(x)];
            if (c == '.') continue;
            auto colour = kPalette.find(c);
            if (colour == kPalette.end()) return false;
            canvas->Put(x, y, colour->second);
        }
    }
    return true;
}

bool WriteSmallPicture(const std::string& path, const Drawing& drawing, Rgb key)
{
    Canvas canvas(16, 16, key);
    return Paint(drawing, 16, key, &canvas) && WriteBitmap(path, canvas);
}

// One 32 x 32 picture with its AND mask as a cursor (type 2) or icon (type 1) file entry.
std::string IconDirectory(int type, int colours, int hotX, int hotY, const std::string& picture)
{
    std::string out;
    Put16(out, 0);  // reserved
    Put16(out, static_cast<unsigned>(type));
    Put16(out, 1);  // one image
    out += static_cast<char>(32);
    out += static_cast<char>(32);
    out += static_cast<char>(colours == 16 ? 16 : 2);
    out += static_cast<char>(0);
    Put16(out, static_cast<unsigned>(type == 2 ? hotX : 1));  // an icon: planes
    Put16(out, static_cast<unsigned>(type == 2 ? hotY : (colours == 16 ? 4 : 1)));  // an icon: bits
    Put32(out, static_cast<uint32_t>(picture.size()));
    Put32(out, 6 + 16);
    return out + picture;
}

// The AND mask row of 32 pixels: set where the screen shows through.
void PutMaskRow(std::string& mask, const std::string& line)
{
    uint32_t bits = 0;
    for (int x = 0; x < 32; ++x)
        if (line[static_cast<size_t>(x)] == '.') bits |= 0x80000000u >> x;
    for (int shift = 24; shift >= 0; shift -= 8) mask += static_cast<char>((bits >> shift) & 0xFF);
}

// A monochrome 32 x 32 cursor file: the colour image (XOR) and the mask (AND), rows bottom-up.
bool WriteCursor(const std::string& path, const Drawing& drawing, int hotX, int hotY)
{
    if (drawing.size() != 32) return false;
    std::string image, mask;
    for (int y = 31; y >= 0; --y) {
        const std::string& line = drawing[static_cast<size_t>(y)];
        if (line.size() != 32) return false;
        uint32_t imageBits = 0;
        for (int x = 0; x < 32; ++x) {
            char c = line[static_cast<size_t>(x)];
            if (c == 'o') imageBits |= 0x80000000u >> x;  // white
            else if (c != 'X' && c != '.') return false;
        }
        for (int shift = 24; shift >= 0; shift -= 8) image += static_cast<char>((imageBits >> shift) & 0xFF);
        PutMaskRow(mask, line);
    }
    std::string picture;
    PutInfoHeader(picture, 32, 64, 1, static_cast<uint32_t>(image.size() + mask.size()));
    picture += std::string("\0\0\0\0", 4);          // palette 0: black
    picture += std::string("\xFF\xFF\xFF\0", 4);    // palette 1: white
    return WriteFile(path, IconDirectory(2, 2, hotX, hotY, picture + image + mask));
}

// A 32 x 32 icon of the 16 standard colours (which every Windows version shows), with its mask.
bool WriteIcon(const std::string& path, const Drawing& drawing)
{
    if (drawing.size() != 32) return false;
    std::string image, mask;
    for (int y = 31; y >= 0; --y) {
        const std::string& line = drawing[static_cast<size_t>(y)];
        if (line.size() != 32) return false;
        for (int x = 0; x < 32; x += 2) {
            auto high = kIconColours.find(line[static_cast<size_t>(x)]);
            auto low = kIconColours.find(line[static_cast<size_t>(x) + 1]);
            if (high == kIconColours.end() || low == kIconColours.end()) return false;
            image += static_cast<char>(high->second << 4 | low->second);
        }
        PutMaskRow(mask, line);
    }
    std::string picture;
    PutInfoHeader(picture, 32, 64, 4, static_cast<uint32_t>(image.size() + mask.size()));
    for (const Rgb& c : kIconPalette) {
        picture += static_cast<char>(c.b);
        picture += static_cast<char>(c.g);
        picture += static_cast<char>(c.r);
        picture += '\0';
    }
    return WriteFile(path, IconDirectory(1, 16, 0, 0, picture + image + mask));
}

// The icon as a plain bitmap to look at, transparent pixels in light grey.
bool WriteIconPreview(const std::string& path, const Drawing& drawing)
{
    Canvas canvas(32, 32, {192, 192, 192});
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            auto colour = kIconColours.find(drawing[static_cast<size_t>(y)][static_cast<size_t>(x)]);
            if (colour != kIconColours.end() && drawing[static_cast<size_t>(y)][static_cast<size_t>(x)] != '.')
                canvas.Put(x, y, kIconPalette[colour->second]);
        }
    return WriteBitmap(path, canvas);
}

}  // namespace

int main(int argc, char** argv)
{
    bool preview = argc == 3 && std::string(argv[2]) == "--preview";
    if (argc != 2 && !preview) {
        std::fprintf(stderr, "usage: zevart OUTPUT_DIRECTORY [--preview]\n");
        return 2;
    }
    std::string dir = argv[1];
    if (!dir.empty() && dir.back() != '/') dir += '/';
    bool ok = WriteCursor(dir + "hand.cur", kHand, kHandHotX, kHandHotY) &&
              WriteIcon(dir + "zev.ico", kProgramIcon) && WriteIcon(dir + "page.ico", kPageIcon) &&
              WriteSmallPicture(dir + "state_disabled.bmp", kDisabled, kMagenta) &&
              WriteSmallPicture(dir + "state_new.bmp", kNew, kMagenta) &&
              WriteSmallPicture(dir + "drive_cdrom.bmp", kDriveCdrom, kWhite) &&
              WriteSmallPicture(dir + "drive_fixed.bmp", kDriveFixed, kWhite) &&
              WriteSmallPicture(dir + "drive_removable.bmp", kDriveRemovable, kWhite) &&
              WriteSmallPicture(dir + "drive_network.bmp", kDriveNetwork, kWhite) &&
              WriteSmallPicture(dir + "tree_current.bmp", kTreeCurrent, kWhite) &&
              WriteSmallPicture(dir + "tree_open.bmp", kTreeOpen, kWhite) &&
              WriteSmallPicture(dir + "tree_sub.bmp", kTreeSub, kWhite) &&
              WriteBitmap(dir + "logo_capi.bmp", DrawCapiLogo()) && WriteBitmap(dir + "logo_pci.bmp", DrawPciLogo()) &&
              WriteBitmap(dir + "logo_usb.bmp", DrawUsbLogo()) &&
              WriteBitmap(dir + "logo_missing.bmp", DrawMissingLogo());
    if (ok && preview)
        ok = WriteIconPreview(dir + "preview_zev.bmp", kProgramIcon) &&
             WriteIconPreview(dir + "preview_page.bmp", kPageIcon);
    if (!ok) {
        std::fprintf(stderr, "zevart: could not write the pictures into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
