// Searches through the built program: progressive and exhaustive runs on a
// small input with a planted stem-loop, their messages, the results file
// and its reports, and the runs that stop before any report.
//
// The expected files of tests/data/search were written by the program once
// and checked by hand (see the README there); the tests also check the
// properties that matter: reports per run, regions per profile, order by
// score, header lines.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_front_support.h"

namespace {

using front_test::ReadFile;
using front_test::RunProgram;
using front_test::ScratchDir;

std::string SearchFixture(const std::string& name) {
  return ReadFile(std::string(HELIXSIEVE_TEST_DATA) + "/search/" + name);
}

// One run in a fresh working directory; the input files are copied there so
// that the report names them without a path.
struct SearchRun {
  int status = -1;
  std::string out;      // with the results file's name made "results_PID.hxs"
  std::string results;  // content of results_<pid>.hxs, empty when none
  bool hasResults = false;
};

// Positions of the names "results_<digits>.hxs" in `text`, with their lengths.
std::vector<std::pair<size_t, size_t>> ResultsNames(const std::string& text) {
  std::vector<std::pair<size_t, size_t>> found;
  const std::string prefix = "results_", suffix = ".hxs";
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
    size_t end = at + prefix.size();
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end > at + prefix.size() && text.compare(end, suffix.size(), suffix) == 0)
      found.emplace_back(at, end + suffix.size() - at);
  }
  return found;
}

SearchRun Search(const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& inputs) {
  ScratchDir dir;
  for (const auto& [name, content] : inputs) dir.Write(name, content);
  const front_test::RunResult raw = RunProgram(dir, arguments);
  SearchRun run;
  run.status = raw.status;
  // Searches write nothing on the error stream; in the sanitizer build a
  // fault or a leak of the program would show there.
  EXPECT_EQ(raw.err, "");
  std::vector<std::string> found;
  for (const std::string& name : front_test::FileNames(dir)) {
    const auto names = ResultsNames(name);
    if (names.size() == 1 && names[0].first == 0 && names[0].second == name.size())
      found.push_back(name);
  }
  EXPECT_LE(found.size(), 1u) << "one results file per process";
  if (!found.empty()) {
    run.hasResults = true;
    run.results = ReadFile(dir.Path() / found[0]);
  }
  // Every mention on standard output names that very file.
  run.out = raw.out;
  const auto mentions = ResultsNames(raw.out);
  for (auto it = mentions.rbegin(); it != mentions.rend(); ++it) {
    EXPECT_EQ(raw.out.substr(it->first, it->second), found.empty() ? "" : found[0]);
    run.out.replace(it->first, it->second, "results_PID.hxs");
  }
  return run;
}

const char kSavedLine[] = "Results have been saved to file 'results_PID.hxs'.\n";

// `out` of a single search without its last line, the results file's notice:
// a run of several searches says it once, after the last.
std::string WithoutSavedLine(const std::string& out) {
  const std::size_t at = out.rfind(kSavedLine);
  EXPECT_EQ(at + std::strlen(kSavedLine), out.size()) << out;
  return out.substr(0, at);
}

SearchRun SearchPlanted(std::vector<std::string> options) {
  options.insert(options.begin(), {"-f", "planted4.fa"});
  return Search(options, {{"planted4.fa", SearchFixture("planted4.fa")}});
}

// What a report says about one profile.
struct ReportedProfile {
  unsigned rank = 0;
  float score = 0.0f;
  unsigned total = 0, known = 0, unknown = 0;
  std::vector<std::string> names;    // sequences of the known regions
  std::vector<std::string> regions;  // their letters
};

