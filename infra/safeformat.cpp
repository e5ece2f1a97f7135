/*
 * Expands a message in one left-to-right pass: plain runs are copied, and each recognised
 * conversion takes the next argument, which WriteArg renders into a scratch buffer through a
 * format it builds itself. All message output goes through put, which cuts at the buffer's end and
 * keeps it terminated.
 */
#include "infra/safeformat.h"

#include <cstdio>
#include <cstring>

#include "infra/textutil.h"

namespace {

// Writes one conversion (c = d, i, u, x, X, c or s) of arg with the given width and zero flag.
void WriteArg(char* piece, size_t size, char c, bool zeroPad, int width, const FormatArg& arg)
{
    char spec[16];
    if (c == 's' || c == 'c' || arg.isText) {
        const char* text = arg.isText ? arg.text : "";
        char single[2] = {static_cast<char>(arg.number), '\0'};
        if (c == 'c' && !arg.isText) text = single;
        snprintf(spec, sizeof spec, "%%%ds", width);
        snprintf(piece, size, spec, text);
        return;
    }
    snprintf(spec, sizeof spec, zeroPad ? "%%0%dll%c" : "%%%dll%c", width, c == 'i' ? 'd' : c);
    // Narrowing to unsigned first keeps 32 bits: -1 under %x gives ffffffff, not sixteen f's.
    if (c == 'u' || c == 'x' || c == 'X')
        snprintf(piece, size, spec, static_cast<unsigned long long>(static_cast<unsigned>(arg.number)));
    else
        snprintf(piece, size, spec, arg.number);
}

}  // namespace

void FormatMessageArgs(char* out, size_t size, const char* format, std::initializer_list<FormatArg> args)
{
    if (!out || size == 0) return;
    out[0] = '\0';
    if (!format) return;
    const FormatArg* next = args.begin();
    size_t used = 0;
    auto put = [&](const char* text, size_t len) {
        if (used + 1 >= size) return;
        size_t room = size - 1 - used;
        if (len > room) len = room;
        memcpy(out + used, text, len);
        used += len;
        out[used] = '\0';
    };
    for (const char* p = format; *p;) {
        if (*p != '%') {
            size_t len = strcspn(p, "%");
            put(p, len);
            p += len;
            continue;
        }
        if (p[1] == '%') {
            put("%", 1);
            p += 2;
            continue;
        }
        // %[0][width][l]conversion
        const char* q = p + 1;
        bool zeroPad = *q == '0';
        if (zeroPad) ++q;
        // The loop stops once width reaches 100, so width is at most 999 and fits piece; in %1234d
        // the 4 is then no conversion and the percent sign is copied.
        int width = 0;
        while (*q >= '0' && *q <= '9' && width < 100) width = width * 10 + (*q++ - '0');
        if (*q == 'l') ++q;
        char c = *q;
        // c is tested first because strchr also finds the terminating zero, and stepping past that
        // would leave the string.
        if (c && strchr("sdiuxXc", c) && next != args.end()) {
            char piece[1024];
            WriteArg(piece, sizeof piece, c, zeroPad, width, *next++);
            put(piece, strlen(piece));
            p = q + 1;
        } else {
            put(p, 1);  // not ours to interpret: copied as it stands
            ++p;
        }
    }
}
