#include "CandidatesAhead.h"

#include <algorithm>

#include "SearchWorkers.h"

void CandidatesAhead::Reach(std::size_t index) {
  if (_ahead.empty() || _ahead.front().index != index) {
    Drop();
    _next = index;
  }
  HandOut();
  Ahead& ahead = _ahead.front();
  for (const std::shared_ptr<WorkerPool::Background>& work : ahead.works) _pool.Wait(*work);
  Sequence* sequence = _order[index];
  _stretchesAhead -= std::max<std::size_t>(ahead.stretches.size(), 1);
  _production.ApplyMask(sequence, ahead.stretches);
  sequence->AdoptCandidates(ahead.stretches);
  _ahead.pop_front();
  HandOut();
}

void CandidatesAhead::HandOut() {
  const std::size_t workers = static_cast<std::size_t>(_pool.CountWorkers());
  const std::size_t wanted = workers * kPiecesPerWorker;
  while (_next < _order.size() && (_ahead.empty() || (workers > 1 && _stretchesAhead < wanted))) {
    Sequence* sequence = _order[_next];
    // A slot for every stretch; none is added once the works are out.
    Ahead& ahead = _ahead.emplace_back();
    ahead.index = _next++;
    // As one production: hand-picked or earlier regions are never replaced.
    const int stretches =
        sequence->CountRegions() > 0 ? 0 : sequence->CountStretches(_production.GetTests());
    ahead.stretches.resize(static_cast<std::size_t>(std::max(stretches, 0)));
    // A sequence without stretches still counts as one.
    _stretchesAhead += std::max<std::size_t>(ahead.stretches.size(), 1);
    for (int stretch = 0; stretch < stretches; ++stretch) {
      Sequence::StretchCandidates* slot = &ahead.stretches[static_cast<std::size_t>(stretch)];
      // Each worker folds with its own engine.
      ahead.works.push_back(_pool.Submit([this, sequence, stretch, slot](int worker) {
        *slot = _production.ProduceStretch(*sequence, stretch, worker);
      }));
    }
  }
}

void CandidatesAhead::Drop() {
  for (Ahead& ahead : _ahead) {
    for (const std::shared_ptr<WorkerPool::Background>& work : ahead.works)
      _pool.Withdraw(*work);
    Sequence::DiscardCandidates(ahead.stretches);
  }
  _ahead.clear();
  _stretchesAhead = 0;
}
