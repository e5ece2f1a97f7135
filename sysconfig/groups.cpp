/*
 * Makes and removes a controller's start menu shortcuts, either as link files in a folder below
 * Programs or as Program Manager items on Windows NT 3.51. A set of facts about the controller and
 * system is gathered first; it selects the shortcut kinds, and for a chosen kind
 * ShellCreateLinkFor puts the texts into one shared buffer. Those texts then go to the shell's
 * link object, to a Program Manager command, or to the deletion of the same item or file, so
 * making and removing use the same names. A caller must use up one link before it fills the next.
 * AddProgramGroups clears old names, makes the new shortcuts and lets the user decide when some
 * are missing.
 */
#include "sysconfig/groups.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "app/services/msgbox.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/fileutil.h"
#include "infra/journal.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "registry/regaccess.h"
#include "sysconfig/grouptext.h"
#include "sysconfig/progman.h"

namespace {

const size_t kText = 256;
const int kTypeWithFirmwareChoice = 65;   // the type whose firmware shortcuts are made
const int kTypeWithoutTestProgram = 21;
const int kOldPcCardE5 = 17;              // types whose shortcuts had other names before
const int kOldPcCardR3 = 35;
const int kProgmanShowNormal = 1;
const int kProgmanShowMinimized = 7;

ProgramGroupMaker g_ProgramGroupMaker;

const char* Msg(unsigned id) { return GetStringByID(id); }

// Copies the parts one after another into out; false when they do not fit.
bool Concat(char* out, size_t size, std::initializer_list<const char*> parts)
{
    // Emptying out first means that out must not be one of the parts. Callers that extend a text
    // in place copy it to a local buffer before they come here.
    out[0] = '\0';
    for (const char* part : parts)
        if (!AppendText(out, size, part ? part : "")) return false;
    return true;
}

// The text of message id placed in the install directory; false when it does not fit.
bool InstallFile(unsigned id, char* out, size_t size)
{
    char name[kText];
    CopyText(name, sizeof name, GetMessageText(static_cast<int>(id)));
    return JoinPath(g_ControllerList->szInstallPath, name, out, size) != nullptr;
}

// The mobile part of the names: message 5537 for a mobile type, else nothing.
const char* MobilePart(const ShortcutFacts& facts) { return facts.mobile ? Msg(5537) : ""; }

// The type prefix of the shortcut names: the mobile part and the type's display name.
std::string TypePrefix(const ShortcutFacts& facts)
{
    // This must give the same text as NameStart without a directory, because RemoveOldProgmanItems
    // finds the items by it. If the two drift apart, the deletions miss their items.
    std::string prefix = MobilePart(facts);
    CCtrlTypeTable* table = GetTypeTable();
    prefix += table ? table->GetBaseDisplayName(facts.cardType) : "";
    return prefix;
}

bool IsProgramManagerSystem() { return GetOsId() == WinNT351; }

// ------------------------------------------------------------------------------ the shortcuts

// What each kind starts and how it is named (the firmware kinds are built apart).
struct KindText {
    unsigned nameId;       // the shortcut's name after the type prefix
    unsigned programId;    // the program file (placed in the install directory)
    unsigned argumentsId;  // its arguments; 0 for none
    int iconIndex;
    int iconIndexProgman;  // on the Program Manager
};
// The row number is the ShortcutKind value, so a new kind needs its row at the matching place here
// and in kFirmwareProtocol. Row 3, LinkLoaderStart, takes icon 1 of its program for a link file
// but icon 0 on the Program Manager. For the firmware rows 5 to 7, FillFirmwareLink takes the name
// and the icon from here and names the program and the arguments itself.
const KindText kKinds[kShortcutKinds] = {
    {5550, 5004, 5506, 0, 0}, {5525, 5006, 5523, 0, 0}, {5526, 5005, 5523, 0, 0},
    {5517, 5001, 5501, 1, 0}, {5518, 5001, 5503, 2, 1}, {5519, 5007, 5507, 1, 1},
    {5520, 5007, 5507, 1, 1}, {5521, 5007, 5507, 1, 1}, {5522, 5003, 0, 3, 3},
};
// Indexed by kind like kKinds; the value goes both into the choice of the firmware file and into
// the loader's arguments.
const int kFirmwareProtocol[kShortcutKinds] = {0, 0, 0, 0, 0, ProtoDSS1, Proto1TR6, ProtoGSM, 0};

// The range test relies on the three firmware kinds having neighbouring values, 5 to 7.
bool IsFirmwareKind(int kind) { return kind >= LinkFirmwareDss1 && kind <= LinkFirmwareGsm; }

bool IsKindMade(int kind, const ShortcutFacts& facts)
{
    // An inactive controller of type 65 gets the monitor, the readme and the three firmware
    // shortcuts, while one of type 21 gets just the monitor and the readme, both before the help
    // shortcut is counted. An unknown kind is not made.
    switch (kind) {
    case LinkMonitor:
    case LinkReadme: return true;
    // Types 65 and 21 are left out here, and type 65 has its firmware shortcuts instead.
    case LinkTestProgram: return facts.cardType != kTypeWithFirmwareChoice && facts.cardType != kTypeWithoutTestProgram;
    case LinkLoaderStart:
    case LinkLoaderStop: return facts.active;
    case LinkFirmwareDss1:
    case LinkFirmware1tr6:
    case LinkFirmwareGsm: return facts.cardType == kTypeWithFirmwareChoice;
    case LinkHelp: return facts.helpFilePresent && !facts.programManager;
    default: return false;
    }
}

// The texts of the one link record.
struct LinkTexts {
    char lnkDest[MAX_PATH];
    char cmdLine[MAX_PATH];
    char cmdArgs[kText];
    char desc[MAX_PATH];
    char workDir[MAX_PATH];
    char iconSrc[MAX_PATH];
};
// Shared by every ShellLinkInfo filled here: the structures hold pointers into these arrays, so
// filling a second link also changes what the first one shows. This makes the filling unfit for
// use from two threads at once.
LinkTexts g_Link;

void ClearLink(ShellLinkInfo* link)
{
    // The pointers below are set even when the filling later fails, so that LogLink and
    // ShortcutName can read the link in either case.
    g_Link.lnkDest[0] = g_Link.cmdLine[0] = g_Link.cmdArgs[0] = g_Link.desc[0] = g_Link.iconSrc[0] = '\0';
    CopyText(g_Link.workDir, sizeof g_Link.workDir, g_ControllerList->szInstallPath);
    link->LnkDest = g_Link.lnkDest;
    link->CmdLine = g_Link.cmdLine;
    link->CmdArgs = g_Link.cmdArgs;
    link->Desc = g_Link.desc;
    link->WorkDir = g_Link.workDir;
    // The icon source points at the command line's array, not at a copy. Whatever program is
    // written there later is therefore the icon file too, unless FillProgramLink sets another one
    // for the help shortcut.
    link->IconSrc = g_Link.cmdLine;
    link->IconOff = 0;
}

void LogLink(const ShellLinkInfo& link)
{
    DebugLog().PrintLine("LnkDest: '%s'", link.LnkDest);
    DebugLog().PrintLine("CmdLine: '%s'", link.CmdLine);
    DebugLog().PrintLine("CmdArgs: '%s'", link.CmdArgs);
    DebugLog().PrintLine("Desc   : '%s'", link.Desc);
    DebugLog().PrintLine("WorkDir: '%s'", link.WorkDir);
    DebugLog().PrintLine("IconSrc: '%s'", link.IconSrc);
    DebugLog().PrintLine("IconOff: %d", link.IconOff);
}

// The start of every name: the group directory, the mobile part and the type's display name.
// Without a directory (the Program Manager's item names) the names begin with the prefix itself.
bool NameStart(const ShortcutFacts& facts, const char* dir, char* out, size_t size)
{
    char display[kText];
    CCtrlTypeTable* table = GetTypeTable();
    CopyText(display, sizeof display, table ? table->GetBaseDisplayName(facts.cardType) : "");
    char start[MAX_PATH];
    // A blank directory must not reach JoinPath, since the item names of the Program Manager carry
    // no path.
    if (IsBlank(dir)) {
        if (!CopyText(start, sizeof start, MobilePart(facts))) return false;
    } else if (!JoinPath(dir, MobilePart(facts), start, sizeof start)) {
        return false;
    }
    // The display name follows start with nothing in between. For a type without a mobile part the
    // backslash after the folder thus has to come from JoinPath, even though it is given an empty
    // name.
    return Concat(out, size, {start, display});
}

bool FillFirmwareLink(const ShortcutFacts& facts, int kind, ShellLinkInfo* link)
{
    char name[kText];
    // The protocol's name comes first and the text of message 5517 after it. The old names removed
    // further down have these two the other way round.
    if (!Concat(name, sizeof name, {Msg(kKinds[kind].nameId), Msg(5517)})) return false;
    char start[MAX_PATH];
    // NameStart has left the folder and type prefix in desc. They are saved here because Concat
    // empties desc before it joins the parts.
    CopyText(start, sizeof start, g_Link.desc);
    if (!Concat(g_Link.desc, sizeof g_Link.desc, {start, name})) return false;
    if (!Concat(g_Link.lnkDest, sizeof g_Link.lnkDest, {start, name, Msg(5538)})) return false;
    if (!InstallFile(5007, g_Link.cmdLine, sizeof g_Link.cmdLine)) return false;
    char firmware[kText];
    CopyText(firmware, sizeof firmware, GetFirmwareFileName(facts.cardType, kFirmwareProtocol[kind]));
    char loader[kText];
    CopyText(loader, sizeof loader, GetMessageText(5001));
    // One byte longer than cmdArgs on purpose. A text of 256 characters still stands here and is
    // then refused by the copy into cmdArgs, so an overlong command is reported as a failure and
    // not written in a cut form.
    char arguments[kText + 1];
    FormatMessageArgs(arguments, sizeof arguments, Msg(5507), {firmware, kFirmwareProtocol[kind], loader});
    if (!CopyText(g_Link.cmdArgs, sizeof g_Link.cmdArgs, arguments)) return false;
    link->IconOff = kKinds[kind].iconIndex;
    return true;
}

bool FillProgramLink(const ShortcutFacts& facts, const char* dir, int kind, ShellLinkInfo* link)
{
    const KindText& text = kKinds[kind];
    char start[MAX_PATH];
    // Saved for the same reason as in FillFirmwareLink: desc is both the source and the target of
    // the next step.
    CopyText(start, sizeof start, g_Link.desc);
    if (!Concat(g_Link.desc, sizeof g_Link.desc, {start, Msg(text.nameId)})) return false;
    if (!Concat(g_Link.lnkDest, sizeof g_Link.lnkDest, {start, Msg(text.nameId), Msg(5538)})) return false;
    if (!InstallFile(text.programId, g_Link.cmdLine, sizeof g_Link.cmdLine)) return false;
    link->IconOff = facts.programManager ? text.iconIndexProgman : text.iconIndex;
    // The help shortcut leaves here without arguments, and its cmdArgs stays empty as ClearLink
    // set it. Its program is the help file itself.
    if (kind != LinkHelp) return CopyText(g_Link.cmdArgs, sizeof g_Link.cmdArgs, Msg(text.argumentsId));
    // The help shortcut has a name of its own, without the type prefix, and the monitor's icon.
    char name[kText];
    CopyText(name, sizeof name, Msg(text.nameId));
    // Replaces the prefixed name built above. Both desc and lnkDest have to be written anew, or
    // the link file and the reported name would differ.
    if (!JoinPath(dir, name, g_Link.desc, sizeof g_Link.desc)) return false;
    if (!Concat(g_Link.lnkDest, sizeof g_Link.lnkDest, {g_Link.desc, Msg(5538)})) return false;
    // Icon index 3 of the help row counts within this program, not within the help file, so
    // IconSrc must leave its default array.
    if (!InstallFile(5004, g_Link.iconSrc, sizeof g_Link.iconSrc)) return false;
    link->IconSrc = g_Link.iconSrc;
    return true;
}

// ------------------------------------------------------------------------------ COM

// A COM interface pointer, released when it goes out of scope.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr()
    {
        if (m_Pointer) m_Pointer->Release();
    }
    // A copy would release the same reference a second time.
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    // For COM calls that store a new pointer. Use it on an empty object, because a pointer already
    // held would be overwritten without its release.
    T** Out() { return &m_Pointer; }
    T* operator->() const { return m_Pointer; }
    T* Get() const { return m_Pointer; }

private:
    T* m_Pointer = nullptr;
};

