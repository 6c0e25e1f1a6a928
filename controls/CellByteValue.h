// How a hex cell's text reads as a byte value, apart from the window that
// holds the text, so that it can be tried on any text.
#pragma once

// -1 for an empty text (length 0); otherwise the text read as a 32-bit strtoul reads
// it in base 16 (blanks, a sign, a 0x prefix, then hex digits up to the
// first other character), as a signed 32-bit number.
// The text is read up to its first character 0.
int CellByteValue(const char* text, int length);
