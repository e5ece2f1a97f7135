// The message table loader and the packer natively, under the address and undefined-behaviour
// sanitizers: the fixture in plain and packed form, hostile files, a randomized mutation loop,
// and round trips of the packer through the program's own reader.

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <cstdio>
#include <random>
#include <string>
#include <sys/stat.h>

#include "infra/debugfile.h"
#include "infra/msgbuild.h"
#include "infra/strtable.h"
#include "zevpack/bytepair.h"

namespace {

std::string ScratchFile(const std::string& name)
{
    mkdir(ZEV_NATIVE_SCRATCH, 0755);
    return std::string(ZEV_NATIVE_SCRATCH) + "/" + name;
}

std::string ReadBytes(const std::string& path)
{
    std::string data;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
        fclose(f);
    }
    return data;
}

void WriteBytes(const std::string& path, const std::string& data)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
}

std::string FixtureText() { return ReadBytes(std::string(ZEV_TEST_DATA) + "/strtable/table.txt"); }

std::string Pack(const std::string& text)
{
    std::string packed, error;
    EXPECT_TRUE(zevpack::Pack(text, &packed, &error)) << error;
    return packed;
}

// Every byte the reader delivers, without line splitting or escapes.
std::string Expand(const std::string& path, bool* stopped)
{
    CPackedFile file;
    EXPECT_TRUE(file.Open(path.c_str()));
    std::string out;
    for (int c; (c = file.ReadByte()) >= 0;) out.push_back(static_cast<char>(c));
    *stopped = file.Stopped();
    return out;
}

::testing::AssertionResult SameEntries(const CStringTable& a, const CStringTable& b)
{
    if (a.GetCount() != b.GetCount())
        return ::testing::AssertionFailure() << a.GetCount() << " entries against " << b.GetCount();
    for (size_t i = 0; i < a.GetCount(); ++i) {
        const CStringEntry& x = a.GetEntry(i);
        const CStringEntry& y = b.GetEntry(i);
        if (x.id != y.id || x.text != y.text || x.insertCodes != y.insertCodes)
            return ::testing::AssertionFailure() << "entry " << i << " (ID " << x.id << ") differs";
    }
    return ::testing::AssertionSuccess();
}

TEST(NativeStringTable, PlainAndPackedFixtureLoadAlike)
{
    std::string plainPath = ScratchFile("table.txt");
    std::string packedPath = ScratchFile("table.bin");
    WriteBytes(plainPath, FixtureText());
    WriteBytes(packedPath, Pack(FixtureText()));
    CDebugFile log;
    for (const char* language : {"english", "deutsch"}) {
        SCOPED_TRACE(language);
        CStringTable plain(plainPath.c_str(), language, &log);
        CStringTable packed(packedPath.c_str(), language, &log);
        EXPECT_FALSE(plain.HasError()) << plain.GetErrorText();
        EXPECT_FALSE(packed.HasError()) << packed.GetErrorText();
        EXPECT_TRUE(SameEntries(plain, packed));
        ASSERT_NE(nullptr, plain.Find(9000));
        EXPECT_EQ("M\xe4rchen", plain.Find(9000)->text);
    }
}

TEST(NativeStringTable, PackerRoundTripsThroughTheReader)
{
    std::mt19937 random(20240611);
    std::string noise;
    for (int i = 0; i < 200000; ++i) noise.push_back(static_cast<char>(random() % 128));
    std::string words;
    for (int i = 0; i < 20000; ++i) words += (i % 7 ? "Treiber " : "Controller\r\n");
    // A long run of one byte packs into pairs of pairs of pairs: deep enough to reach the
    // reader's limit, which the packer must respect.
    const std::string run(1 << 21, 'a');
    const std::string inputs[] = {
        "", "a", "abababab", run, std::string(3, '\0'), noise, words, FixtureText(),
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.size());
        std::string packed = Pack(input);
        ASSERT_FALSE(packed.empty());
        int pairs = static_cast<unsigned char>(packed[0]) - 128;
        EXPECT_GE(pairs, 0);
        EXPECT_LE(pairs, 127);
        std::string path = ScratchFile("roundtrip.bin");
        WriteBytes(path, packed);
        bool stopped = true;
        std::string expanded = Expand(path, &stopped);
        EXPECT_TRUE(expanded == input) << "expanded " << expanded.size() << " of " << input.size() << " bytes";
        EXPECT_FALSE(stopped);
    }
    EXPECT_LT(Pack(run).size(), run.size() / 1000);
    EXPECT_LT(Pack(words).size(), words.size() / 4);
}

