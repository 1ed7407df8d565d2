// The results report formatted by the workers: the same bytes as the report
// written by one thread, for every worker count and batch size, with and
// without the aligned strings of -v, on the final profiles of real searches.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../bench/PlantedInput.h"
#include "AlignmentManager.h"
#include "Profile.h"
#include "ResultsFileWriter.h"
#include "SearchSettings.h"
#include "WorkerPool.h"

namespace {

TEST(ResultsReport, WorkersWriteTheReportOneThreadWrites) {
  std::vector<AlignmentManager::SequenceText> sequences;
  for (const planted::Entry& entry : planted::Generate(31, 30, 200, false))
    sequences.push_back({entry.name, entry.letters});
  for (bool verbose : {false, true}) {
    SearchSettings settings;
    settings.inputFileName = "planted.fa";
    settings.writeResults = false;
    settings.maxProfiles = 40;
    std::ostringstream messages;
    AlignmentManager run(settings, sequences, messages);
    ResultsFileWriter::Settings report;
    report.inputFileName = settings.inputFileName;
    report.verbose = verbose;
    report.randomOrder = true;
    const ResultsFileWriter writer(report);
    int checked = 0;
    run.SetFinalProfilesHandler([&](const std::vector<Profile*>& final, int) {
      std::vector<Profile*> profiles = final;
      ASSERT_GT(profiles.size(), 10u);
      std::ostringstream alone;
      writer.WriteReport(profiles, 17, alone);
      for (int workers : {1, 3, 8}) {
        WorkerPool pool(workers);
        // One profile a batch, batches of several, one batch for all.
        for (std::size_t batch : {std::size_t{1}, std::size_t{70},
                                  ResultsFileWriter::kRegionsPerBatch}) {
          std::ostringstream together;
          writer.WriteReport(profiles, 17, together, pool, batch);
          EXPECT_EQ(together.str(), alone.str())
              << "verbose " << verbose << ", " << workers << " workers, batch " << batch;
          ++checked;
        }
      }
    });
    run.FindBestProfiles();
    EXPECT_EQ(checked, 9) << "verbose " << verbose;
  }
}

}  // namespace