struct Report {
  std::string text;
  std::vector<std::string> header;  // lines before "Best profiles:"
  std::vector<ReportedProfile> profiles;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Splits a results file into its reports and reads each report's profiles.
std::vector<Report> Reports(const std::string& results) {
  std::vector<Report> reports;
  size_t start = results.find("ALIGNMENT RESULTS");
  while (start != std::string::npos) {
    const size_t next = results.find("ALIGNMENT RESULTS", start + 1);
    Report report;
    report.text = results.substr(start, next == std::string::npos ? next : next - start);
    bool inProfiles = false;
    const std::vector<std::string> lines = Lines(report.text);
    for (size_t k = 0; k < lines.size(); ++k) {
      const std::string& line = lines[k];
      unsigned rank = 0, total = 0, known = 0, unknown = 0;
      float score = 0.0f;
      if (!inProfiles) {
        if (line == "Best profiles:") {
          inProfiles = true;
        } else {
          report.header.push_back(line);
        }
      } else if (std::sscanf(line.c_str(), "Profile %u. Score: %f", &rank, &score) == 2) {
        report.profiles.emplace_back();
        report.profiles.back().rank = rank;
        report.profiles.back().score = score;
      } else if (report.profiles.empty()) {
        ADD_FAILURE() << "a line before the first profile: " << line;
      } else if (std::sscanf(line.c_str(), "%u Sequences used (Known: %u Unknown: %u):", &total,
                             &known, &unknown) == 3) {
        ReportedProfile& profile = report.profiles.back();
        profile.total = total;
        profile.known = known;
        profile.unknown = unknown;
      } else if (!line.empty() && line[0] == '>' && k + 1 < lines.size()) {
        report.profiles.back().names.push_back(line.substr(1));
        report.profiles.back().regions.push_back(lines[k + 1]);
      }
    }
    reports.push_back(report);
    start = next;
  }
  return reports;
}

// Ranks 1, 2, ... in list order, scores from the highest down, and in every
// profile `known` regions, each of another sequence.
void ExpectRankedProfiles(const Report& report, unsigned known) {
  ASSERT_FALSE(report.profiles.empty());
  for (size_t k = 0; k < report.profiles.size(); ++k) {
    const ReportedProfile& profile = report.profiles[k];
    SCOPED_TRACE("profile " + std::to_string(k + 1));
    EXPECT_EQ(profile.rank, k + 1);
    if (k > 0) {
      EXPECT_LE(profile.score, report.profiles[k - 1].score);
    }
    EXPECT_EQ(profile.known, known);
    EXPECT_EQ(profile.names.size(), known);
    EXPECT_EQ(std::set<std::string>(profile.names.begin(), profile.names.end()).size(), known);
  }
}

std::string HeaderText(const Report& report) {
  std::string text;
  for (const std::string& line : report.header) text += line + "\n";
  return text;
}

const char kDefaultSettings[] =
    "Input file: planted4.fa\n"
    "Number of profiles saved at each step: 100\n"
    "Max number of profiles originating from the same profile (or region): 10\n"
    "Region minimum length: 20\n"
    "Region maximum length: 40\n"
    "Energy threshold: default\n"
    "Max difference in length between regions: 10\n";

// Names of the "Processing sequence: " lines, in order.
std::vector<std::string> ProcessingOrder(const std::string& out) {
  std::vector<std::string> names;
  const std::string mark = "Processing sequence: ";
  for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
    const size_t end = out.find(" (", at);
    names.push_back(out.substr(at + mark.size(), end - at - mark.size()));
  }
  return names;
}

// The values of the "Best score: " lines, in order.
std::vector<std::string> BestScores(const std::string& out) {
  std::vector<std::string> scores;
  const std::string mark = "Best score: ";
  for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1))
    scores.push_back(out.substr(at + mark.size(), out.find('\n', at) - at - mark.size()));
  return scores;
}

// The planted motif's span in a sequence: [start, end) of the truth file.
struct Motif {
  std::string letters;  // the whole sequence, DNA letters
  int start, end;
};

std::map<std::string, Motif> PlantedMotifs() {
  std::map<std::string, std::string> letters;
  std::string name;
  for (const std::string& line : Lines(SearchFixture("planted4.fa"))) {
    if (!line.empty() && line[0] == '>') {
      name = line.substr(1);
    } else {
      letters[name] += line;
    }
  }
  std::map<std::string, Motif> motifs;
  for (const std::string& line : Lines(SearchFixture("planted4.truth.tsv"))) {
    std::istringstream fields(line);
    std::string sequence, start, end;
    std::getline(fields, sequence, '\t');
    std::getline(fields, start, '\t');
    std::getline(fields, end, '\t');
    if (sequence == "name") continue;
    std::string dna = letters.at(sequence);
    std::replace(dna.begin(), dna.end(), 'U', 'T');
    motifs[sequence] = {dna, std::stoi(start), std::stoi(end)};
  }
  return motifs;
}