TEST(NativeStringTable, PackerRefusesEightBitInput)
{
    std::string packed, error;
    EXPECT_FALSE(zevpack::Pack("ok\r\nM\xe4rchen\r\n", &packed, &error));
    EXPECT_NE(std::string::npos, error.find("0xE4 at offset 5 (line 2)")) << error;
}

// Files that must load or fail without touching memory they do not own.
TEST(NativeStringTable, HostileFilesLoadOrFailCleanly)
{
    std::string table = FixtureText();
    std::string chain;  // pair k = (pair k-1, ' '): a left nesting of 127
    chain.push_back(static_cast<char>(128 + 127));
    chain += "; ";
    for (int k = 1; k < 127; ++k) chain += std::string(1, static_cast<char>(128 + k - 1)) + " ";
    chain += std::string(1, static_cast<char>(128 + 126)) + table;
    std::string junk;
    std::mt19937 random(7);
    for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<char>(random()));
    const std::string hostile[] = {
        "",                                                     // empty file
        std::string(1, '\x85'),                                 // pair table cut short
        std::string("\x82" "ab", 3),                           // pair table cut short after one pair
        std::string("\x81" "ab" "\x81\x90", 5),                // codes outside the table
        std::string("\x81" "a\x80" "\x80", 4),                 // pair 0 contains itself
        std::string("\x81\x80" "a" "\x80", 4),                 // ... through its first byte
        chain,                                                  // nesting far deeper than the stack
        "[indy]\r\n10 \"no closing quote\r\n",
        "[indy]\r\n10 \"" + std::string(5000, 'x') + "\"\r\n",  // over-long line and text
        "[" + std::string(5000, 'a') + "]\r\n",                // over-long section name
        "[indy]\r\n" + std::string(5000, ' ') + "\r\n",
        "[indy]\r\n10 \"a\" " + std::string(5000, '7') + "\r\n",
        "[indy]\r\n10 \"" + std::string(300, '\\') + "\r\n",
        std::string(4000, '\\') + "\r\n",
        "\\^\\^\\^\\",
        "[indy]\r\n99999999999 \"x\"\r\n",
        std::string("[indy]\0\r\n10 \"a\0b\"\r\n", 18),
        junk,
    };
    CDebugFile log;
    for (size_t i = 0; i < sizeof hostile / sizeof hostile[0]; ++i) {
        SCOPED_TRACE(i);
        std::string path = ScratchFile("hostile.bin");
        WriteBytes(path, hostile[i]);
        CStringTable t(path.c_str(), "english", &log);
        EXPECT_TRUE(t.HasError());
        EXPECT_LE(strlen(t.GetErrorText()), CStringTable::kMaxErrorText);
    }
}

// Thousands of damaged versions of a valid plain and packed table: each loads or fails, and
// the sanitizers watch every access. The seed is fixed, so a failure repeats.
TEST(NativeStringTable, MutatedFilesNeverCrashTheLoader)
{
    std::mt19937 random(4711);
    const std::string originals[] = {FixtureText(), Pack(FixtureText())};
    std::string path = ScratchFile("mutated.bin");
    CDebugFile log;
    int loaded = 0, failed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string data = originals[round % 2];
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !data.empty(); ++e) {
            size_t at = random() % data.size();
            switch (random() % 6) {
            case 0: data[at] = static_cast<char>(random()); break;
            case 1: data[at] = static_cast<char>(data[at] ^ (1 << (random() % 8))); break;
            case 2: data.resize(at); break;
            case 3: data.insert(at, std::string(1 + random() % 300, static_cast<char>(random()))); break;
            case 4: data.erase(at, random() % 64); break;
            case 5: data.insert(at, data.substr(random() % data.size(), random() % 400)); break;
            }
        }
        WriteBytes(path, data);
        CStringTable t(path.c_str(), round % 3 ? "english" : "deutsch", &log);
        (t.HasError() ? failed : loaded)++;
        if (!t.HasError()) {
            EXPECT_NE(nullptr, t.Find(1056));
            char message[kMessageTextMax + 1];
            BuildMessage(*t.Find(1056), nullptr, message, sizeof message);
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(failed, 0);
}

