// Nearest words to a mistyped one: an edit distance that counts a swap of neighbours as one
// slip, the closest candidates, and "did you mean ...?" built from them.
#ifndef VELTHOST_NEAREST_WORDS_H
#define VELTHOST_NEAREST_WORDS_H

#include <cstddef>
#include <string>
#include <vector>

// Edits that turn one text into the other: inserting, deleting or replacing a byte, or
// swapping two neighbouring bytes ("vaule" is one edit from "value").
std::size_t EditDistance(const std::string& a, const std::string& b);

// Up to three of the candidates closest to the word (letter case, blanks and small typing
// slips aside), nearest first; none when nothing is close.
std::vector<std::string> NearestWords(const std::vector<std::string>& candidates, const std::string& word);

// "did you mean Value?" with the nearest candidates, or empty when none is close.
std::string DidYouMean(const std::vector<std::string>& candidates, const std::string& word);

#endif // VELTHOST_NEAREST_WORDS_H