TEST(Search, DefaultRunFindsThePlantedStemLoop) {
  const SearchRun run = SearchPlanted({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, SearchFixture("default.stdout"));
  ASSERT_TRUE(run.hasResults);
  EXPECT_EQ(run.results, SearchFixture("default.hxs"));

  const std::vector<Report> reports = Reports(run.results);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(HeaderText(reports[0]),
            std::string("ALIGNMENT RESULTS\n") + kDefaultSettings + "Random alignment: no\n\n");
  ExpectRankedProfiles(reports[0], 4);
  // Every region of the best profile overlaps its sequence's planted motif.
  const std::map<std::string, Motif> motifs = PlantedMotifs();
  const ReportedProfile& best = reports[0].profiles[0];
  for (size_t k = 0; k < best.names.size(); ++k) {
    std::string region = best.regions[k];
    for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const Motif& motif = motifs.at(best.names[k]);
    const size_t at = motif.letters.find(region);
    ASSERT_NE(at, std::string::npos) << best.names[k];
    EXPECT_LT(static_cast<int>(at), motif.end) << best.names[k];
    EXPECT_GT(static_cast<int>(at + region.size()), motif.start) << best.names[k];
  }
}

TEST(Search, RepeatedRunsAppendOneReportEach) {
  const SearchRun run = SearchPlanted({"-i", "3"});
  EXPECT_EQ(run.status, 0);
  const std::string once = SearchFixture("default.stdout");
  const std::string told = WithoutSavedLine(once);
  EXPECT_EQ(run.out,
            "\nITERATION 1\n" + told + "\nITERATION 2\n" + told + "\nITERATION 3\n" + once);
  const std::string report = SearchFixture("default.hxs");
  EXPECT_EQ(run.results, report + report + report);
}

TEST(Search, ShuffledOrderIsReportedWithItsSeed) {
  const SearchRun run = SearchPlanted({"-r", "7"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, SearchFixture("random7.stdout"));
  EXPECT_EQ(run.results, SearchFixture("random7.hxs"));
  const std::vector<Report> reports = Reports(run.results);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(HeaderText(reports[0]), std::string("ALIGNMENT RESULTS\n") + kDefaultSettings +
                                        "Random alignment: yes (Seed used: 7)\n\n");
  ExpectRankedProfiles(reports[0], 4);
}

// Only "yes" or a seed shuffles; "yes" seeds with the clock.
TEST(Search, ShufflingWordsOfTheRandomOption) {
  for (const char* word : {"no", "maybe", "NO"}) {
    SCOPED_TRACE(word);
    const SearchRun run = SearchPlanted({"-r", word});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, SearchFixture("default.stdout"));
    EXPECT_EQ(run.results, SearchFixture("default.hxs"));
  }
  const long before = static_cast<long>(std::time(nullptr));
  const SearchRun run = SearchPlanted({"-r", "yes"});
  const long after = static_cast<long>(std::time(nullptr));
  EXPECT_EQ(run.status, 0);
  const std::vector<Report> reports = Reports(run.results);
  ASSERT_EQ(reports.size(), 1u);
  const std::string& line = reports[0].header[reports[0].header.size() - 2];
  long seed = -1;
  char close = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "Random alignment: yes (Seed used: %ld%c", &seed, &close), 2)
      << line;
  EXPECT_EQ(close, ')');
  EXPECT_GE(seed, before);
  EXPECT_LE(seed, after);
}

TEST(Search, ASecondShuffleStartsFromTheFirstOnesOrder) {
  const SearchRun run = SearchPlanted({"-r", "7", "-i", "2"});
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> input = {"planted_01", "planted_02", "planted_03", "planted_04"};
  const std::vector<std::string> order = ProcessingOrder(run.out);
  ASSERT_EQ(order.size(), 8u);
  const std::vector<std::string> first(order.begin(), order.begin() + 4);
  const std::vector<std::string> second(order.begin() + 4, order.end());
  EXPECT_EQ(first, ProcessingOrder(SearchFixture("random7.stdout")));
  // The same seed moves the same positions: the second order is the first
  // shuffle applied to the first order.
  for (size_t i = 0; i < 4; ++i) {
    const size_t from = std::find(input.begin(), input.end(), first[i]) - input.begin();
    EXPECT_EQ(second[i], first[from]) << i;
  }
  const std::vector<Report> reports = Reports(run.results);
  ASSERT_EQ(reports.size(), 2u);
  for (const Report& report : reports)
    EXPECT_EQ(report.header[report.header.size() - 2], "Random alignment: yes (Seed used: 7)");
}

