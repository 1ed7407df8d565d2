// Null forms: drawn once, folded once per length range.
#include "NullForms.h"

#include "AlignmentManager.h"
#include "Background.h"
#include "DinucleotideShuffle.h"
#include "WorkerPool.h"

namespace {
// Streams of the member test's forms, apart from those of the control sets
// (which count from 0 up).
constexpr std::uint64_t kFormStreams = 0x6d656d6265727300ull;
}  // namespace

NullForms::NullForms(const std::vector<std::string>& letters, int count, std::uint64_t seed,
                     const Background* background, const Alphabet& alphabet) {
  // Sized even when count is zero, so GetForms gives an empty list for each input sequence.
  _forms.resize(letters.size());
  for (int f = 0; f < count; ++f) {
    // One stream serves form f of every sequence in turn, so its draws depend on the order of
    // letters; raising count leaves the earlier forms unchanged.
    DinucleotideShuffle random(
        DinucleotideShuffle::GetStreamSeed(seed, kFormStreams + static_cast<std::uint64_t>(f)));
    for (std::size_t s = 0; s < letters.size(); ++s) {
      const std::string form =
          background != nullptr ? background->DrawLike(letters[s], random) : random.Shuffle(letters[s]);
      _forms[s].push_back(Sequence::CreateControl("null form", form, alphabet));
    }
  }
}

NullForms::~NullForms() {
  for (auto& forms : _forms)
    for (Sequence* form : forms) delete form;
}

void NullForms::Produce(const Sequence::WindowTests& tests, const AlignmentManager& run) {
  struct Piece {
    Sequence* form;
    int stretch;
  };
  std::vector<Piece> pieces;
  std::vector<Sequence*> all;
  for (auto& forms : _forms)
    for (Sequence* form : forms) {
      form->RemoveCandidates();
      all.push_back(form);
    }
  // Every slot exists before the workers start: each piece writes only its own, so no lock is
  // needed and no vector grows meanwhile.
  std::vector<std::vector<Sequence::StretchCandidates>> produced(all.size());
  for (std::size_t k = 0; k < all.size(); ++k) {
    const int stretches = all[k]->CountStretches(tests);
    produced[k].resize(static_cast<std::size_t>(stretches));
    for (int stretch = 0; stretch < stretches; ++stretch) pieces.push_back({all[k], stretch});
  }
  // Runs parallel to pieces: with stretch counts 2 and 3, owner is 0 0 1 1 1, and piece 3 fills
  // produced[1][1].
  std::vector<std::size_t> owner;
  for (std::size_t k = 0; k < all.size(); ++k)
    for (std::size_t s = 0; s < produced[k].size(); ++s) owner.push_back(k);
  try {
    run.GetWorkerPool().Run(pieces.size(), [&](std::size_t index, int worker) {
      const Piece& piece = pieces[index];
      produced[owner[index]][static_cast<std::size_t>(piece.stretch)] =
          piece.form->ProduceStretchCandidates(piece.stretch, tests, run.GetEngine(worker));
    });
  } catch (...) {
    // Nothing has been adopted yet, so finished stretches are discarded here; the forms stay
    // without candidates, their earlier ones being already removed.
    for (auto& candidates : produced) Sequence::DiscardCandidates(candidates);
    throw;
  }
  // Adopting in form and stretch order keeps the result independent of which worker finished
  // first.
  for (std::size_t k = 0; k < all.size(); ++k) all[k]->AdoptCandidates(produced[k]);
}
