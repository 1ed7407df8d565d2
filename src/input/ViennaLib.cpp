// Folding engine adapter over helixfold: an engine object folds with a
// helixfold context of its own, the shared instance with helixfold's
// process-wide state.
#include "ViennaLib.h"

#include <cstring>

#include <helixfold/helixfold.h>

// Stays null until the first GetSharedInstance call and is null again after DestroyInstance.
ViennaLib* ViennaLib::_instance = nullptr;

// Leaves _context null, which the non-static members below test to choose helixfold's free
// functions over a context's own methods.
ViennaLib::ViennaLib() = default;

ViennaLib::ViennaLib(bool noLonelyPairs)
    : _context(std::make_unique<helixfold::FoldContext>(noLonelyPairs)) {}

// Defaulted here and not in the header, where FoldContext is only forward-declared: unique_ptr
// needs the complete type to delete it.
ViennaLib::~ViennaLib() = default;

ViennaLib* ViennaLib::GetSharedInstance() {
  if (_instance == nullptr) _instance = new ViennaLib();
  return _instance;
}

// Pointers handed out earlier dangle after this, while the next GetSharedInstance builds a new
// object. The shared object has no context, so deleting it leaves helixfold's process-wide state
// as it was.
void ViennaLib::DestroyInstance() {
  delete _instance;
  _instance = nullptr;
}

float ViennaLib::Fold(const char* letters, char* structure) const {
  return _context ? _context->Fold(letters, structure) : helixfold::Fold(letters, structure);
}

void ViennaLib::FoldWindowStretch(
    const std::string& letters, int stretch, int minLength, int maxLength,
    const std::function<bool(int start, int length)>& skip,
    const std::function<void(int start, int length, const char* structure, float energy)>& visit)
    const {
  // Unpacks helixfold's Window into plain arguments, so callers of `visit` need no helixfold
  // header.
  const auto visitWindow = [&visit](const helixfold::Window& window) {
    visit(window.start, window.length, window.structure, window.energy);
  };
  if (_context)
    _context->FoldWindowStretch(letters, stretch, minLength, maxLength, skip, visitWindow);
  else
    helixfold::FoldWindowStretch(letters, stretch, minLength, maxLength, skip, visitWindow);
}

int ViennaLib::CountWindowStretches(int length, int minLength, int maxLength) {
  return helixfold::CountWindowStretches(length, minLength, maxLength);
}

int ViennaLib::StretchStarts() { return helixfold::kStretchStarts; }

char* ViennaLib::ConvertToCompact(const std::string& structure) {
  std::string coarse = helixfold::CoarseGrained(structure);
  // One byte more for the terminating null, which the memcpy copies too: a coarse string of 5
  // characters takes 6 bytes.
  char* copy = new char[coarse.size() + 1];
  std::memcpy(copy, coarse.c_str(), coarse.size() + 1);
  return copy;
}

float ViennaLib::CalcEnergy(const std::string& letters, const std::string& structure) {
  return CalcEnergy(letters, structure, nullptr);
}

float ViennaLib::CalcEnergy(const std::string& letters, const std::string& structure,
                            std::string* warnings) {
  int energy = 0;
  const helixfold::EvalStatus status =
      helixfold::TryEnergyOfStructure(letters, structure, &energy, warnings);
  // Checked before the conversion, so a failed evaluation throws and its `energy` never reaches
  // the caller as a result.
  if (status != helixfold::EvalStatus::Ok)
    throw MalformedStructureException(helixfold::EvalFailureMessage(status, structure));
  return helixfold::EnergyToKcal(energy);
}

std::string ViennaLib::DescribeModel() const {
  return _context ? _context->DescribeModel() : helixfold::DescribeModel();
}

// Const although it changes the engine, since a const unique_ptr still gives access to a mutable
// context. On the shared instance the switch is process-wide.
void ViennaLib::SetNoLonelyPairs(bool on) const {
  if (_context)
    _context->SetNoLonelyPairs(on);
  else
    helixfold::SetNoLonelyPairs(on);
}

bool ViennaLib::GetNoLonelyPairs() const {
  return _context ? _context->GetNoLonelyPairs() : helixfold::GetNoLonelyPairs();
}

void ViennaLib::InitializeFold(int length) const {
  if (_context)
    _context->InitializeFold(length);
  else
    helixfold::InitializeFold(length);
}

void ViennaLib::FreeArrays() const {
  if (_context)
    _context->FreeArrays();
  else
    helixfold::FreeArrays();
}
