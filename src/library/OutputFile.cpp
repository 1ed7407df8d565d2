// Output files of a library run's findings: the command line's writers,
// opened when made and written from the findings once.
#include <memory>

#include "FindingsData.h"
#include "HtmlWriter.h"
#include "StockholmWriter.h"
#include "TableWriter.h"

namespace helixsieve {

// Holds the writer through its base class, so the calls below are the same for every format.
struct OutputFile::File {
  std::unique_ptr<MotifWriter> writer;
};

OutputFile::OutputFile(Format format, const std::string& path, const Settings& settings)
    : _file(std::make_unique<File>()) {
  // Making a writer can already fail. Callers of the library see its own Error with the writer's
  // text and kind Output, the same as from Write.
  try {
    switch (format) {
      case Format::Stockholm:
        _file->writer = std::make_unique<StockholmWriter>(path, settings.stockholmTop);
        break;
      case Format::Table:
        _file->writer = std::make_unique<TableWriter>(path, settings.refine);
        break;
      case Format::Page:
        _file->writer = std::make_unique<HtmlWriter>(path, settings.stockholmTop);
        break;
    }
  } catch (const MotifWriter::OutputError& error) {
    throw Error(Error::Kind::Output, error.what());
  }
}

// File is complete only from its definition above, and destroying or replacing what the pointer
// owns needs the whole type, so these members are defaulted here and not in the class.
OutputFile::~OutputFile() = default;
OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&&) noexcept = default;

void OutputFile::Write(const Findings& findings) {
  try {
    _file->writer->Write(findings._data->run);
  } catch (const MotifWriter::OutputError& error) {
    throw Error(Error::Kind::Output, error.what());
  }
}

const std::string& OutputFile::GetPath() const { return _file->writer->GetPath(); }

std::string OutputFile::GetDescription() const { return _file->writer->GetDescription(); }

bool OutputFile::HoldsMotifs() const { return _file->writer->HoldsContent(); }

}  // namespace helixsieve