// COM for this thread while the object lives; uninitialised only when it was initialised here.
class ComApartment {
public:
    ComApartment() : m_Result(CoInitialize(nullptr))
    {
        if (FAILED(m_Result)) DebugLog().PrintLine("CoInitialize fehlgeschlagen: 0x%08lX", static_cast<unsigned long>(m_Result));
    }
    ~ComApartment()
    {
        // S_FALSE, the answer when the thread already had COM, counts as success and also needs
        // its CoUninitialize. After a failure such as RPC_E_CHANGED_MODE there is nothing to
        // balance, and an extra call would take COM away from the code that did initialise it.
        if (SUCCEEDED(m_Result)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT m_Result;
};

// ------------------------------------------------------------------------------ the group

// The shortcuts that could not be made, for the question to the user.
class MissingShortcuts {
public:
    void Add(const char* name)
    {
        DebugLog().PrintLine("AddProgramGroups: nicht angelegt: '%s'", name);
        if (!m_Names.empty()) m_Names += "\n";
        m_Names += name;
    }
    // Judged by the joined text alone, so a failure reported with an empty name as the first one
    // would not count. ShortcutName therefore falls back to another text.
    bool Any() const { return !m_Names.empty(); }
    const char* Names() const { return m_Names.c_str(); }

private:
    std::string m_Names;
};

// The name a user knows a shortcut by: its link file name without folder and ending.
std::string ShortcutName(const ShellLinkInfo& link, int kind)
{
    // Desc holds the full path for link files and a bare name for Program Manager items; both
    // forms end up as the bare name.
    const char* slash = FindLastBackslash(link.Desc);
    std::string name = slash ? slash + 1 : link.Desc;
    // Desc is empty when the filling stopped before the name was built. The kind's own name,
    // without the type prefix, then stands in.
    if (name.empty()) name = Msg(kKinds[kind].nameId);
    return name;
}

void AddProgmanItems(const ShortcutFacts& facts, MissingShortcuts* missing)
{
    char group[kText];
    CopyText(group, sizeof group, g_ControllerList->GetProgGroup());
    if (!ProgmanCreateGroup(group, nullptr)) missing->Add(group);
    // Program Manager item commands act on the active group, so the group is brought up before the
    // items are added and minimized after the last one.
    ProgmanShowGroup(group, kProgmanShowNormal);
    int kinds[kShortcutKinds];
    int count = ShortcutKindsToMake(facts, kinds);
    for (int i = 0; i < count; ++i) {
        ShellLinkInfo link;
        const char* commandLine = nullptr;
        // A link that could not be filled leaves commandLine null, and the test below then reports
        // it without sending a command.
        if (ShellCreateLinkFor(facts, "", &link, kinds[i])) commandLine = BlankJoin(link.CmdLine, link.CmdArgs);
        if (!commandLine || !ProgmanAddItem(commandLine, link.Desc, link.CmdLine, link.IconOff))
            missing->Add(ShortcutName(link, kinds[i]).c_str());
    }
    ProgmanShowGroup(group, kProgmanShowMinimized);
}

void AddLinkFiles(const ShortcutFacts& facts, MissingShortcuts* missing)
{
    // Has to be declared before the loop and live past it, since ShellCreateLink creates COM
    // objects but does not initialise COM itself. Its interface pointers are released before this
    // object ends.
    ComApartment com;
    char dir[MAX_PATH];
    if (!GetProgramGroupDirectory(dir, sizeof dir)) {
        // Without a folder no single shortcut can be tried, so the group's name is reported once
        // in place of the names of its shortcuts.
        missing->Add(g_ControllerList->GetProgGroup());
        return;
    }
    if (!DirectoryExists(dir) && !CreateDirectoryPath(dir)) {
        DebugLog().PrintLine("AddProgramGroups: Verzeichnis '%s' nicht angelegt (%lu)", dir, GetLastError());
        missing->Add(dir);
        return;
    }
    int kinds[kShortcutKinds];
    int count = ShortcutKindsToMake(facts, kinds);
    for (int i = 0; i < count; ++i) {
        ShellLinkInfo link;
        // The link is written only after a complete filling. The name for the report is read from
        // the shared texts at once, before the next round replaces them.
        if (!ShellCreateLinkFor(facts, dir, &link, kinds[i]) || !ShellCreateLink(&link))
            missing->Add(ShortcutName(link, kinds[i]).c_str());
    }
}

// Reads a folder of the shell (message name under the key message 2089) into out.
void ReadShellFolder(HKEY root, unsigned name, char* out)
{
    // Callers recognise a folder that could not be read by this empty text, so it is set before
    // the registry is asked.
    out[0] = '\0';
    char key[kText];
    CopyText(key, sizeof key, Msg(2089));
    char value[kText];
    CopyText(value, sizeof value, Msg(name));
    RegGetValue(root, key, value, out);
}

// ------------------------------------------------------------------------------ old shortcuts

// Deletes the link file named by the parts in dir.
void KillLinkFile(const char* dir, std::initializer_list<const char*> parts)
{
    char name[MAX_PATH];
    char path[MAX_PATH];
    // A name or path that does not fit deletes nothing, because a cut name could belong to another
    // file.
    if (Concat(name, sizeof name, parts) && JoinPath(dir, name, path, sizeof path)) KillFile(path);
}

// Deletes the Program Manager item named by the parts.
void DeleteProgmanItem(std::initializer_list<const char*> parts)
{
    char name[kText];
    if (Concat(name, sizeof name, parts)) ProgmanDeleteItem(name);
}

// The same message ids as the present firmware kinds; only the parts put around them differ in the
// old names.
const unsigned kOldFirmwareNames[] = {5521, 5519, 5520};
// The readme, the monitor, and the loader's stop and start. The test program is absent, as type 65
// has no such shortcut.
const unsigned kOldProgramNames[] = {5525, 5550, 5518, 5517};

// A copy of a message text, for the lists below (the lookup's own results do not last).
struct Text {
    explicit Text(unsigned id) { CopyText(text, sizeof text, Msg(id)); }
    // The pointer is valid as long as the Text object. A temporary such as Text(id) inside an
    // argument list lives until the whole call has returned, which is enough for the deletions
    // below, but the pointer must not be kept.
    operator const char*() const { return text; }
    char text[kText];
};

void RemoveOldProgmanItems(const std::string& typePrefix)
{
    char group[kText];
    CopyText(group, sizeof group, g_ControllerList->GetProgGroup());
    ProgmanShowGroup(group, kProgmanShowNormal);
    // Type 35 goes through two generations of old names, messages 5552 and 5551, while type 17 has
    // just the latter. Other types skip to the deletion by the present prefix.
    int type = g_ControllerList->CardType;
    if (type == kOldPcCardE5) {
        ProgmanRemoveOldItems(Text(5551), true);
    } else if (type == kOldPcCardR3) {
        ProgmanRemoveOldItems(Text(5552), true);
        ProgmanRemoveOldItems(Text(5551), true);
    } else if (type == kTypeWithFirmwareChoice) {
        // These direct deletions need the group to be active and so stand before the calls of
        // ProgmanRemoveOldItems, which minimize the group when they end.
        Text mobile(5537), isdn(5553), start(5517), firmware(5539);
        for (unsigned id : kOldFirmwareNames) {
            Text name(id);
            DeleteProgmanItem({mobile, isdn, start, name});
            DeleteProgmanItem({mobile, isdn, start, name, firmware});
        }
        for (unsigned id : kOldProgramNames) DeleteProgmanItem({mobile, isdn, Text(id)});
        ProgmanRemoveOldItems(Text(5552), true);
        ProgmanRemoveOldItems(Text(5551), true);
    }
    // Items with the present prefix go as well, so that making them again gives no doubles. The
    // group itself is kept here even when it is empty.
    ProgmanRemoveOldItems(typePrefix.c_str(), false);
    ProgmanShowGroup(group, kProgmanShowMinimized);

    Text autostart(5540);
    // The group named by message 5540 is a second one and has to be made active in turn, or the
    // two deletions would go to the wrong group.
    ProgmanShowGroup(autostart, kProgmanShowNormal);
    DeleteProgmanItem({typePrefix.c_str(), Text(5517)});
    DeleteProgmanItem({Text(5549)});
    ProgmanShowGroup(autostart, kProgmanShowMinimized);
}

void RemoveOldGroupFiles(const char* dir)
{
    // The same type cases as in RemoveOldProgmanItems, with the link ending added to the names.
    // There is no pass for the present prefix, since saving a link file replaces one of the same
    // name.
    int type = g_ControllerList->CardType;
    if (type == kOldPcCardE5) {
        RemoveOldLinkFiles(Text(5551));
    } else if (type == kOldPcCardR3) {
        RemoveOldLinkFiles(Text(5552));
        RemoveOldLinkFiles(Text(5551));
    } else if (type == kTypeWithFirmwareChoice) {
        Text mobile(5537), isdn(5553), start(5517), firmware(5539), link(5538);
        for (unsigned id : kOldFirmwareNames) {
            Text name(id);
            KillLinkFile(dir, {mobile, isdn, start, name, link});
            KillLinkFile(dir, {mobile, isdn, start, name, firmware, link});
        }
        for (unsigned id : kOldProgramNames) KillLinkFile(dir, {mobile, isdn, Text(id), link});
        RemoveOldLinkFiles(Text(5552));
        RemoveOldLinkFiles(Text(5551));
    }
}

void RemoveOldStartupLinks(const std::string& typePrefix)
{
    char startup[MAX_PATH];
    // The per-user folder on the Windows 9x family and the machine-wide one elsewhere, the same
    // split as in GetProgramGroupDirectory.
    if (IsWin9x())
        ReadShellFolder(HKEY_CURRENT_USER, 2087, startup);
    else
        ReadShellFolder(HKEY_LOCAL_MACHINE, 2129, startup);
    if (IsBlank(startup)) {
        // Without the folder the names would be taken in the current directory.
        DebugLog().PrintLine("RemoveOldShortcuts: kein Autostart-Ordner");
        return;
    }
    Text link(5538);
    KillLinkFile(startup, {Text(5549), link});
    KillLinkFile(startup, {typePrefix.c_str(), Text(5517), link});
}

// ------------------------------------------------------------------------------ the removal

// The facts of every shortcut an installation may have made for the current controller: the
// help shortcut too, whether or not the help file is still there.
ShortcutFacts FactsOfTheMadeShortcuts()
{
    ShortcutFacts facts = CurrentShortcutFacts();
    if (facts.cardType == 0) facts.cardType = g_ControllerList->GetSetupCardType();
    facts.helpFilePresent = true;
    return facts;
}

// Windows NT 3.51: the items of the installation, then the group when nothing else is in it.
// A Program Manager that takes no item deletion (Wine's) still shows the group's count: a group
// that holds no more items than the installation made is the installation's own.
void RemoveProgmanGroup(const ShortcutFacts& facts)
{
    char group[kText];
    CopyText(group, sizeof group, g_ControllerList->GetProgGroup());
    int kinds[kShortcutKinds];
    int count = ShortcutKindsToMake(facts, kinds);
    ProgmanShowGroup(group, kProgmanShowNormal);
    for (int i = 0; i < count; ++i) {
        ShellLinkInfo link;
        // Filling the link is used here just to get the item's name again; the program and icon
        // texts are ignored.
        if (ShellCreateLinkFor(facts, "", &link, kinds[i])) ProgmanDeleteItem(link.Desc);
    }
    int left = ProgmanGetItemCount(group);
    // With three shortcuts, the number for an inactive controller that is neither type 65 nor 21,
    // a count of 0 to 3 deletes the group and 4 keeps it. A negative count means that the number
    // is not known, and the group stays.
    if (left >= 0 && left <= count) {
        ProgmanDeleteGroup(group);
    } else {
        DebugLog().PrintLine("RemoveProgramGroups: Gruppe '%s' beh\xe4lt %d Eintr\xe4ge", group, left);
        ProgmanShowGroup(group, kProgmanShowMinimized);
    }
}

// The other systems: the link files of the installation, then the group folder when it is empty
// (a file the user put there keeps it).
void RemoveGroupFolder(const ShortcutFacts& facts)
{
    char dir[MAX_PATH];
    if (!GetProgramGroupDirectory(dir, sizeof dir)) return;
    int kinds[kShortcutKinds];
    int count = ShortcutKindsToMake(facts, kinds);
    for (int i = 0; i < count; ++i) {
        ShellLinkInfo link;
        // The texts are rebuilt from the facts, so a file is found only under the name it would
        // get today. The blank test is needed because ShellCreateLinkFor can return true with
        // empty texts.
        if (ShellCreateLinkFor(facts, dir, &link, kinds[i]) && !IsBlank(link.LnkDest)) KillFile(link.LnkDest);
    }
    if (DirectoryExists(dir) && !JournalRemoveDirectory(dir))
        DebugLog().PrintLine("RemoveProgramGroups: Ordner '%s' bleibt (%lu)", dir, GetLastError());
}

}  // namespace

// ------------------------------------------------------------------------------ interface

ShortcutFacts CurrentShortcutFacts()
{
    ShortcutFacts facts;
    // g_ControllerList must be set before this is called. Without a type table the controller
    // counts as neither mobile nor active, which means no mobile part and no loader shortcuts.
    facts.cardType = g_ControllerList->CardType;
    CCtrlTypeTable* table = GetTypeTable();
    facts.mobile = table && table->IsMobile(facts.cardType);
    facts.active = table && table->IsActive(facts.cardType);
    facts.programManager = IsProgramManagerSystem();
    char help[kText];
    CopyText(help, sizeof help, GetMessageText(5003));
    facts.helpFilePresent = FileExists(g_ControllerList->szInstallPath, help);
    return facts;
}

int ShortcutKindsToMake(const ShortcutFacts& facts, int kinds[kShortcutKinds])
{
    // The order of making, which is not the order of the enum values: the firmware kinds come
    // before the loader's. For an active type 65 with a help file below a Programs folder, kinds
    // becomes 0, 1, 5, 6, 7, 3, 4, 8 and the result is 8. The array needs room for kShortcutKinds
    // entries.
    static const int kOrder[kShortcutKinds] = {LinkMonitor,      LinkReadme,      LinkTestProgram,
                                               LinkFirmwareDss1, LinkFirmware1tr6, LinkFirmwareGsm,
                                               LinkLoaderStart,  LinkLoaderStop,  LinkHelp};
    int count = 0;
    for (int kind : kOrder)
        if (IsKindMade(kind, facts)) kinds[count++] = kind;
    return count;
}

bool ShellCreateLinkEx(const char* dir, ShellLinkInfo* link, int kind)
{
    return ShellCreateLinkFor(CurrentShortcutFacts(), dir, link, kind);
}

bool ShellCreateLinkFor(const ShortcutFacts& facts, const char* dir, ShellLinkInfo* link, int kind)
{
    DebugLog().PrintLine("ShellCreateLinkEx()");
    // Comes before the check of kind, so that a refused kind also leaves a link with readable,
    // mostly empty texts.
    ClearLink(link);
    if (kind < 0 || kind >= kShortcutKinds) return false;
    if (kind == LinkHelp) {
        // True here means that there is nothing to do, not that a link was filled: LnkDest is
        // still empty.
        if (facts.programManager || !facts.helpFilePresent) return true;
        // Filling the help link also deletes a link file of another name, that of message 5557,
        // from the group directory. RemoveGroupFolder gets this deletion too, as its facts claim
        // the help file is present.
        KillLinkFile(dir, {Text(5557), Text(5538)});
    }
    bool filled = NameStart(facts, dir, g_Link.desc, sizeof g_Link.desc);
    if (filled)
        filled = IsFirmwareKind(kind) ? FillFirmwareLink(facts, kind, link) : FillProgramLink(facts, dir, kind, link);
    LogLink(*link);
    if (!filled) DebugLog().PrintLine("ShellCreateLinkEx: Text zu lang");
    return filled;
}

bool ShellCreateLink(const ShellLinkInfo* link)
{
    DebugLog().PrintLine("ShellCreateLink");
    if (IsProgramManagerSystem() || !link) return false;
    ComPtr<IShellLinkA> shellLink;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(shellLink.Out())))) {
        DebugLog().PrintLine("CoCreateInstance fehlgeschlagen");
        return false;
    }
    ComPtr<IPersistFile> file;
    if (FAILED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Out())))) return false;

    bool complete = true;
    // An index outside 0 to 10 falls back to the first icon. An icon that cannot be set is logged
    // and does not make the link a failure.
    int iconIndex = link->IconOff >= 0 && link->IconOff <= 10 ? link->IconOff : 0;
    if (FAILED(shellLink->SetIconLocation(link->IconSrc, iconIndex))) DebugLog().PrintLine("Fehler: SetIconLocation");
    if (!IsBlank(link->CmdLine) && FAILED(shellLink->SetPath(link->CmdLine))) {
        DebugLog().PrintLine("Fehler: SetPath");
        // The file is still saved without its target, but the result is false, so the caller
        // reports the shortcut as missing.
        complete = false;
    }
    char workDir[MAX_PATH];
    CopyText(workDir, sizeof workDir, link->WorkDir);
    if (IsBlank(workDir)) {
        // The program's own directory, up to and including its last backslash.
        const char* slash = FindLastBackslash(link->CmdLine);
        workDir[0] = '\0';
        if (slash) CopyText(workDir, static_cast<size_t>(slash - link->CmdLine) + 2, link->CmdLine);
    }
    if (!IsBlank(workDir) && FAILED(shellLink->SetWorkingDirectory(workDir)))
        DebugLog().PrintLine("Fehler: SetWorkingDirectory");
    if (!IsBlank(link->CmdArgs) && FAILED(shellLink->SetArguments(link->CmdArgs)))
        DebugLog().PrintLine("Fehler: SetArguments");

    WCHAR destination[MAX_PATH];
    // IPersistFile takes a wide path. The order matters: a path that cannot be converted never
    // reaches the journal, and the journal has to accept the file before Save touches the disk.
    if (MultiByteToWideChar(CP_ACP, 0, link->LnkDest, -1, destination, MAX_PATH) == 0 ||
        !JournalBeforeWrite(link->LnkDest) || FAILED(file->Save(destination, TRUE))) {
        DebugLog().PrintLine("Fehler: Save");
        return false;
    }
    return complete && !IsBlank(link->CmdLine);
}

