#pragma once
// Formats a text taken from the message table with arguments of the program. The table is a
// data file, so its texts are never handed to printf as formats: each conversion (%s, %d, %i,
// %u, %x, %X, %c, with an optional "l" and width such as %04u) takes the next argument and is
// written by us; "%%" gives "%"; a conversion without an argument left, or of another kind,
// is copied unchanged. The result is cut to size - 1 characters.

#include <cstddef>
#include <initializer_list>

struct FormatArg {
    FormatArg(const char* text) : isText(true), text(text ? text : ""), number(0) {}
    FormatArg(int n) : isText(false), text(nullptr), number(n) {}
    FormatArg(unsigned n) : isText(false), text(nullptr), number(static_cast<long long>(n)) {}
    FormatArg(long n) : isText(false), text(nullptr), number(n) {}
    bool isText;
    const char* text;
    long long number;
};

void FormatMessageArgs(char* out, size_t size, const char* format, std::initializer_list<FormatArg> args);
