// The text and path helpers and the log's path natively under the sanitizers: results that do
// not fit their buffers fail instead of being cut, the tokenizer never reads past its text,
// and two-byte characters whose trail byte is 0x5C never count as backslashes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "infra/debugfile.h"
#include "infra/textutil.h"

namespace {

// Shift-JIS lead bytes: the trail byte of such a pair may be 0x5C.
bool ShiftJisLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

struct TwoByteCodePage {
    TwoByteCodePage() { SetLeadByteTest(ShiftJisLeadByte); }
    ~TwoByteCodePage() { SetLeadByteTest(nullptr); }
};

// Path-like text: backslashes, dots, blanks, letters and lead bytes that pair with 0x5C.
std::string RandomPath(std::mt19937& random, size_t length)
{
    static const char alphabet[] = "\\\\\\.: \tAbz\x95\x5C\xE0\x81\x9F";
    std::string text(length, 'a');
    for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    return text;
}

// A heap block of exactly size bytes, so that the address sanitizer sees any byte beyond it.
struct ExactBuffer {
    explicit ExactBuffer(size_t size) : bytes(new char[size]), size(size) { memset(bytes, 'x', size); }
    ~ExactBuffer() { delete[] bytes; }
    char* bytes;
    size_t size;
};

TEST(NativeTextUtil, NextTokenWithTheSeparatorZeroStaysInsideItsText)
{
    NextToken("0123456789,0123456789,0123456789", ',');
    int fields = 0;
    for (const char* f = NextToken("abc", '\0'); f; f = NextToken(nullptr, '\0')) {
        EXPECT_STREQ("abc", f);
        ASSERT_LT(++fields, 2);
    }
    EXPECT_EQ(1, fields);
}

TEST(NativeTextUtil, PathHelpersOnRandomTextEitherFitWholeOrFail)
{
    std::mt19937 random(2718);
    for (int round = 0; round < 3000; ++round) {
        TwoByteCodePage codePage;
        std::string dir = RandomPath(random, random() % 300);
        std::string name = RandomPath(random, random() % 300);
        size_t size = 1 + random() % 280;

        ExactBuffer joined(size);
        const char* result = JoinPath(dir.c_str(), name.c_str(), joined.bytes, joined.size);
        if (result) {
            ASSERT_LT(strlen(result), size);
            ASSERT_EQ(0, strncmp(result, dir.c_str(), IsBlank(dir.c_str()) ? 0 : dir.size()));
        } else {
            ASSERT_EQ('\0', joined.bytes[0]);
        }

        ExactBuffer doubled(size);
        CopyText(doubled.bytes, doubled.size, dir.c_str());
        std::string before = doubled.bytes;
        if (!DoubleBackslashes(doubled.bytes, doubled.size)) {
            ASSERT_EQ(before, doubled.bytes);
        }

        ExactBuffer dirPart(size);
        std::vector<char> path(dir.begin(), dir.end());
        path.push_back('\0');
        if (GetDirPart(path.data(), dirPart.bytes, dirPart.size)) {
            ASSERT_EQ(0, strncmp(dirPart.bytes, dir.c_str(), strlen(dirPart.bytes)));
        } else {
            ASSERT_EQ('\0', dirPart.bytes[0]);
        }

        CopyText(doubled.bytes, doubled.size, name.c_str());
        CutTrailingChar(doubled.bytes, '\\');
        ToUpperText(doubled.bytes);
        FindNthPathComponent(dir.c_str(), name.substr(0, random() % 4).c_str(), 1 + random() % 3);
        PathParts parts;
        if (SplitPath(dir.c_str(), &parts)) {
            char rebuilt[1024];
            ASSERT_TRUE(MakePath(rebuilt, sizeof rebuilt, parts));
            ASSERT_EQ(dir, rebuilt);
        }
        ExactBuffer prefixed(size);
        CopyText(prefixed.bytes, prefixed.size, name.c_str());
        before = prefixed.bytes;
        if (!PrefixTokens(prefixed.bytes, prefixed.size, "\\ ", "--")) {
            ASSERT_EQ(before, prefixed.bytes);
        }
        PrefixTokens(prefixed.bytes, prefixed.size, nullptr, nullptr);
        const char* blankJoined = BlankJoin(dir.c_str(), name.c_str());
        if (blankJoined) {
            ASSERT_LT(strlen(blankJoined), 256u);
        }
    }
}

TEST(NativeDebugFile, APathThatDoesNotFitCreatesNoFile)
{
    // A backslash makes the name a full path; on Linux it is one more character of a file name.
    std::string dir = std::string(ZEV_NATIVE_SCRATCH) + "/debugfile";
    mkdir(ZEV_NATIVE_SCRATCH, 0755);
    mkdir(dir.c_str(), 0755);
    std::string name = dir + "/a\\" + std::string(250 - dir.size(), 'n') + ".log";   // 257 characters
    std::string cut = name.substr(0, 254);
    remove(cut.c_str());
    CDebugFile log;
    EXPECT_FALSE(log.Open(name.c_str(), true));
    EXPECT_EQ(3, log.GetLastError());
    EXPECT_STREQ("", log.GetPath());
    struct stat info;
    EXPECT_NE(0, stat(cut.c_str(), &info));
}

}  // namespace