BOOL AddProgramGroups(HWND parent)
{
    DebugLog().PrintLine("AddProgramGroups()");
    // Asked before the old shortcuts are removed, so a maker that is set replaces the removal too.
    if (g_ProgramGroupMaker) return g_ProgramGroupMaker(parent);
    // Has to come before the making. On the Program Manager it also deletes items with the present
    // type prefix, and would take the new ones away if it ran later.
    RemoveOldShortcuts();
    ShortcutFacts facts = CurrentShortcutFacts();
    MissingShortcuts missing;
    if (IsProgramManagerSystem())
        AddProgmanItems(facts, &missing);
    else
        AddLinkFiles(facts, &missing);
    if (!missing.Any()) return TRUE;

    // Told, the user decides: the controller works without its shortcuts.
    char text[1024];
    FormatMessageArgs(text, sizeof text, Msg(1057), {g_ControllerList->GetProgGroup(), missing.Names()});
    // An answer other than yes counts as stopping.
    bool goOn = AskYesNo(parent, 1057, text) == IDYES;
    DebugLog().PrintLine("AddProgramGroups: %s", goOn ? "weiter ohne diese Verkn\xFCpfungen" : "abgebrochen");
    return goOn ? TRUE : FALSE;
}

void SetProgramGroupMaker(ProgramGroupMaker maker) { g_ProgramGroupMaker = maker; }

