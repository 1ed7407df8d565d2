// The null forms of the member test: for every input sequence, forms that
// carry no motif (its letters shuffled with the dinucleotide counts kept,
// or background windows of its length), folded into candidate windows of a
// length range by the workers. One set serves the input and every control
// set of --auto: a control sequence is itself one more such form of the
// same input sequence.
#ifndef HELIXSIEVE_NULLFORMS_H
#define HELIXSIEVE_NULLFORMS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Sequence.h"

class AlignmentManager;
class Alphabet;
class Background;

class NullForms {
 public:
  // `count` forms of each of `letters` from `seed` (a stream per form
  // index); windows of `background` instead of shuffles when it is given.
  // They are read with the run's `alphabet`.
  NullForms(const std::vector<std::string>& letters, int count, std::uint64_t seed,
            const Background* background, const Alphabet& alphabet);
  ~NullForms();
  NullForms(const NullForms&) = delete;
  NullForms& operator=(const NullForms&) = delete;

  // Folds every form's windows that pass `tests` (replacing earlier ones),
  // on the workers of `run`, each with its engine.
  void Produce(const Sequence::WindowTests& tests, const AlignmentManager& run);
  // The forms of input sequence `index`.
  const std::vector<Sequence*>& GetForms(std::size_t index) const { return _forms[index]; }
  std::size_t CountSequences() const { return _forms.size(); }

 private:
  std::vector<std::vector<Sequence*>> _forms;
};

#endif