// Random pair tables, cycles and codes outside the table included: the reader ends every text,
// says why it stopped, and its stop is always the last byte taken from the file.
TEST(NativeStringTable, RandomPairTablesEndWithAReason)
{
    std::mt19937 random(1234);
    std::string path = ScratchFile("pairs.bin");
    int stops[CPackedFile::kSizeLimit + 1] = {};
    for (int round = 0; round < 1000; ++round) {
        int pairs = 1 + static_cast<int>(random() % 127);
        std::string file(1, static_cast<char>(128 + pairs));
        for (int i = 0; i < 2 * pairs; ++i) file.push_back(static_cast<char>(random() % 3 ? 128 + random() % 128 : 'a'));
        size_t head = file.size();
        for (int i = 0; i < 64; ++i) file.push_back(static_cast<char>(random() % 2 ? 128 + random() % 128 : 'b'));
        WriteBytes(path, file);
        CPackedFile reader;
        ASSERT_TRUE(reader.Open(path.c_str()));
        size_t delivered = 0;
        while (reader.ReadByte() >= 0) ++delivered;
        ASSERT_LE(delivered, CPackedFile::kMaxTextBytes);
        ++stops[reader.GetStopReason()];
        if (reader.Stopped()) {
            EXPECT_GE(reader.StopOffset(), head);
            EXPECT_LT(reader.StopOffset(), file.size());
            EXPECT_NE(CPackedFile::kHeadCutShort, reader.GetStopReason());
        }
    }
    EXPECT_GT(stops[CPackedFile::kCodeOutside], 0);
    EXPECT_GT(stops[CPackedFile::kEndlessPair], 0);
}

// A small file whose pairs double at every level, at the nesting the reader allows, would expand
// to 18 MB: the reader stops at its limit, with that reason, after exactly the limit's bytes.
TEST(NativeStringTable, AnExpansionBeyondTheSizeLimitStopsThere)
{
    const int levels = 14;  // pair k is pair k - 1 twice: code 128 + 13 stands for 2^14 bytes
    std::string file(1, static_cast<char>(128 + levels));
    file += "ab";
    for (int k = 1; k < levels; ++k) file += std::string(2, static_cast<char>(128 + k - 1));
    file += std::string(1100, static_cast<char>(128 + levels - 1));
    std::string path = ScratchFile("sizelimit.bin");
    WriteBytes(path, file);

    CPackedFile reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    size_t delivered = 0;
    while (reader.ReadByte() >= 0) ++delivered;
    EXPECT_EQ(CPackedFile::kMaxTextBytes, delivered);
    EXPECT_TRUE(reader.Stopped());
    EXPECT_EQ(CPackedFile::kSizeLimit, reader.GetStopReason());
}

TEST(NativeStringTable, RingFreesTheOldestTextOnTheEleventhStore)
{
    CStringRing ring;
    const char* first = ring.Store("first");
    const char* second = ring.Store("second");
    for (int i = 3; i <= 10; ++i) ring.Store("more");
    EXPECT_FALSE(__asan_address_is_poisoned(first));
    ring.Store("eleventh");
    EXPECT_TRUE(__asan_address_is_poisoned(first));  // freed: using it now would be a fault
    EXPECT_STREQ("second", second);
    ring.Release();
    EXPECT_TRUE(__asan_address_is_poisoned(second));
}

}  // namespace
