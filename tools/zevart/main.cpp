// zevart: writes the small pictures of setup.exe's resources from the pixel drawings below, so
// that the artwork lives as readable source: the hand cursor of the links (hand.cur) and the
// two controller state markers, Disabled (state_disabled.bmp) and New (state_new.bmp).
//
//   zevart OUTPUT_DIRECTORY
//
// The markers are drawn transparently by the pages: their top-left pixel gives the colour that
// is left out, so every '.' of a marker is that colour.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using Drawing = std::vector<std::string>;

// 32 x 32, hot spot at the tip of the finger. X black, o white, . transparent.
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

// 16 x 16 markers: a red disc with a bar (Disabled) and a green disc with a plus (New).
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

struct Rgb {
    uint8_t r, g, b;
};
const std::map<char, Rgb> kPalette = {
    {'.', {255, 0, 255}},  // the transparent key colour
    {'r', {120, 0, 0}},   {'R', {210, 0, 0}},
    {'g', {0, 100, 0}},   {'G', {0, 170, 0}},
    {'W', {255, 255, 255}},
};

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

// BITMAPINFOHEADER; height as stored (a cursor stores twice its height: image and mask).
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
bool WriteBitmap(const std::string& path, const Drawing& drawing)
{
    if (drawing.empty()) return false;
    int height = static_cast<int>(drawing.size());
    int width = static_cast<int>(drawing[0].size());
    for (const std::string& line : drawing)
        if (line.size() != drawing[0].size()) return false;
    uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    uint32_t imageSize = rowBytes * static_cast<uint32_t>(height);
    std::string out = "BM";
    Put32(out, 14 + 40 + imageSize);
    Put32(out, 0);
    Put32(out, 14 + 40);
    PutInfoHeader(out, width, height, 24, imageSize);
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (char c : drawing[static_cast<size_t>(y)]) {
            auto colour = kPalette.find(c);
            if (colour == kPalette.end()) return false;
            row += static_cast<char>(colour->second.b);
            row += static_cast<char>(colour->second.g);
            row += static_cast<char>(colour->second.r);
        }
        row.resize(rowBytes, '\0');
        out += row;
    }
    return WriteFile(path, out);
}

// A monochrome 32 x 32 cursor file: the colour image (XOR) and the mask (AND), rows bottom-up.
bool WriteCursor(const std::string& path, const Drawing& drawing, int hotX, int hotY)
{
    const int size = 32;
    if (drawing.size() != size) return false;
    std::string image, mask;
    for (int y = size - 1; y >= 0; --y) {
        const std::string& line = drawing[static_cast<size_t>(y)];
        if (line.size() != size) return false;
        uint32_t imageBits = 0, maskBits = 0;
        for (int x = 0; x < size; ++x) {
            uint32_t bit = 0x80000000u >> x;
            if (line[static_cast<size_t>(x)] == 'o') imageBits |= bit;   // white
            else if (line[static_cast<size_t>(x)] == '.') maskBits |= bit; // the screen shows through
            else if (line[static_cast<size_t>(x)] != 'X') return false;
        }
        for (int shift = 24; shift >= 0; shift -= 8) {  // most significant byte first
            image += static_cast<char>((imageBits >> shift) & 0xFF);
            mask += static_cast<char>((maskBits >> shift) & 0xFF);
        }
    }
    std::string picture;
    PutInfoHeader(picture, size, 2 * size, 1, static_cast<uint32_t>(image.size() + mask.size()));
    picture += std::string("\0\0\0\0", 4);          // palette 0: black
    picture += std::string("\xFF\xFF\xFF\0", 4);    // palette 1: white
    picture += image + mask;

    std::string out;
    Put16(out, 0);  // reserved
    Put16(out, 2);  // a cursor
    Put16(out, 1);  // one image
    out += static_cast<char>(size);
    out += static_cast<char>(size);
    out += static_cast<char>(2);  // colours
    out += static_cast<char>(0);
    Put16(out, static_cast<unsigned>(hotX));
    Put16(out, static_cast<unsigned>(hotY));
    Put32(out, static_cast<uint32_t>(picture.size()));
    Put32(out, 6 + 16);
    return WriteFile(path, out + picture);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zevart OUTPUT_DIRECTORY\n");
        return 2;
    }
    std::string dir = argv[1];
    if (!dir.empty() && dir.back() != '/') dir += '/';
    bool ok = WriteCursor(dir + "hand.cur", kHand, kHandHotX, kHandHotY) &&
              WriteBitmap(dir + "state_disabled.bmp", kDisabled) && WriteBitmap(dir + "state_new.bmp", kNew);
    if (!ok) {
        std::fprintf(stderr, "zevart: could not write the pictures into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
