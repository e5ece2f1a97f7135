// zevpack INPUT OUTPUT: packs the 7-bit message table source INPUT into the byte-pair form that
// the setup program reads, written to OUTPUT. Exit code 0 on success, 1 on any failure.

#include <cstdio>
#include <string>

#include "bytepair.h"

namespace {

bool ReadAll(const char* path, std::string* data)
{
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) data->append(buf, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

bool WriteAll(const char* path, const std::string& data)
{
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = (fclose(f) == 0) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: zevpack INPUT OUTPUT\n");
        return 1;
    }
    std::string text, packed, error;
    if (!ReadAll(argv[1], &text)) {
        fprintf(stderr, "zevpack: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!zevpack::Pack(text, &packed, &error)) {
        fprintf(stderr, "zevpack: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!WriteAll(argv[2], packed)) {
        fprintf(stderr, "zevpack: cannot write %s\n", argv[2]);
        remove(argv[2]);
        return 1;
    }
    return 0;
}
