// Folding engine adapter over helixfold.
#include "ViennaLib.h"

#include <cstring>

#include <helixfold/helixfold.h>

ViennaLib* ViennaLib::_instance = nullptr;

ViennaLib* ViennaLib::GetSharedInstance() {
  if (_instance == nullptr) _instance = new ViennaLib();
  return _instance;
}

void ViennaLib::DestroyInstance() {
  delete _instance;
  _instance = nullptr;
}

float ViennaLib::Fold(const char* letters, char* structure) const {
  return helixfold::Fold(letters, structure);
}

void ViennaLib::FoldWindowStretch(
    const std::string& letters, int stretch, int minLength, int maxLength,
    const std::function<bool(int start, int length)>& skip,
    const std::function<void(int start, int length, const char* structure, float energy)>& visit)
    const {
  helixfold::FoldWindowStretch(letters, stretch, minLength, maxLength, skip,
                               [&visit](const helixfold::Window& window) {
                                 visit(window.start, window.length, window.structure,
                                       window.energy);
                               });
}

int ViennaLib::CountWindowStretches(int length, int minLength, int maxLength) const {
  return helixfold::CountWindowStretches(length, minLength, maxLength);
}

int ViennaLib::StretchStarts() { return helixfold::kStretchStarts; }

char* ViennaLib::ConvertToCompact(const std::string& structure) const {
  std::string coarse = helixfold::CoarseGrained(structure);
  char* copy = new char[coarse.size() + 1];
  std::memcpy(copy, coarse.c_str(), coarse.size() + 1);
  return copy;
}

float ViennaLib::CalcEnergy(const std::string& letters, const std::string& structure) const {
  return CalcEnergy(letters, structure, nullptr);
}

float ViennaLib::CalcEnergy(const std::string& letters, const std::string& structure,
                            std::string* warnings) const {
  int energy = 0;
  const helixfold::EvalStatus status =
      helixfold::TryEnergyOfStructure(letters, structure, &energy, warnings);
  if (status != helixfold::EvalStatus::Ok)
    throw MalformedStructureException(helixfold::EvalFailureMessage(status, structure));
  return helixfold::EnergyToKcal(energy);
}

std::string ViennaLib::DescribeModel() const { return helixfold::DescribeModel(); }

void ViennaLib::SetNoLonelyPairs(bool on) const { helixfold::SetNoLonelyPairs(on); }

void ViennaLib::InitializeFold(int length) const { helixfold::InitializeFold(length); }

void ViennaLib::FreeArrays() const { helixfold::FreeArrays(); }
