// Background windows: the file read once, windows drawn by position.
#include "Background.h"

#include <algorithm>
#include <memory>

#include "DinucleotideShuffle.h"
#include "InputFile.h"
#include "LineReader.h"
#include "Sequence.h"

// Gathers every entry in memory, drops the empty ones and lets the constructor normalise the rest,
// so the length check below sees the final sequences.
Background Background::Load(const std::string& path, const std::vector<int>& inputLengths) {
  // Held by pointer so that only the opening stands inside the try while the file outlives it for
  // the reading loop.
  std::unique_ptr<InputFile> input;
  try {
    input = std::make_unique<InputFile>(path);
  } catch (const InputFile::OpenError& error) {
    throw Error("Could not read background file '" + path + "': " + error.what());
  }
  std::vector<std::string> sequences;
  std::string line;
  bool inEntry = false;
  while (LineReader::ReadLine(input->GetStream(), line)) {
    if (!line.empty() && line[0] == '>') {
      sequences.emplace_back();
      inEntry = true;
      continue;
    }
    // Text before the first '>' belongs to no entry and is skipped; a file without any header
    // therefore ends in the "holds no sequence" error.
    if (!inEntry) continue;
    for (char c : line)
      if (c != ' ' && c != '\t') sequences.back() += c;
  }
  // Asked once the loop has ended, so that a problem met while reading discards the entries
  // gathered so far.
  if (!input->GetProblem().empty())
    throw Error("Could not read background file '" + path + "': " + input->GetProblem());
  sequences.erase(std::remove_if(sequences.begin(), sequences.end(),
                                 [](const std::string& letters) { return letters.empty(); }),
                  sequences.end());
  if (sequences.empty())
    throw Error("Background file '" + path + "' holds no sequence.");
  Background background(std::move(sequences));
  if (!inputLengths.empty()) {
    // The shortest input decides: longer ones that no background sequence covers are accepted here
    // and shuffled in DrawLike.
    const int shortest = *std::min_element(inputLengths.begin(), inputLengths.end());
    if (!background.Covers(shortest))
      throw Error("Background file '" + path + "': every sequence is shorter than the input's (" +
                  "the longest has " + std::to_string(background._longest) +
                  " letters, the shortest input sequence " + std::to_string(shortest) + ").");
  }
  return background;
}

Background::Background(std::vector<std::string> sequences) : _sequences(std::move(sequences)) {
  for (std::string& letters : _sequences) {
    Sequence::UpperCaseLetters(letters);
    Sequence::ConvertLettersToDNA(letters);
    _longest = std::max(_longest, static_cast<int>(letters.size()));
  }
}

// Numbers the windows of all sequences in one row and draws one number. For 4 letters and
// sequences of 6, 3 and 5, there are 3 + 0 + 2 = 5 windows; pick 4 passes the first sequence,
// becomes 1, and takes the third from offset 1.
std::string Background::DrawLike(const std::string& letters, DinucleotideShuffle& random) const {
  const int length = static_cast<int>(letters.size());
  if (!Covers(length)) return random.Shuffle(letters);
  std::uint64_t windows = 0;
  for (const std::string& sequence : _sequences)
    if (static_cast<int>(sequence.size()) >= length)
      windows += static_cast<std::uint64_t>(sequence.size()) - static_cast<std::uint64_t>(length) + 1;
  std::uint64_t pick = random.DrawBelow(windows);
  for (const std::string& sequence : _sequences) {
    // Must skip the same sequences as the count above; the unsigned subtraction below would wrap
    // for a shorter one.
    if (static_cast<int>(sequence.size()) < length) continue;
    const std::uint64_t here =
        static_cast<std::uint64_t>(sequence.size()) - static_cast<std::uint64_t>(length) + 1;
    if (pick < here) return sequence.substr(static_cast<std::size_t>(pick), letters.size());
    pick -= here;
  }
  return random.Shuffle(letters);
}

std::vector<std::string> Background::MakeControlSet(const std::vector<std::string>& letters,
                                                    std::uint64_t seed, int index) const {
  // One generator serves the whole set in input order, so each window also depends on the draws
  // made for the sequences before it.
  DinucleotideShuffle random(DinucleotideShuffle::GetStreamSeed(seed, index));
  std::vector<std::string> set;
  set.reserve(letters.size());
  for (const std::string& sequence : letters) set.push_back(DrawLike(sequence, random));
  return set;
}
