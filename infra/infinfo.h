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

    CFNList* m_AllFilesList;
    CFNList* m_KillThemList;
};
