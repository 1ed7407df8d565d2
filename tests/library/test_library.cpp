// The public header as a program uses it: a run from memory gives the
// command line's findings and files byte for byte, refuses what the command
// line refuses with its messages, keeps quiet unless given a message
// stream, and can be called again and again (and from several threads at
// once) without leaking or mixing runs.
#include <algorithm>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../../bench/PlantedInput.h"
#include "helixsieve/helixsieve.h"
#include "test_front_support.h"

namespace {

using front_test::ReadFile;
using front_test::RunProgram;
using front_test::RunResult;
using front_test::ScratchDir;

// Copies each generated entry into the library's own sequence type, so that one vector can go to
// the library as it is and to the command line through FastaText. Callers pass fixed seeds and ask
// again with the same numbers when they need the same input.
std::vector<helixsieve::Sequence> PlantedSequences(unsigned seed, int count, int length) {
  std::vector<helixsieve::Sequence> sequences;
  for (const planted::Entry& entry : planted::Generate(seed, count, length, false))
    sequences.push_back({entry.name, entry.letters});
  return sequences;
}

// Writes two lines per sequence, with the letters unwrapped. An empty sequence leaves an empty
// line after its name, and an empty vector gives an empty file.
std::string FastaText(const std::vector<helixsieve::Sequence>& sequences) {
  std::string text;
  for (const helixsieve::Sequence& sequence : sequences)
    text += ">" + sequence.name + "\n" + sequence.letters + "\n";
  return text;
}

// `text` with every "results_<digits>.hxs" written as `name`.
std::string WithResultsFile(std::string text, const std::string& name) {
  // The search resumes name.size() characters further on, whether or not a replacement was made,
  // so `name` must not be empty: an occurrence left as it is would be found again for ever.
  for (std::size_t at = text.find("results_"); at != std::string::npos;
       at = text.find("results_", at + name.size())) {
    // The 8 is the length of "results_". For "results_12.hxs" at 0, end moves from 8 to 10, the
    // four characters there are ".hxs", and end + 4 - at = 14 characters are replaced.
    std::size_t end = at + 8;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    // At the end of the text end equals text.size(), which compare accepts: it sees an empty
    // piece, finds it unequal, and the occurrence stays as it is.
    if (text.compare(end, 4, ".hxs") != 0) continue;
    text.replace(at, end + 4 - at, name);
  }
  return text;
}

// The program picks the digits in the name itself, so the file is looked up by its prefix. The
// first match is returned, which is enough because each case runs in a new directory; with no
// match the result is an empty string.
std::string ResultsFileOf(const ScratchDir& dir) {
  for (const std::string& name : front_test::FileNames(dir))
    if (name.rfind("results_", 0) == 0) return ReadFile(dir.Path() / name);
  return "";
}

// One choice of settings written twice. Nothing derives one form from the other, so a change to
// the options needs the same change to the settings, or the two sides are run on different terms.
struct Case {
  const char* what;
  std::vector<std::string> options;  // of the command line
  helixsieve::Settings settings;     // the same, for the library
};

// Starts from the default settings, so a case names just the fields it changes and can be written
// inside an initializer list. The parameter is a plain function pointer, which a lambda converts
// to only if it captures nothing.
helixsieve::Settings With(void (*set)(helixsieve::Settings&)) {
  helixsieve::Settings settings;
  set(settings);
  return settings;
}

// The whole of what a user sees: standard output, the results file and the
// three output files, through the command line and through the header.
TEST(Library, SearchEqualsTheCommandLine) {
  const std::vector<Case> cases = {
      {"default search", {}, With([](helixsieve::Settings&) {})},
      {"exhaustive, three top motifs, refined",
       {"-A", "--stockholm-top", "3", "--refine"},
       With([](helixsieve::Settings& s) {
         s.alignAll = true;
         s.stockholmTop = 3;
         s.refine = true;
       })},
      {"--auto with two iterations and lengths",
       {"--auto", "--controls", "3", "-l", "22", "-L", "36", "-i", "2", "--refine"},
       With([](helixsieve::Settings& s) {
         s.autoSearch = true;
         s.controls = 3;
         s.minLength = 22;
         s.maxLength = 36;
         s.iterations = 2;
         s.refine = true;
       })},
      {"members of two motifs",
       {"--motifs", "2", "--member-q", "0.2", "-l", "22", "-L", "34"},
       With([](helixsieve::Settings& s) {
         s.motifs = 2;
         // This limit is repeated as a number in the check of the rows' q values below; the two
         // must change together.
         s.memberQ = 0.2;
         s.minLength = 22;
         s.maxLength = 34;
       })},
      {"members with --auto (no motif significant)",
       {"--members", "--auto", "--controls", "2", "-l", "22", "-L", "34"},
       With([](helixsieve::Settings& s) {
         s.members = true;
         s.autoSearch = true;
         s.controls = 2;
         s.minLength = 22;
         s.maxLength = 34;
       })},
      {"--auto on the ladder, verbose, random order",
       {"--auto", "--controls", "2", "-v", "-r", "7", "--cpu", "3"},
       With([](helixsieve::Settings& s) {
         s.autoSearch = true;
         s.controls = 2;
         s.verbose = true;
         // The one option -r 7 stands for two fields, the switch and its seed.
         s.randomOrder = true;
         s.randomSeed = 7;
         s.workers = 3;
       })},
  };
  const std::vector<helixsieve::Sequence> sequences = PlantedSequences(31, 6, 160);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("in.fa", FastaText(sequences));
    // The output files asked for here are common to the cases; the options of the case follow
    // them. The names are relative to the scratch directory, where the files are read back.
    std::vector<std::string> arguments = {"-f", "in.fa", "--stockholm", "m.sto", "--tsv",
                                          "t.tsv", "--html", "p.html"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunResult program = RunProgram(dir, arguments);
    // Stops here on failure, since the comparisons below would otherwise read files that a failed
    // run may not have written.
    ASSERT_EQ(program.status, 0) << program.err;

    ScratchDir own;
    std::ostringstream messages;
    helixsieve::Settings settings = c.settings;
    settings.messages = &messages;
    // The caller fixes this name, while the program makes up its own. The two names therefore
    // differ in the messages, and both are turned into "R" before the comparison.
    settings.resultsFile = own / "results.hxs";
    // The sequences come from memory, so the input name that the program receives through -f is
    // handed over separately.
    helixsieve::Run run(sequences, settings, "in.fa");
    const helixsieve::Findings findings = run.Search();

    EXPECT_EQ(findings.Stockholm(), ReadFile(dir.Path() / "m.sto"));
    EXPECT_EQ(findings.Table(), ReadFile(dir.Path() / "t.tsv"));
    EXPECT_EQ(findings.Page(), ReadFile(dir.Path() / "p.html"));
    EXPECT_EQ(ReadFile(own.Path() / "results.hxs"), ResultsFileOf(dir));
    // The library returns its outputs as texts and the test saves none of them, so the program's
    // lines about saved files have to be supplied here. The first line has another wording when
    // members are tested and no motif is left.
    const std::string saved =
        findings.TestsMembers() && findings.Motifs().empty()
            ? "No motif to save: file 'm.sto' written without one.\n"
              "Table saved to file 't.tsv'.\nHTML page saved to file 'p.html'.\n"
            : "Stockholm alignments saved to file 'm.sto'.\n"
              "Table saved to file 't.tsv'.\nHTML page saved to file 'p.html'.\n";
    std::string said = messages.str();
    // Each search starts again from the front of the text. The loop ends because "R" does not
    // contain the path it replaces.
    for (std::size_t at = said.find(settings.resultsFile); at != std::string::npos;
         at = said.find(settings.resultsFile))
      said.replace(at, settings.resultsFile.size(), "R");
    // This also fixes the order of the program's output: messages of the search, then the saved
    // files, then the summary.
    EXPECT_EQ(said + saved + findings.Summary(), WithResultsFile(program.out, "R"));
    // With --auto and members the planted input is expected to leave no significant motif, so
    // there is no first motif to examine and the case ends here.
    if (findings.TestsMembers() && c.settings.autoSearch) {
      EXPECT_NE(findings.Summary().find("No significant motif."), std::string::npos);
      continue;
    }
    ASSERT_FALSE(findings.Motifs().empty());
    const helixsieve::Motif& best = findings.Motifs()[0];
    if (findings.TestsMembers()) {
      EXPECT_EQ(best.motifNumber, 1);
      // Each sequence must be accounted for once, as a row or as a non-member: with the 6
      // sequences here, 4 rows would need 2 non-members.
      EXPECT_EQ(best.rows.size() + best.nonMembers.size(), sequences.size());
      for (const helixsieve::Row& row : best.rows) {
        ASSERT_TRUE(row.membership.has_value());
        EXPECT_TRUE(row.membership->member);
        // Holds for the two-motif case, which sets memberQ to 0.2. The case with members and
        // --auto, which keeps the default, has already left through the continue.
        EXPECT_LE(row.membership->q, 0.2);
      }
    } else {
      // Without a membership test no sequence is set aside, so the best motif has as many rows as
      // there are sequences.
      EXPECT_EQ(best.rows.size(), sequences.size());
    }
  }
}

// The plain motifs say what the table says, row by row, and one motif's
// texts are its own lines of the run's.
TEST(Library, MotifsMatchTheirTexts) {
  helixsieve::Settings settings;
  settings.refine = true;
  settings.stockholmTop = 2;
  const helixsieve::Findings findings = helixsieve::FindMotifs(PlantedSequences(32, 5, 150), settings);
  ASSERT_GE(findings.Motifs().size(), 2u);
  std::istringstream table(findings.Table());
  std::string header, line;
  std::getline(table, header);
  for (std::size_t m = 0; m < findings.Motifs().size(); ++m) {
    const helixsieve::Motif& motif = findings.Motifs()[m];
    std::string own;
    for (const helixsieve::Row& row : motif.rows) {
      ASSERT_TRUE(std::getline(table, line));
      own += line + "\n";
      // The sequences are written in U: the table keeps it, a row reads it as T.
      std::string shown = row.letters;
      std::replace(shown.begin(), shown.end(), 'T', 'U');
      std::ostringstream expected;
      expected << motif.search << '\t' << motif.rank << '\t' << motif.scoreText << '\t'
               << row.name << '\t' << row.start << '\t' << row.end << '\t'
               << row.end - row.start + 1 << '\t' << shown << '\t' << row.structure << '\t';
      EXPECT_EQ(line.rfind(expected.str(), 0), 0u) << line;
      EXPECT_EQ(static_cast<int>(row.letters.size()), row.end - row.start + 1);
      ASSERT_TRUE(row.refined.has_value());
      EXPECT_NE(line.find('\t' + std::to_string(row.refined->start) + '\t' +
                          std::to_string(row.refined->end) + '\t' + row.refined->structure),
                std::string::npos);
    }
    EXPECT_EQ(findings.Table(m), header + "\n" + own);
    EXPECT_TRUE(motif.refinedConsensus.has_value());
    EXPECT_FALSE(motif.significance.has_value());
    const std::string alignment = findings.Stockholm(m);
    EXPECT_EQ(alignment.rfind("# STOCKHOLM 1.0\n", 0), 0u);
    if (m < 2) {
      EXPECT_NE(findings.Stockholm().find(alignment.substr(alignment.find("#=GF ID"))),
                std::string::npos);
    }
  }
  EXPECT_FALSE(std::getline(table, line));
}

// A setting the command line refuses is refused with its message, before
// any work; so is --auto on hand-picked regions, an input file that cannot
// be read, and a sequence that no FASTA file could hold.
TEST(Library, RefusesWhatTheCommandLineRefuses) {
  // Each case changes one field, so the message can come from nothing else.
  const std::vector<Case> cases = {
      {"--controls 0", {"--controls", "0"}, With([](helixsieve::Settings& s) { s.controls = 0; })},
      {"--controls 10001",
       {"--controls", "10001"},
       With([](helixsieve::Settings& s) { s.controls = 10001; })},
      {"--stockholm-top 0",
       {"--stockholm-top", "0"},
       With([](helixsieve::Settings& s) { s.stockholmTop = 0; })},
      {"--stockholm-top 1000001",
       {"--stockholm-top", "1000001"},
       With([](helixsieve::Settings& s) { s.stockholmTop = 1000001; })},
      {"--cpu 0", {"--cpu", "0"}, With([](helixsieve::Settings& s) { s.workers = 0; })},
      {"--cpu 1025", {"--cpu", "1025"}, With([](helixsieve::Settings& s) { s.workers = 1025; })},
      {"--member-q 0", {"--member-q", "0"}, With([](helixsieve::Settings& s) { s.memberQ = 0; })},
      {"--member-q 1.5",
       {"--member-q", "1.5"},
       With([](helixsieve::Settings& s) { s.memberQ = 1.5; })},
      {"--motifs 51", {"--motifs", "51"}, With([](helixsieve::Settings& s) { s.motifs = 51; })},
  };
  ScratchDir dir;
  const std::string input = dir.Write("in.fa", FastaText(PlantedSequences(33, 3, 120)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = {"-f", "in.fa"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunResult program = RunProgram(dir, arguments);
    ASSERT_EQ(program.status, 1);
    // CheckSettings returns the message as text without running anything; FindMotifsInFile below
    // must throw the same message. Neither ends in a newline, which the program adds.
    EXPECT_EQ(helixsieve::CheckSettings(c.settings) + "\n", program.err);
    try {
      helixsieve::FindMotifsInFile(input, c.settings);
      // Reaching the next line means that nothing was thrown, which would otherwise pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const helixsieve::Error& error) {
      EXPECT_EQ(error.GetKind(), helixsieve::Error::Kind::Settings);
      EXPECT_EQ(std::string(error.what()) + "\n", program.err);
    }
  }

  // Input errors: what the command line prints on standard output.
  const std::string handPicked = dir.Write(
      "picked.fa", ">a\nGGGGAAAACCCCAAAAAAAAAAAA\n>b\nGGGGAAAACCCCAAAAAAAAAAA\n!a\nGGGGAAAACCCC\n((((....))))\n");
  helixsieve::Settings automatic;
  automatic.autoSearch = true;
  helixsieve::Settings withMembers;
  withMembers.members = true;
  helixsieve::Settings emptyBackground;
  emptyBackground.backgroundFile = dir.Write("empty.fa", "");
  const std::string unrecognised = dir.Write("junk.fa", "junk\n>a\nACGU\n");
  const std::vector<std::tuple<std::string, helixsieve::Settings, helixsieve::Error::Kind>>
      inputs = {
          {dir / "missing.fa", {}, helixsieve::Error::Kind::Input},
          {unrecognised, {}, helixsieve::Error::Kind::Input},
          {handPicked, automatic, helixsieve::Error::Kind::Settings},
          {handPicked, withMembers, helixsieve::Error::Kind::Settings},
          {input, emptyBackground, helixsieve::Error::Kind::Background},
      };
  for (const auto& [path, settings, kind] : inputs) {
    SCOPED_TRACE(path);
    // Both sides get the same full path, so that messages naming the file can be equal.
    std::vector<std::string> arguments = {"-f", path};
    // The settings are turned back into options for these three fields alone. An input that sets
    // another field needs a line here too, or the program runs without it.
    if (settings.autoSearch) arguments.push_back("--auto");
    if (settings.members) arguments.push_back("--members");
    if (!settings.backgroundFile.empty())
      arguments.insert(arguments.end(), {"--background", settings.backgroundFile});
    const RunResult program = RunProgram(dir, arguments);
    ASSERT_EQ(program.status, 1);
    try {
      helixsieve::FindMotifsInFile(path, settings);
      ADD_FAILURE() << "no error";
    } catch (const helixsieve::Error& error) {
      EXPECT_EQ(error.GetKind(), kind);
      const std::string shown = std::string(error.what()) + "\n";
      // The kind of error decides where the program prints it: input errors on standard output,
      // settings and background errors on standard error.
      EXPECT_EQ(shown, kind == helixsieve::Error::Kind::Input ? program.out : program.err);
    }
  }

  // A line break in the name, one in the letters, and a lone carriage return. There is no program
  // run to compare with, as a file would be split at these characters.
  for (const helixsieve::Sequence& bad :
       {helixsieve::Sequence{"two\nlines", "ACGU"}, helixsieve::Sequence{"a", "ACGU\nACGU"},
        helixsieve::Sequence{"a", "ACGU\r"}}) {
    try {
      // The bad sequence comes second, after a good one, and the message must say "Sequence 2":
      // positions are counted from 1.
      helixsieve::FindMotifs({{"fine", "ACGUACGU"}, bad}, {});
      ADD_FAILURE() << "no error";
    } catch (const helixsieve::Error& error) {
      EXPECT_EQ(error.GetKind(), helixsieve::Error::Kind::Input);
      EXPECT_NE(std::string(error.what()).find("Sequence 2 holds a line break"), std::string::npos)
          << error.what();
    }
  }
}

// Every bounded setting is taken at both of its bounds, as the command
// line takes it.
TEST(Library, TakesEverySettingAtItsBounds) {
  const std::vector<Case> cases = {
      {"--controls 1", {"--controls", "1"}, With([](helixsieve::Settings& s) { s.controls = 1; })},
      {"--controls 10000",
       {"--controls", "10000"},
       With([](helixsieve::Settings& s) { s.controls = 10000; })},
      {"--stockholm-top 1",
       {"--stockholm-top", "1"},
       With([](helixsieve::Settings& s) { s.stockholmTop = 1; })},
      {"--stockholm-top 1000000",
       {"--stockholm-top", "1000000"},
       With([](helixsieve::Settings& s) { s.stockholmTop = 1000000; })},
      {"--member-q 1", {"--member-q", "1"}, With([](helixsieve::Settings& s) { s.memberQ = 1.0; })},
      {"--member-q 1e-300",
       {"--member-q", "1e-300"},
       With([](helixsieve::Settings& s) { s.memberQ = 1e-300; })},
      {"--motifs 1", {"--motifs", "1"}, With([](helixsieve::Settings& s) { s.motifs = 1; })},
      {"--motifs 50", {"--motifs", "50"}, With([](helixsieve::Settings& s) { s.motifs = 50; })},
  };
  ScratchDir dir;
  dir.Write("in.fa", FastaText(PlantedSequences(33, 3, 120)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(helixsieve::CheckSettings(c.settings), "");
    std::vector<std::string> arguments = {"-f", "in.fa", "-l", "20", "-L", "24"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunResult program = RunProgram(dir, arguments);
    EXPECT_EQ(program.status, 0) << program.err;
  }
}

// With --auto a refined element reaches as far as the longest window of
// the length ladder, not only the longest of the default lengths: a
// hairpin found by the ladder's shortest range is refined to the whole
// element of two hairpins under a closing stem that holds it.
TEST(Library, AutoRefinesAsFarAsTheLaddersLongestWindow) {
  const std::string element = "GCAGCCAGUCCGAGUUCGCUCGGACAAGCAGGUGCGAAAGCACCUGAGGCUGC";
  std::mt19937 rng(5);
  const auto letters = [&rng](int count) {
    std::string drawn;
    for (int k = 0; k < count; ++k) drawn += "ACGU"[rng() % 4];
    return drawn;
  };
  std::vector<helixsieve::Sequence> sequences;
  std::vector<int> placed;  // 1-based start of each carrier's element
  for (int k = 0; k < 9; ++k) {
    std::string drawn = letters(10 + static_cast<int>(rng() % 40));
    if (k < 6) {
      placed.push_back(static_cast<int>(drawn.size()) + 1);
      drawn += element;
    }
    drawn += letters(130 - static_cast<int>(drawn.size()));
    sequences.push_back({(k < 6 ? "c" : "n") + std::to_string(k), drawn});
  }
  helixsieve::Settings settings;
  settings.autoSearch = true;
  settings.controls = 1;
  settings.refine = true;
  settings.maxProfiles = 1;
  settings.workers = 2;
  const helixsieve::Findings findings = helixsieve::FindMotifs(sequences, settings);
  ASSERT_FALSE(findings.Motifs().empty());
  const helixsieve::Motif& motif = findings.Motifs()[0];
  int whole = 0;
  for (const helixsieve::Row& row : motif.rows) {
    if (row.name[0] != 'c' || !row.refined) continue;
    const int start = placed[static_cast<std::size_t>(std::stoi(row.name.substr(1)))];
    // The window found holds one hairpin of the element.
    EXPECT_LT(row.end - row.start + 1, 31) << row.name;
    whole += row.refined->start <= start + 1 &&
                     row.refined->end >= start + static_cast<int>(element.size()) - 2
                 ? 1
                 : 0;
  }
  EXPECT_EQ(whole, 6);
}

// Sequences that give no search say so as the command line does, and the
// findings are empty: no sequence, one (of a million letters), an empty one
// beside one of letters outside the alphabet.
TEST(Library, UnsearchableSequencesAsTheCommandLine) {
  std::string million(1000000, 'A');
  // Breaks up the run of A: positions 0, 7 and 14 give k % 3 = 0, 1 and 2, so C, G and U take
  // turns at every seventh letter.
  for (std::size_t k = 0; k < million.size(); k += 7) million[k] = "CGU"[k % 3];
  const std::vector<std::vector<helixsieve::Sequence>> inputs = {
      {},
      {{"huge", million}},
      {{"empty", ""}, {"foreign", "ACGUNNNNXX--**"}},
  };
  for (const std::vector<helixsieve::Sequence>& sequences : inputs) {
    SCOPED_TRACE(sequences.size());
    ScratchDir dir;
    dir.Write("in.fa", FastaText(sequences));
    const RunResult program = RunProgram(dir, {"-f", "in.fa", "--tsv", "t.tsv"});
    // Having nothing to search is not an error: the program ends with 0 and still writes its
    // table.
    EXPECT_EQ(program.status, 0);
    std::ostringstream messages;
    helixsieve::Settings settings;
    settings.messages = &messages;
    const helixsieve::Findings findings = helixsieve::FindMotifs(sequences, settings);
    EXPECT_TRUE(findings.Motifs().empty());
    EXPECT_EQ(messages.str() + "Table saved to file 't.tsv'.\n", program.out);
    EXPECT_EQ(findings.Table(), ReadFile(dir.Path() / "t.tsv"));
  }
}

// Without a message stream a run prints nothing; the file form of an
// output is its text.
TEST(Library, QuietByDefaultAndFilesHoldTheTexts) {
  std::ostringstream captured;
  // Catches what is written through std::cout; output through other streams would not be seen
  // here.
  std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
  helixsieve::Findings findings;
  try {
    findings = helixsieve::FindMotifs(PlantedSequences(34, 4, 140), {});
  } catch (...) {
    // The buffer must be put back before the exception leaves, because `captured` is destroyed on
    // the way out and std::cout would keep pointing to it.
    std::cout.rdbuf(saved);
    throw;
  }
  std::cout.rdbuf(saved);
  EXPECT_EQ(captured.str(), "");
  ASSERT_FALSE(findings.Motifs().empty());

  ScratchDir dir;
  helixsieve::Settings settings;
  for (const auto& [format, text] :
       std::vector<std::pair<helixsieve::OutputFile::Format, std::string>>{
           {helixsieve::OutputFile::Format::Stockholm, findings.Stockholm()},
           {helixsieve::OutputFile::Format::Table, findings.Table()},
           {helixsieve::OutputFile::Format::Page, findings.Page()}}) {
    // The three formats go to the same path in turn, so each write must also replace what the one
    // before it left.
    helixsieve::OutputFile file(format, dir / "out", settings);
    file.Write(findings);
    EXPECT_EQ(ReadFile(dir.Path() / "out"), text);
  }
  try {
    // The error must come from the constructor, as no Write follows: a path that cannot be opened
    // shows before there are findings to write.
    helixsieve::OutputFile file(helixsieve::OutputFile::Format::Table, dir / "no/such/dir/t.tsv",
                                settings);
    ADD_FAILURE() << "opened";
  } catch (const helixsieve::Error& error) {
    EXPECT_EQ(error.GetKind(), helixsieve::Error::Kind::Output);
    // The slash binds more tightly than the plus, so the path is built first and then put between
    // the quotes.
    EXPECT_EQ(std::string(error.what()), "Could not open output file '" + dir / "no/such/dir/t.tsv" + "'.");
  }
}

// "-o" through the header: the command line's file, and false (with its
// message) where the file cannot be written, so that a caller can fail.
TEST(Library, ExportRegionsTellsWhetherTheFileWasWritten) {
  ScratchDir dir;
  const std::string input = dir.Write("in.fa", FastaText(PlantedSequences(35, 3, 120)));
  ASSERT_EQ(RunProgram(dir, {"-f", "in.fa", "-o", "cli.txt"}).status, 0);
  helixsieve::Run run = helixsieve::Run::FromFile(input, {});
  EXPECT_TRUE(run.ExportRegions(dir / "lib.txt"));
  EXPECT_EQ(ReadFile(dir.Path() / "lib.txt"), ReadFile(dir.Path() / "cli.txt"));
  std::ostringstream captured;
  std::streambuf* saved = std::cerr.rdbuf(captured.rdbuf());
  const bool missing = run.ExportRegions(dir / "no/such/dir/r.txt");
  const bool full = run.ExportRegions("/dev/full");
  std::cerr.rdbuf(saved);
  EXPECT_FALSE(missing);
  EXPECT_FALSE(full);
  EXPECT_EQ(captured.str(), "Problem with export file '" + dir / "no/such/dir/r.txt" +
                                "'. Regions were not saved.\nProblem with export file "
                                "'/dev/full'. Regions were not saved.\n");
}

// A run told that no motif is read writes the same results file and
// messages, and hands back findings without motifs; --auto keeps them, as
// its significance is read from them.
TEST(Library, FindingsWithoutMotifsWhenNoneIsRead) {
  const std::vector<helixsieve::Sequence> sequences = PlantedSequences(41, 8, 160);
  std::map<bool, std::pair<std::string, std::string>> seen;  // keepMotifs: messages, results
  for (bool keep : {true, false}) {
    ScratchDir dir;
    std::ostringstream messages;
    helixsieve::Settings settings;
    settings.keepMotifs = keep;
    settings.messages = &messages;
    settings.resultsFile = dir / "results.hxs";
    const helixsieve::Findings findings = helixsieve::FindMotifs(sequences, settings);
    EXPECT_EQ(findings.Motifs().empty(), !keep);
    seen[keep] = {WithResultsFile(messages.str(), "RESULTS"),
                  ReadFile(dir.Path() / "results.hxs")};
    std::string text = seen[keep].first;
    // Each of the two runs has its own scratch directory, whose path may appear in the messages;
    // with it replaced, the messages can be compared as they are.
    for (std::size_t at = text.find(dir.Path().string()); at != std::string::npos;
         at = text.find(dir.Path().string()))
      text.replace(at, dir.Path().string().size(), "DIR");
    seen[keep].first = text;
  }
  // Without this, two missing or empty results files would count as equal.
  EXPECT_FALSE(seen[true].second.empty());
  EXPECT_EQ(seen[false], seen[true]);
  helixsieve::Settings automatic;
  automatic.keepMotifs = false;
  automatic.autoSearch = true;
  automatic.controls = 3;
  EXPECT_FALSE(helixsieve::FindMotifs(PlantedSequences(42, 5, 120), automatic).Motifs().empty());
}

// A caller that reads only the first motifs of each search (Stockholm, the
// page) keeps only those, and its texts are those of the run that keeps all;
// --auto and --refine, which read every motif, keep all.
TEST(Library, MotifsPerSearchKeepsTheFirstOfEachSearch) {
  const std::vector<helixsieve::Sequence> sequences = PlantedSequences(43, 8, 160);
  helixsieve::Settings settings;
  settings.iterations = 2;
  // Equal to the limit set on motifsPerSearch below, so the second run keeps just enough motifs
  // for the Stockholm text.
  settings.stockholmTop = 2;
  settings.workers = 2;
  const helixsieve::Findings all = helixsieve::FindMotifs(sequences, settings);
  settings.motifsPerSearch = 2;
  const helixsieve::Findings first = helixsieve::FindMotifs(sequences, settings);
  std::vector<std::string> expected;
  std::map<int, int> ofSearch;
  // The count is read before it is raised, so the first two motifs of a search see 0 and 1 and are
  // taken, and the third sees 2 and is left out.
  for (const helixsieve::Motif& motif : all.Motifs())
    if (ofSearch[motif.search]++ < 2)
      expected.push_back(std::to_string(motif.search) + "/" + std::to_string(motif.rank) + " " +
                         motif.scoreText);
  std::vector<std::string> kept;
  for (const helixsieve::Motif& motif : first.Motifs())
    kept.push_back(std::to_string(motif.search) + "/" + std::to_string(motif.rank) + " " +
                   motif.scoreText);
  // Two searches with two motifs each make 4; there must be more in all, or the limit would have
  // nothing to drop.
  ASSERT_GT(all.Motifs().size(), 4u);
  EXPECT_EQ(expected.size(), 4u);
  EXPECT_EQ(kept, expected);
  EXPECT_EQ(first.Stockholm(), all.Stockholm());
  EXPECT_EQ(first.Page(), all.Page());

  settings.iterations = 1;
  settings.refine = true;
  // motifsPerSearch is still 2 here. One iteration should give half the motifs of two: with 10 in
  // all, 5 are expected, where the limit would have left 2.
  EXPECT_EQ(helixsieve::FindMotifs(sequences, settings).Motifs().size(), all.Motifs().size() / 2);
  helixsieve::Settings automatic;
  automatic.autoSearch = true;
  automatic.controls = 3;
  // Counted before the limit is set. The later check that it exceeds 1 matters, since a limit of 1
  // could not show on a single motif.
  const std::size_t everyMotif =
      helixsieve::FindMotifs(PlantedSequences(42, 5, 120), automatic).Motifs().size();
  automatic.motifsPerSearch = 1;
  EXPECT_GT(everyMotif, 1u);
  EXPECT_EQ(helixsieve::FindMotifs(PlantedSequences(42, 5, 120), automatic).Motifs().size(),
            everyMotif);
}

// A small search called a thousand times gives the same findings every
// time; under AddressSanitizer its leak check at exit fails the test on
// anything a run leaves behind.
TEST(Library, ThousandSmallSearchesGiveOneResult) {
  const std::vector<helixsieve::Sequence> sequences = PlantedSequences(38, 2, 50);
  helixsieve::Settings settings;
  settings.workers = 1;
  const std::string first = helixsieve::FindMotifs(sequences, settings).Table();
  // Requires a row for search 1, rank 1, so that the thousand calls do not merely compare empty
  // tables.
  ASSERT_NE(first.find("\n1\t1\t"), std::string::npos) << first;
  // Starts at 1 because the call above was the first of the thousand, and stops at the first table
  // that differs.
  for (int call = 1; call < 1000; ++call)
    ASSERT_EQ(helixsieve::FindMotifs(sequences, settings).Table(), first) << "call " << call;
}

// Runs searching at once in several threads, and two runs alive in one
// thread, each give what they give alone.
TEST(LibraryThreads, RunsInThreadsGiveWhatEachGivesAlone) {
  const std::vector<std::vector<helixsieve::Sequence>> inputs = {
      PlantedSequences(35, 5, 150), PlantedSequences(36, 4, 170), PlantedSequences(37, 6, 130)};
  helixsieve::Settings settings;
  settings.workers = 2;
  std::vector<std::string> alone;
  // The expected texts are made one after another before any thread starts. The inputs differ in
  // seed, count and length, so that a mix-up between runs would show.
  for (const auto& sequences : inputs)
    alone.push_back(helixsieve::FindMotifs(sequences, settings).Stockholm());
  // Sized before the threads start: each thread writes its own element and the vector never moves,
  // so no lock is needed.
  std::vector<std::string> together(inputs.size());
  std::vector<std::thread> threads;
  // k is captured by value, as the loop changes it while earlier threads may still be running; the
  // inputs and settings are shared by reference and only read.
  for (std::size_t k = 0; k < inputs.size(); ++k)
    threads.emplace_back([&, k] {
      together[k] = helixsieve::FindMotifs(inputs[k], settings).Stockholm();
    });
  // All threads must have finished before their results are read.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(together, alone);

  helixsieve::Run first(inputs[0], settings);
  helixsieve::Run second(inputs[1], settings);
  // Both runs exist before either searches, and the later one searches first, so state shared
  // between them at construction or during a search would change a result.
  EXPECT_EQ(second.Search().Stockholm(), alone[1]);
  EXPECT_EQ(first.Search().Stockholm(), alone[0]);
}

}  // namespace
