#pragma once
// Byte-pair packing of the message table: the most frequent pair of adjacent symbols is
// replaced by a new code, again and again, up to 127 codes. The image is: one byte 128 + n,
// the n pairs (two bytes each), then the text with the codes.

#include <string>

namespace zevpack {

const int kMaxPairs = 127;
// The program's reader takes a code apart only while fewer than 15 bytes wait on its stack of 16
// (it pushes both bytes of the pair, then takes the first). A code read from the text may
// therefore have a "left depth" of at most 15, where a pair's left depth is
// max(1 + left depth of its first byte, left depth of its second byte), a plain byte's 0.
const int kMaxLeftDepth = 15;

// Packs text, whose bytes must all be below 128. False, with the reason in error, otherwise.
bool Pack(const std::string& text, std::string* packed, std::string* error);

}  // namespace zevpack