bool GetProgramGroupDirectory(char* dir, size_t size)
{
    dir[0] = '\0';
    char programs[MAX_PATH];
    if (IsWin9x())
        ReadShellFolder(HKEY_CURRENT_USER, 2088, programs);
    else
        ReadShellFolder(HKEY_LOCAL_MACHINE, 2130, programs);
    const char* group = g_ControllerList->GetProgGroup();
    if (IsBlank(programs)) {
        DebugLog().PrintLine("Programme-Ordner unbekannt");
        return false;
    }
    // The result is used for creating and deleting files and for removing the folder, so a name
    // that could lead out of the Programs folder is turned away before the join.
    if (!IsProgramGroupName(group)) {
        DebugLog().PrintLine("Programmgruppe '%s' ist kein Ordnername", group);
        return false;
    }
    return JoinPath(programs, group, dir, size) != nullptr;
}

void RemoveOldShortcuts()
{
    DebugLog().PrintLine("RemoveOldShortcuts()");
    std::string typePrefix = TypePrefix(CurrentShortcutFacts());
    if (IsProgramManagerSystem()) {
        RemoveOldProgmanItems(typePrefix);
        return;
    }
    char dir[MAX_PATH];
    // An unknown group directory skips just this step; the startup links lie in another folder and
    // are still removed.
    if (GetProgramGroupDirectory(dir, sizeof dir)) RemoveOldGroupFiles(dir);
    RemoveOldStartupLinks(typePrefix);
}

