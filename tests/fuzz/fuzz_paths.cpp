// The path and text helpers that take the medium's texts (directories, file and group names,
// key paths, tokens) and the directory chooser's path logic, with and without a two-byte code
// page, into buffers of any size.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/chooser/choosertree.h"
#include "fuzzsupport.h"
#include "infra/textutil.h"
#include "registry/keypath.h"
#include "sysconfig/grouptext.h"

namespace {

// A helper that reports a result that does not fit must leave its text as it was.
void ExpectUnchangedOnFailure(bool done, const char* before, const char* after)
{
    // A true result passes unchecked, and strcmp stops at the first zero, so bytes behind the
    // terminator may differ.
    if (!done && strcmp(before, after) != 0) abort();
}

void InPlaceHelpers(const std::string& a, const std::string& b, size_t room, char c)
{
    // With room 4 and "abcdef" the buffer starts as "abc". With room 0 it has no byte at all, not
    // even a terminator, hence the tests of room before each call.
    fuzz::ExactBuffer path(room, a);
    if (room) AddBackslash(path.Get(), path.Size());
    fuzz::ExactBuffer doubled(room, a);
    if (room) {
        // Taken from the buffer rather than from a, since the buffer may hold only the cut
        // beginning of a.
        std::string before = doubled.Get();
        ExpectUnchangedOnFailure(DoubleBackslashes(doubled.Get(), doubled.Size()), before.c_str(), doubled.Get());
    }
    fuzz::ExactBuffer prefixed(room, a);
    if (room) {
        std::string before = prefixed.Get();
        ExpectUnchangedOnFailure(PrefixTokens(prefixed.Get(), prefixed.Size(), b.c_str(), "-"), before.c_str(),
                                 prefixed.Get());
    }

    // The helpers shorten the characters in place while work.size() stays the same, so work is
    // filled again from a before the next helper. An empty text still gives a writable pointer to
    // its terminator.
    std::string work = a;
    CutTrailingChar(&work[0], c);
    work = a;
    RemoveBlanks(&work[0]);
    work = a;
    RemoveSubText(&work[0], b.c_str());
    work = a;
    ToLowerText(&work[0]);
    ToUpperText(&work[0]);

    fuzz::ExactBuffer dir(room);
    std::string forDir = a;
    GetDirPart(&forDir[0], dir.Get(), dir.Size());
    GetDirPart(&forDir[0], nullptr, 0);

    fuzz::ExactBuffer copy(room);
    // The copy must succeed exactly when the terminator fits too: three characters need room 4.
    // Text() cut a at its first zero, so a.size() is its C string length.
    if (CopyText(copy.Get(), copy.Size(), a.c_str()) != (a.size() < room)) abort();
    AppendText(copy.Get(), copy.Size(), b.c_str());
}

void Joins(const std::string& a, const std::string& b, size_t room, int n)
{
    fuzz::ExactBuffer joined(room);
    const char* path = JoinPath(a.c_str(), b.c_str(), joined.Get(), joined.Size());
    // Room 0 is left out because there is no first byte to look at.
    if (room && !path && joined.Get()[0] != '\0') abort();  // no path: the buffer is empty
    JoinPathNoBlanks(a.c_str(), b.c_str(), joined.Get(), joined.Size());
    JoinPath(a.c_str(), b.c_str());
    BlankJoin(a.c_str(), b.c_str());
    JoinKeyPath(joined.Get(), joined.Size(), {a.c_str(), b.c_str(), a.c_str()});
    IsKeyPathAtOrBelow(a.c_str(), b.c_str());

    FindLastBackslash(a.c_str());
    FindNoCase(a.c_str(), b.c_str());
    CompareNoCase(a.c_str(), b.c_str());
    FindPathComponent(a.c_str(), b.c_str());
    FindNthPathComponent(a.c_str(), b.c_str(), n);

    PathParts parts;
    if (SplitPath(a.c_str(), &parts)) MakePath(joined.Get(), joined.Size(), parts);

    // Only the first call passes the text and may split at b's first character; the following
    // calls pass null to go on and split at commas.
    for (const char* token = NextToken(a.c_str(), b.empty() ? ',' : b[0]); token; token = NextToken(nullptr, ',')) {
    }
    IsProgramGroupName(a.c_str());
}

void Chooser(const std::string& a, const std::string& b, size_t room, int n)
{
    std::vector<std::string> subdirectories{b, a, ".", ".."};
    std::vector<std::string> tree = BuildTreeEntries(a, subdirectories);
    for (const std::string& entry : tree) {
        TreeEntryLevel(entry);
        TreeEntryDepth(entry);
        CountSameNamesAbove(tree, TreeEntryName(entry), static_cast<int>(tree.size()));
    }
    FirstSubdirectoryEntry(tree);

    fuzz::ExactBuffer target(room);
    // The buffer starts empty, so a character found here after a failure was left by the failed
    // call.
    if (room && !ResolveTreeTarget(a.c_str(), b.c_str(), n, target.Get(), target.Size()) && target.Get()[0] != '\0')
        abort();  // no target: empty
    std::string work = a;
    for (;;) {
        // Built through c_str() so that its size is the current length. A plain copy of work would
        // keep the original size, and the check for a shorter path could not fail.
        std::string before = work.c_str();
        bool dropped = DropLastComponent(&work[0]);
        ExpectUnchangedOnFailure(dropped, before.c_str(), work.c_str());
        if (!dropped) break;
        if (strlen(work.c_str()) >= before.size()) abort();  // each step makes the path shorter
    }
    work = a;
    ShortenToParent(&work[0]);
    DriveOfPath(a.c_str());
    IsOnDrive(a.c_str(), b.c_str());
    fuzz::ExactBuffer entry(room);
    // Odd n, -1 included, passes b as the third text, even n an empty one.
    FormatDriveEntry(a.c_str(), b.c_str(), n & 1 ? b.c_str() : "", entry.Get(), entry.Size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The setting outlives this call and the process runs many inputs, so it is cleared again at
    // the end.
    SetLeadByteTest(input.ConsumeBool() ? fuzz::JapaneseLeadByte : nullptr);
    size_t room = input.ConsumeIntegralInRange<size_t>(0, 1100);
    int n = input.ConsumeIntegralInRange(-2, 6);
    char c = input.ConsumeIntegral<char>();
    // The order of these reads decides what a stored input means; changing it turns saved inputs
    // into different cases.
    std::string b = fuzz::Text(input, 300);
    std::string a = fuzz::Text(input, 1100);

    InPlaceHelpers(a, b, room, c);
    Joins(a, b, room, n);
    Chooser(a, b, room, n);
    SetLeadByteTest(nullptr);
    return 0;
}
