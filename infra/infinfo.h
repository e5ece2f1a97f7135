#pragma once
// The file lists of a controller type's INF file on the medium: every file of its file
// sections, and the same less those that the type's keep section names.

#include "infra/lists.h"

class CInfInfo {
public:
    CInfInfo();
    virtual ~CInfInfo();
    CInfInfo(const CInfInfo&) = delete;
    CInfInfo& operator=(const CInfInfo&) = delete;
    // Reads the INF file infName of the program directory; true also when it does not exist.
    virtual bool GetInformation(const char* infName);
    // The error code of the list that made GetInformation fail (the codes of the section lists: 1006
    // for a line that is not valid, such as a name that leads out of its directory), or 0.
    int GetListError() const { return m_ListError; }

    CFNList* m_AllFilesList;
    CFNList* m_KillThemList;

private:
    int m_ListError;
};