void RemoveOldLinkFiles(const char* oldName)
{
    DebugLog().PrintLine("RemoveOldLinkFiles '%s'", oldName ? oldName : "");
    char dir[MAX_PATH];
    if (!GetProgramGroupDirectory(dir, sizeof dir)) return;
    Text link(5538);
    // Beside the names in use today the list has message 5558, and unlike the one for the Program
    // Manager it includes the help shortcut, 5522.
    for (unsigned id : {5525u, 5550u, 5518u, 5517u, 5526u, 5558u, 5522u}) KillLinkFile(dir, {oldName, Text(id), link});
}

void ProgmanRemoveOldItems(const char* oldName, bool deleteEmptyGroup)
{
    DebugLog().PrintLine("ProgmanRemoveOldItems '%s'", oldName ? oldName : "");
    char group[kText];
    CopyText(group, sizeof group, g_ControllerList->GetProgGroup());
    ProgmanShowGroup(group, kProgmanShowNormal);
    for (unsigned id : {5525u, 5526u, 5550u, 5517u, 5518u, 5558u}) DeleteProgmanItem({oldName, Text(id)});
    ProgmanShowGroup(group, kProgmanShowMinimized);
    // Only a count of exactly 0 deletes the group. A negative count, when the number is not known,
    // leaves it in place.
    if (deleteEmptyGroup && ProgmanGetItemCount(group) == 0) ProgmanDeleteGroup(group);
}

void RemoveProgramGroups()
{
    DebugLog().PrintLine("RemoveProgramGroups()");
    // The facts are read from the controller list, so this test has to come first.
    if (!g_ControllerList) return;
    ShortcutFacts facts = FactsOfTheMadeShortcuts();
    if (facts.programManager)
        RemoveProgmanGroup(facts);
    else
        RemoveGroupFolder(facts);
}