TEST(Search, ExhaustiveRunReportsEveryStep) {
  const SearchRun run = SearchPlanted({"-A"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, SearchFixture("exhaustive.stdout"));
  const std::vector<Report> reports = Reports(run.results);
  // After the pairs, after the steps for sizes 2 and 3, and at the end.
  ASSERT_EQ(reports.size(), 4u);
  const unsigned known[] = {2, 3, 4, 4};
  for (size_t k = 0; k < reports.size(); ++k) {
    SCOPED_TRACE("report " + std::to_string(k + 1));
    EXPECT_EQ(HeaderText(reports[k]), "ALIGNMENT RESULTS WITH " + std::to_string(known[k]) +
                                          " SEQUENCES\n" + kDefaultSettings + "\n");
    ExpectRankedProfiles(reports[k], known[k]);
  }
  EXPECT_EQ(reports[2].text, reports[3].text);
}

// A profile size of 0 means one region per sequence, as when none is given:
// the same report, with no line naming a size.
TEST(Search, ExhaustiveRunWithProfileSizeZero) {
  const SearchRun run = SearchPlanted({"-A", "0", "-P", "5"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, SearchFixture("exhaustive-P5.stdout"));
  EXPECT_EQ(run.results, SearchFixture("exhaustive-P5.hxs"));
  EXPECT_EQ(run.results.find("Generating profiles with"), std::string::npos);
}

TEST(Search, ExhaustiveRunStopsAtTheProfileSize) {
  const SearchRun run = SearchPlanted({"-A", "3"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, SearchFixture("exhaustive3.stdout"));
  const std::vector<Report> reports = Reports(run.results);
  ASSERT_EQ(reports.size(), 3u);
  const unsigned known[] = {2, 3, 3};
  for (size_t k = 0; k < reports.size(); ++k) {
    SCOPED_TRACE("report " + std::to_string(k + 1));
    EXPECT_EQ(HeaderText(reports[k]), "ALIGNMENT RESULTS WITH " + std::to_string(known[k]) +
                                          " SEQUENCES\nGenerating profiles with 3 sequences\n" +
                                          kDefaultSettings + "\n");
    ExpectRankedProfiles(reports[k], known[k]);
  }
  EXPECT_EQ(reports[1].text, reports[2].text);
}

TEST(Search, ExhaustiveReportsInFull) {
  // Five pair profiles keep the expected file small.
  const SearchRun run = SearchPlanted({"-A", "-P", "5"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, SearchFixture("exhaustive-P5.stdout"));
  EXPECT_EQ(run.results, SearchFixture("exhaustive-P5.hxs"));
  const std::vector<Report> reports = Reports(run.results);
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0].profiles.size(), 5u);
  // Later lists may grow up to the children cap (10).
  EXPECT_EQ(reports[3].profiles.size(), 10u);
}

TEST(Search, StoredProfilesSeedEverySearch) {
  const std::map<std::string, std::string> input = {{"stored.fa", SearchFixture("stored.fa")}};
  const SearchRun run = Search({"-f", "stored.fa"}, input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, SearchFixture("stored.stdout"));
  EXPECT_EQ(run.results, SearchFixture("stored.hxs"));
  const std::vector<Report> reports = Reports(run.results);
  ASSERT_EQ(reports.size(), 1u);
  // Each sequence added one known region to the stored two.
  ExpectRankedProfiles(reports[0], 2);
  for (const ReportedProfile& profile : reports[0].profiles) {
    EXPECT_EQ(profile.unknown, 2u);
    EXPECT_EQ(profile.total, 4u);
  }

  // A second search starts from the input file's profiles again.
  const SearchRun twice = Search({"-f", "stored.fa", "-i", "2"}, input);
  EXPECT_EQ(twice.results, run.results + run.results);
  EXPECT_EQ(twice.out, "\nITERATION 1\n" + WithoutSavedLine(run.out) + "\nITERATION 2\n" + run.out);
}

TEST(Search, SequenceWithoutCandidatesAddsNothing) {
  const std::map<std::string, std::string> input = {{"nocand.fa", SearchFixture("nocand.fa")}};
  const SearchRun run = Search({"-f", "nocand.fa"}, input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, SearchFixture("nocand.stdout"));
  EXPECT_EQ(run.results, SearchFixture("nocand.hxs"));
  std::vector<Report> reports = Reports(run.results);
  ASSERT_EQ(reports.size(), 1u);
  ExpectRankedProfiles(reports[0], 2);
  for (const ReportedProfile& profile : reports[0].profiles)
    EXPECT_EQ(profile.names, (std::vector<std::string>{"planted_01", "planted_02"}));
  // The step of the sequence without candidates repeats the best score.
  const std::vector<std::string> scores = BestScores(run.out);
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[0], scores[1]);

  const SearchRun exhaustive = Search({"-f", "nocand.fa", "-A"}, input);
  EXPECT_EQ(exhaustive.status, 0);
  EXPECT_EQ(exhaustive.out, SearchFixture("nocand-exhaustive.stdout"));
  EXPECT_EQ(exhaustive.results, SearchFixture("nocand-exhaustive.hxs"));
  reports = Reports(exhaustive.results);
  ASSERT_EQ(reports.size(), 3u);
  for (const Report& report : reports) ExpectRankedProfiles(report, 2);
}

// What an exhaustive search of planted4.fa prints before its first report
// when no pair profile is kept: no "Best score: " line has a profile to show.
std::string ProducingAndPairs() {
  std::string text = "Producing regions for exhaustive alignment\n";
  for (int i = 1; i <= 4; ++i)
    text += "Processing sequence: planted_0" + std::to_string(i) + " (" + std::to_string(i) +
            " out of 4)\n";
  text += "\n";
  for (int i = 1; i <= 3; ++i) {
    text += "Aligning planted_0" + std::to_string(i) + " against:\n";
    for (int j = i + 1; j <= 4; ++j) text += "planted_0" + std::to_string(j) + "\n";
  }
  return text;
}

// Runs that end before any report: the message, status 0, no results file.
TEST(Search, RunsWithoutAnyReport) {
  const std::string planted = SearchFixture("planted4.fa");
  const std::string one = SearchFixture("one.fa");
  const std::string flatFirst = ">flat\n" + std::string(36, 'A') + "\n" + planted;
  const std::string storedOnly =
      SearchFixture("stored.fa").substr(0, SearchFixture("stored.fa").find(">"));
  const std::string firstTwo =
      "Processing sequence: planted_01 (1 out of 4)\n"
      "Processing sequence: planted_02 (2 out of 4)";
  const char kOnlyOne[] =
      "[AlignmentManager::FindBestProfiles] There is only one sequence. Cannot continue.";
  const char kNoSequences[] = "No sequences or regions in the input file. Cannot continue\n";
  const std::string exhaustivePairs = ProducingAndPairs();
  const struct {
    const char* what;
    std::string input;
    std::vector<std::string> options;
    std::string out;
  } cases[] = {
      {"one sequence", one, {}, kOnlyOne},
      {"one sequence, exhaustive", one, {"-A"}, kOnlyOne},
      {"no sequences", "", {}, kNoSequences},
      {"no sequences, exhaustive", "", {"-A"}, kNoSequences},
      {"only empty lines", "\n\n\n", {}, kNoSequences},
      {"a stored profile and no sequences", storedOnly, {}, kNoSequences},
      {"a stored profile and no sequences, exhaustive", storedOnly, {"-A"}, kNoSequences},
      {"first sequence without candidates",
       flatFirst,
       {},
       "Processing sequence: flat (1 out of 5)\n"
       "Processing sequence: planted_01 (2 out of 5)\n\nNo alignments to do.\n"},
      {"no pair passes the length test",
       planted,
       {"-s", "0"},
       firstTwo + "\nAligning... \n\nNo alignments to do.\n"},
      {"no pair passes the length test, exhaustive",
       planted,
       {"-A", "-s", "0"},
       exhaustivePairs + "\nNo alignments to do.\n"},
      {"-P 0", planted, {"-P", "0"}, firstTwo + "\nAligning... \n\nNo alignments to do.\n"},
      {"-P 0, exhaustive",
       planted,
       {"-A", "-P", "0"},
       exhaustivePairs + "\nNo alignments to do.\n"},
      {"-p 0", planted, {"-p", "0"}, firstTwo + "\nAligning... \n\nNo alignments to do.\n"},
      {"-p 0, exhaustive",
       planted,
       {"-A", "-p", "0"},
       exhaustivePairs + "\nNo alignments to do.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> options = {"-f", "in.fa"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const SearchRun run = Search(options, {{"in.fa", c.input}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_FALSE(run.hasResults);
  }
}

// Input with hand-picked regions: `first` regions for sequence a and
// `second` for sequence b, so that a step has a known number of alignments.
std::string HandPicked(int first, int second) {
  std::string text = ">a\nACGU\n>b\nACGU\n!a\n";
  for (int k = 0; k < first; ++k) text += "GGGGAAACCCC\n((((...))))\n";
  text += "!b\n";
  for (int k = 0; k < second; ++k) text += "GGGCGAAAGCCC\n((((....))))\n";
  return text;
}

// The marks printed between "Alignments to perform: " and the selection.
std::string ProgressMarks(const std::string& out, const std::string& after) {
  const size_t start = out.find(after);
  if (start == std::string::npos) return "<no " + after + ">";
  const size_t end = out.find("\nSelecting profiles... ", start);
  return out.substr(start + after.size(), end - start - after.size());
}

TEST(Search, VerboseRunShowsCountsAndProgress) {
  const SearchRun run = Search({"-f", "in.fa", "-v"}, {{"in.fa", HandPicked(3, 4)}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Loading data... Done.\n"
            "Processing sequence: a (1 out of 2)\n"
            "Regions (accepted/discarded): 3/0\n"
            "Processing sequence: b (2 out of 2)\n"
            "Regions (accepted/discarded): 4/0\n"
            "Alignments to perform: 12\n"
            ".\n"
            "Selecting profiles... Best score: 4.71963\n\n"
            "Results have been saved to file 'results_PID.hxs'.\n");
  const std::vector<Report> reports = Reports(run.results);
  ASSERT_EQ(reports.size(), 1u);
  // Every pair is kept: no region reaches the cap of 10 profiles.
  EXPECT_EQ(reports[0].profiles.size(), 12u);
  ExpectRankedProfiles(reports[0], 2);
}

TEST(Search, ProgressMarksOfALargeStep) {
  const SearchRun run = Search({"-f", "in.fa", "-v"}, {{"in.fa", HandPicked(100, 200)}});
  EXPECT_EQ(run.status, 0);
  // A colon every 100 alignments, a bar at every 10000th.
  EXPECT_EQ(ProgressMarks(run.out, "Alignments to perform: 20000\n"),
            std::string(99, ':') + "|" + std::string(99, ':') + "|");
}

TEST(Search, ProgressMarksOfAStepOfExactlyTenThousand) {
  const SearchRun run = Search({"-f", "in.fa", "-v"}, {{"in.fa", HandPicked(100, 100)}});
  EXPECT_EQ(run.status, 0);
  // Still the small step: a dot every 10 alignments, a bar at every 100th.
  std::string marks;
  for (int k = 0; k < 100; ++k) marks += std::string(9, '.') + "|";
  EXPECT_EQ(ProgressMarks(run.out, "Alignments to perform: 10000\n"), marks);
}

// Each extension narrows the lengths a profile accepts: after regions of 30,
// 30 and 21 letters, one of 38 differs from the shortest by more than 10.
TEST(Search, ExtensionsKeepTheShortestRegionLength) {
  std::string input;
  for (const char* name : {"a", "b", "c", "d"}) input += std::string(">") + name + "\nACGU\n";
  const int lengths[] = {30, 30, 21, 38};
  const char* names[] = {"a", "b", "c", "d"};
  for (int k = 0; k < 4; ++k)
    input += std::string("!") + names[k] + "\n" + std::string(lengths[k], 'A') + "\n" +
             std::string(lengths[k], '.') + "\n";
  const SearchRun run = Search({"-f", "in.fa"}, {{"in.fa", input}});
  EXPECT_EQ(run.status, 0);
  const std::vector<Report> reports = Reports(run.results);
  ASSERT_EQ(reports.size(), 1u);
  ExpectRankedProfiles(reports[0], 3);
  for (const ReportedProfile& profile : reports[0].profiles)
    EXPECT_EQ(profile.names, (std::vector<std::string>{"a", "b", "c"}));
}

// Hand-picked regions per sequence, all alike within a sequence: a of 11
// letters, b and the others of 12.
std::string HandPickedSequences(const std::vector<int>& counts) {
  std::string text, blocks;
  for (size_t s = 0; s < counts.size(); ++s) {
    const std::string name(1, static_cast<char>('a' + s));
    text += ">" + name + "\nACGU\n";
    blocks += "!" + name + "\n";
    for (int k = 0; k < counts[s]; ++k)
      blocks += s == 0 ? "GGGGAAACCCC\n((((...))))\n" : "GGGCGAAAGCCC\n((((....))))\n";
  }
  return text + blocks;
}

TEST(Search, ChildCapsOfTheRegionsAndTheParents) {
  const struct {
    const char* what;
    std::vector<int> counts;
    std::vector<std::string> options;
    size_t profiles;
  } cases[] = {
      // The one region of a may start at most two profiles of the first step.
      {"first region", {1, 3}, {"-p", "2"}, 2},
      {"first region, cap 3", {1, 3}, {"-p", "3"}, 3},
      // The one profile of the first step may have at most two children.
      {"parent", {1, 1, 3}, {"-p", "2"}, 2},
      {"parent, cap 3", {1, 1, 3}, {"-p", "3"}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> options = {"-f", "in.fa"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const SearchRun run = Search(options, {{"in.fa", HandPickedSequences(c.counts)}});
    EXPECT_EQ(run.status, 0);
    const std::vector<Report> reports = Reports(run.results);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].profiles.size(), c.profiles);
    ExpectRankedProfiles(reports[0], static_cast<unsigned>(c.counts.size()));
  }
}

// The first step pairs regions whose lengths differ by less than -s: 11 and
// 12 letters need -s 2.
TEST(Search, FirstStepLengthDifferenceIsStrict) {
  const std::string input = HandPicked(1, 1);
  const SearchRun refused = Search({"-f", "in.fa", "-s", "1"}, {{"in.fa", input}});
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.out,
            "Processing sequence: a (1 out of 2)\nProcessing sequence: b (2 out of 2)\n"
            "Aligning... \n\nNo alignments to do.\n");
  EXPECT_FALSE(refused.hasResults);
  const SearchRun paired = Search({"-f", "in.fa", "-s", "2"}, {{"in.fa", input}});
  const std::vector<Report> reports = Reports(paired.results);
  ASSERT_EQ(reports.size(), 1u);
  ExpectRankedProfiles(reports[0], 2);
}

// -L alone sets the longest region; the shortest keeps 20.
TEST(Search, LongestRegionLengthAloneIsReported) {
  const SearchRun run = SearchPlanted({"-L", "36"});
  EXPECT_EQ(run.status, 0);
  const std::vector<Report> reports = Reports(run.results);
  ASSERT_EQ(reports.size(), 1u);
  const std::vector<std::string>& header = reports[0].header;
  EXPECT_NE(std::find(header.begin(), header.end(), "Region minimum length: 20"), header.end());
  EXPECT_NE(std::find(header.begin(), header.end(), "Region maximum length: 36"), header.end());
}

TEST(Search, ExhaustiveProgressCountsThePairsOfOneRegion) {
  const SearchRun run = Search({"-f", "in.fa", "-v", "-A"}, {{"in.fa", HandPicked(2, 15)}});
  EXPECT_EQ(run.status, 0);
  // 30 alignments, but the count restarts for each region of a: one dot each.
  EXPECT_EQ(ProgressMarks(run.out, "Aligning a against:\nb\n"), "..");
}

// With the working directory gone no results file can be created: the report
// goes to standard output instead.
TEST(Search, ReportFallsBackToStandardOutput) {
  ScratchDir dir;
  const std::string input = dir.Write("planted4.fa", SearchFixture("planted4.fa"));
  const std::string command = "cd " + front_test::ShellQuote(dir.Path().string()) +
                              " && mkdir gone && cd gone && rmdir ../gone && " +
                              front_test::ShellQuote(HELIXSIEVE_BINARY) + " -f " +
                              front_test::ShellQuote(input) + " >" +
                              front_test::ShellQuote(dir / "out.txt") + " 2>&1 </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string expected = SearchFixture("default.stdout");
  const std::string saved = "Results have been saved to file 'results_PID.hxs'.\n";
  std::string report = SearchFixture("default.hxs");
  const std::string named = "Input file: planted4.fa\n";
  report.replace(report.find(named), named.size(), "Input file: " + input + "\n");
  expected.replace(expected.find(saved), saved.size(),
                   "Results could not be saved to file. Printing on screen.\n" + report);
  EXPECT_EQ(ReadFile(dir.Path() / "out.txt"), expected);
}

}  // namespace
