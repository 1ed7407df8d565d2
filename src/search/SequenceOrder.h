// The order in which the progressive search takes the sequences: shuffled
// by "-r", and with skips allowed, a start from two that carry the motif.
#ifndef HELIXSIEVE_SEQUENCEORDER_H
#define HELIXSIEVE_SEQUENCEORDER_H

#include <vector>

class Sequence;
struct SearchContext;

// Shuffles `sequences` with the numbers srandom/random would draw from
// `seed` (the time when negative), from a generator of the search's own;
// returns `seed`.
long RandomizeSequences(std::vector<Sequence*>& sequences, long seed);

// With skips allowed: a search that must start from its first two
// sequences finds nothing when they do not carry the motif. Of a few
// candidate sequences (their candidates produced now), the two whose
// windows fit each other best, with a third fitting both, move to the
// front; the others keep their order, those the mask takes letters out of
// last.
void ChooseStartPair(const SearchContext& context, std::vector<Sequence*>& sequences);

#endif
