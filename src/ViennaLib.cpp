// Folding engine adapter over helixfold.
#include "ViennaLib.h"

#include <cstring>

#include <helixfold/helixfold.h>

// Each call goes straight to helixfold; the shared object holds no data of its own and is made on
// first request.
ViennaLib* ViennaLib::_instance = nullptr;

ViennaLib* ViennaLib::GetSharedInstance() {
  if (_instance == nullptr) _instance = new ViennaLib();
  return _instance;
}

// Deleting null does nothing and the pointer is cleared, so a second call does no harm.
void ViennaLib::DestroyInstance() {
  delete _instance;
  _instance = nullptr;
}

float ViennaLib::Fold(const char* letters, char* structure) const {
  return helixfold::Fold(letters, structure);
}

char* ViennaLib::ConvertToCompact(const std::string& structure) const {
  std::string coarse = helixfold::CoarseGrained(structure);
  // One byte more for the closing null: 5 characters need 6, and memcpy takes the null over from
  // c_str().
  char* copy = new char[coarse.size() + 1];
  std::memcpy(copy, coarse.c_str(), coarse.size() + 1);
  return copy;
}

float ViennaLib::CalcEnergy(const std::string& letters, const std::string& structure) const {
  return helixfold::EnergyOfStructure(letters.c_str(), structure.c_str());
}

void ViennaLib::SetNoLonelyPairs(bool on) const { helixfold::SetNoLonelyPairs(on); }

void ViennaLib::InitializeFold(int length) const { helixfold::InitializeFold(length); }

void ViennaLib::FreeArrays() const { helixfold::FreeArrays(); }
