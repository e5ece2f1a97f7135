// The section list files of the medium: the file lists of the INF files, the key and value list
// of setup.ini's card type section, and lines of its copy list. The first bytes name the
// sections asked for (as setup.ini names them), the rest is the file.

#include <cstdint>
#include <string>

#include "fuzzsupport.h"
#include "infra/lists.h"
#include "infra/listscan.h"

namespace {

// The copy list's line scanner inside the list machinery; the copy list itself also measures
// the medium's files and knows the controller types, which are not the reader's business.
class CopyLines : public CList {
public:
    bool ScanLine(const char* section, const char* line) override
    {
        (void)section;
        ObjLineFields fields;
        return ScanObjLine(line, &fields);
    }
};

void Walk(CList& list, const char* path, const std::string& sections, const std::string& lookFor)
{
    list.FillListFromFile(path, sections.c_str());
    for (unsigned i = 0; i < list.GetCount(); ++i) list.GetAt(i);
    for (CListElement* e = list.GetFilesFromSection(lookFor.c_str()); e; e = list.GetFilesFromSection(nullptr)) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzz::ScratchFile file("sectionlists");
    FuzzedDataProvider input(data, size);
    std::string sections = fuzz::Text(input, 600);
    std::string lookFor = fuzz::Text(input, 40);
    std::string rest = input.ConsumeRemainingBytesAsString();
    if (!file.Write(rest.data(), rest.size())) return 0;

    CFNList files;
    Walk(files, file.Path(), sections, lookFor);
    CFNList kept;
    Walk(kept, file.Path(), lookFor, sections);
    files.RemoveFilesOf(kept);

    CKVList values;
    Walk(values, file.Path(), sections, lookFor);
    CopyLines copy;
    Walk(copy, file.Path(), sections, lookFor);
    return 0;
}
