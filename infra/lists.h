#pragma once
// Section list files: INI-style files read section by section into lists, one element per line.
//   CFNList  file names (the file lists of the INF files)
//   CObjList files to copy, with target directory, flags and size (the copy list of setup.ini)
//   CKVList  key and value pairs (the [CardType] section of setup.ini)
// Every list owns its elements. Failures leave their code in the list's last error:
//   1001 the file cannot be opened, 1003 no sections given, 1004 a required file has size 0,
//   1005 a section was not found, 1006 a line without "=" or with a blank value (key/value
//   list), or a blank file name line.

#include <cstddef>

// Every element begins with the name of the section it was read from.
struct CListElement {
    char section[255];
    CListElement();
    virtual ~CListElement() = default;
};

struct CFname : CListElement {
    char fileName[255];
    CFname();
};

struct CObjEntry : CListElement {  // section = the directory key
    char sourceName[255];
    char targetName[256];
    int number;        // 1
    bool packed;       // the source is compressed
    bool expand;       // expand while copying (only when packed too)
    bool readOnly;     // give the copy the read-only attribute
    bool backup;       // save an existing target first
    bool verify;       // required; the copy's size is compared with size
    int size;          // expected size in bytes
    int protocolCode;  // 16 for an ordinary entry, the protocol of a driver variant
    CObjEntry();
};

struct CKVEntry : CListElement {
    char key[255];
    char value[255];
    CKVEntry();
};

struct CListNode {
    CListElement* element;
    CListNode* next;
    CListNode* prev;
};

class CList {
public:
    CList();
    virtual ~CList();
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    virtual unsigned GetCount() const;
    // Reads the comma-separated sections of the file at path, in order; stops at the first
    // section that fails (elements read before stay).
    virtual bool FillListFromFile(const char* path, const char* sections);
    // With a text: the first element whose section name contains it; with null: the next one.
    virtual CListElement* GetFilesFromSection(const char* section);
    virtual CListElement* GetFirst() const;
    virtual CListElement* GetLast() const;
    virtual CListElement* GetAt(unsigned index) const;
    virtual CListNode* GetFirstNode() const;
    virtual CListNode* GetLastNode() const;
    virtual void Clear();
    virtual int GetError() const;
    virtual bool ScanLine(const char* section, const char* line) = 0;
    virtual bool AddElement(CListElement* element);
    virtual bool RemoveAll();
    virtual bool RemoveAt(unsigned index);
    virtual CListNode* GetNodeAt(unsigned index) const;

    bool FillListFromSection(const char* section);

protected:
    unsigned m_Count;
    int m_LastError;
    char m_Name[512];
    CListNode* m_Head;
    CListNode* m_Cursor;

private:
    // The node GetNodeAt found last and its index: the copy step and the file tests take the list
    // in order, and a walk from the head for each index made a list of a thousand files cost half
    // a million steps per pass. Forgotten when a node is removed.
    mutable CListNode* m_Found = nullptr;
    mutable unsigned m_FoundIndex = 0;
};

class CFNList : public CList {
public:
    CFNList();
    ~CFNList() override;
    bool ScanLine(const char* section, const char* line) override;
    // For each element of other in order, removes the first element of this list with the same
    // file name (case-sensitive); stops when this list becomes empty.
    virtual void RemoveFilesOf(const CFNList& other);
};

class CObjList : public CList {
public:
    CObjList();
    ~CObjList() override;
    bool ScanLine(const char* section, const char* line) override;
    virtual int GetSizeOfAllFiles() const;
    // The target directory of entry into buffer (size bytes); false for size 0 or no entry.
    virtual bool GetTargetDir(const CObjEntry* entry, size_t size, char* buffer) const;
    // The target directory of the entry at index joined with its target name.
    virtual bool GetTargetPath(unsigned index, size_t size, char* buffer) const;
    virtual void SetCardType(int type);
    // Appends the protocol variant of a passive controller's driver, made from entry.
    virtual bool AddDriverVariant(const CObjEntry* entry, int protocolCode);

private:
    int m_CardType;
};

class CKVList : public CList {
public:
    CKVList();
    ~CKVList() override;
    bool ScanLine(const char* section, const char* line) override;
};
