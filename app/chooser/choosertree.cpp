// The text logic of the directory chooser. See choosertree.h.
#include "app/chooser/choosertree.h"

#include <cstring>

#include "infra/textutil.h"

namespace {

// The level always takes exactly one character, so BuildTreeEntries can later overwrite entry[0]
// without shifting the blanks or the name. Level '1', depth 2 and "b" give "1", two blanks and
// "b".
std::string Entry(char level, int depth, const std::string& name)
{
    return std::string(1, level) + std::string(static_cast<size_t>(depth), ' ') + name;
}

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

// Empty pieces are dropped, so doubled or trailing backslashes add nothing: "C:\a\" gives "C:" and
// "a".
std::vector<std::string> SplitAtBackslashes(const std::string& path)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        // Without a further backslash the piece runs to the end; start then becomes size + 1,
        // which ends the loop.
        if (end == std::string::npos) end = path.size();
        if (end > start) pieces.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

}  // namespace

std::vector<std::string> BuildTreeEntries(const std::string& currentDirectory,
                                          const std::vector<std::string>& subdirectories)
{
    std::vector<std::string> tree;
    std::vector<std::string> pieces = SplitAtBackslashes(currentDirectory);
    if (pieces.empty()) return tree;
    // The drive is the root; the pieces after it one blank deeper each; the last is current.
    std::string root = pieces[0];
    ToLowerText(&root[0]);
    tree.push_back(Entry(kTreeLevelOnTheWay, 0, root + "\\"));
    for (size_t i = 1; i < pieces.size(); ++i) tree.push_back(Entry(kTreeLevelOnTheWay, static_cast<int>(i), pieces[i]));
    // The last entry becomes current only after the loop, so the same line serves the root alone:
    // "C:\" gives "0c:\".
    tree.back()[0] = kTreeLevelCurrent;
    // The last piece stands at depth size - 1, so its subdirectories go one deeper: "C:\a" has two
    // pieces, "a" at depth 1 and its subdirectories at depth 2.
    int belowDepth = static_cast<int>(pieces.size());
    for (const std::string& name : subdirectories)
        if (!name.empty() && !IsDotEntry(name)) tree.push_back(Entry(kTreeLevelBelow, belowDepth, name));
    return tree;
}

char TreeEntryLevel(const std::string& entry) { return entry.empty() ? '\0' : entry[0]; }

int TreeEntryDepth(const std::string& entry)
{
    int depth = 0;
    while (static_cast<size_t>(depth) + 1 < entry.size() && entry[static_cast<size_t>(depth) + 1] == ' ') ++depth;
    return depth;
}

std::string TreeEntryName(const std::string& entry)
{
    if (entry.empty()) return std::string();
    // The depth stops at the entry's last character, so the start is at most the entry's size and
    // substr cannot throw; a digit with blanks alone gives an empty name.
    return entry.substr(static_cast<size_t>(TreeEntryDepth(entry)) + 1);
}

int CountSameNamesAbove(const std::vector<std::string>& tree, const std::string& name, int index)
{
    int count = 0;
    // An index past the end counts the whole tree; zero or a negative one counts nothing.
    for (int i = 0; i < index && static_cast<size_t>(i) < tree.size(); ++i)
        if (CompareNoCase(TreeEntryName(tree[static_cast<size_t>(i)]).c_str(), name.c_str()) == 0) ++count;
    return count;
}

int FirstSubdirectoryEntry(const std::vector<std::string>& tree)
{
    for (size_t i = 0; i < tree.size(); ++i)
        if (TreeEntryLevel(tree[i]) == kTreeLevelBelow) return static_cast<int>(i) - 1;
    // The cast comes before the subtraction, so an empty tree gives -1 and not a wrapped unsigned
    // value.
    return static_cast<int>(tree.size()) - 1;
}

bool ResolveTreeTarget(const char* currentDirectory, const char* name, int sameNamesAbove, char* target,
                       size_t size)
{
    if (size) target[0] = '\0';
    // The count is zero-based and the component number one-based: in "C:\a\b\a", name "a" with 0
    // above finds the first "a" and gives "C:\a", with 1 the whole path.
    const char* component = FindNthPathComponent(currentDirectory, name, sameNamesAbove + 1);
    if (component) {
        // Up: the path up to the end of that component.
        size_t length = static_cast<size_t>(component - currentDirectory) + std::strlen(name);
        // Equality fails too, because the terminator needs a byte: "C:\a" has length 4 and needs
        // size 5. A size of 0 always stops here, before target is written.
        if (length >= size) return false;
        std::memcpy(target, currentDirectory, length);
        target[length] = '\0';
        return true;
    }
    if (JoinPath(currentDirectory, name, target, size)) return true;
    if (size) target[0] = '\0';
    return false;
}

bool DropLastComponent(char* path)
{
    size_t length = std::strlen(path);
    size_t end = length;
    while (end > 0 && path[end - 1] == '\\') --end;  // trailing backslashes
    const char* text = path;
    size_t cut = std::string::npos;
    for (size_t i = 0; i < end; ++i)
        if (text[i] == '\\') cut = i;
    if (cut == std::string::npos) return false;  // "C:", "C:\", a single name
    // A cut right after the drive keeps its backslash, since "C:" alone would mean the current
    // directory on that drive, not its root.
    if (cut == 2 && path[1] == ':') {
        if (end <= 3) return false;  // the root itself
        path[3] = '\0';              // "C:\a" -> "C:\"
        return true;
    }
    if (cut == 0) {
        if (end <= 1) return false;
        path[1] = '\0';  // "\a" -> "\"
        return true;
    }
    path[cut] = '\0';
    return true;
}

bool ShortenToParent(char* path)
{
    size_t length = std::strlen(path);
    // This also keeps length - 1 below from wrapping on an empty path.
    if (length < 2) return false;
    // i is decremented before the body runs, so the first character examined is the one before the
    // last. In "C:\a\" the search starts at "a" and cuts after index 2.
    for (size_t i = length - 1; i-- > 0;) {
        if (path[i] == '\\') {
            path[i + 1] = '\0';
            return true;
        }
    }
    return false;
}

std::string DriveOfPath(const char* path)
{
    // The order matters: path[1] is read only once path[0] is known not to be the terminator.
    if (!path || !path[0] || path[1] != ':') return std::string();
    char letter = path[0];
    if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) return std::string();
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    return std::string(1, letter) + ":";
}

bool FormatDriveEntry(const char* drive, const char* label, const char* connection, char* text, size_t size)
{
    // An empty connection counts as none. With no label either, the entry is the drive and a
    // trailing blank.
    const char* name = connection && connection[0] ? connection : (label ? label : "");
    if (FormatText(text, size, "%s %s", DriveOfPath(drive).c_str(), name)) return true;
    if (size) text[0] = '\0';
    return false;
}

bool IsOnDrive(const char* path, const char* drive)
{
    std::string a = DriveOfPath(path), b = DriveOfPath(drive);
    // Two paths without a drive both give empty strings, which would otherwise compare as equal.
    return !a.empty() && a == b;
}
