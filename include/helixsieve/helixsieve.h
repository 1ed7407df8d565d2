// helixsieve as a library: the search for structure motifs shared by a set
// of unaligned nucleotide sequences, callable from a program. Sequences come
// from memory (or from a FASTA file, plain or gzip), the settings are one
// plain struct with the command line's defaults, and a run gives its
// findings: the motifs, best first, each with its aligned regions, and the
// texts of the tool's outputs (Stockholm, table, page) byte for byte as the
// command line writes them. The command line is one more client of this
// header.
//
//   helixsieve::Settings settings;
//   settings.autoSearch = true;  // --auto: length ladder and p-values
//   helixsieve::Findings findings = helixsieve::FindMotifs(
//       {{"seq1", "GGGAAACCCAUAGCUCAGC..."}, {"seq2", "..."}}, settings);
//   for (const helixsieve::Motif& motif : findings.Motifs()) ...
//   std::string stockholm = findings.Stockholm();
//
// Errors are helixsieve::Error exceptions carrying the tool's own messages.
#ifndef HELIXSIEVE_HELIXSIEVE_H
#define HELIXSIEVE_HELIXSIEVE_H

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace helixsieve {

// The tool's version, as its outputs name it.
std::string Version();
// The folding model every energy comes from, in one line (as --version
// names it).
std::string FoldingModel();

// A problem that ends a run before or while it works, with the message the
// command line prints for it. What the message is about tells where the
// command line prints it.
class Error : public std::runtime_error {
 public:
  enum class Kind {
    Settings,  // a setting that cannot be used (the command line: standard error)
    Input,     // input that cannot be read (the command line: standard output)
    Engine,    // the folding engine refused a hand-picked structure (standard error)
    Output,    // an output file that cannot be opened or written (standard error)
    Background,  // the --background file cannot be used (standard error)
  };
  Error(Kind kind, const std::string& message);
  Kind GetKind() const { return _kind; }

 private:
  Kind _kind;
};

// One input sequence. Letters are read as in a FASTA file: either case, U
// as T, any other character a letter that no window may hold.
struct Sequence {
  std::string name;
  std::string letters;
};

// The run's settings, with the command line's defaults; the option each
// one stands for is beside it. New settings are added at the end of their
// group, with the default that keeps every earlier output as it was.
struct Settings {
  // The search.
  std::string parametersFile;      // -params; empty: the built-in scoring
  int maxProfiles = 100;           // -P
  bool alignAll = false;           // -A
  int profileSize = -1;            // -A <int>; -1: one region per sequence
  int maxChildren = 10;            // -p
  // -l and -L. Neither set: 10 x hairpins + 10 and 20 x hairpins + 20, and
  // --auto searches its ladder of ranges; one set: the other is 20 or 40.
  std::optional<int> minLength;
  std::optional<int> maxLength;
  int maxLengthDifference = 10;    // -s
  float energyThreshold = 1.0f;    // -e; 1.0: -1 kcal/mol, 9 lower per further hairpin
  int hairpins = 1;                // -H
  int maxInternalLoops = -1;       // -I; -1: no limit
  bool optimalOnly = false;        // -O
  bool randomOrder = false;        // -r
  long randomSeed = -1;            // -r <int>; -1: seeded from the clock
  bool verbose = false;            // -v
  int iterations = 1;              // -i: the whole search repeated
  std::optional<int> workers;      // --cpu; unset: one per processor this process may run on

  // Significance (--auto) and refinement.
  bool autoSearch = false;         // --auto
  int controls = 20;               // --controls
  long shuffleSeed = 1;            // --seed
  bool refine = false;             // --refine
  // Motifs carried by some of the sequences, each member tested against
  // null forms of its sequence (--members). As on the command line, giving
  // any of the three after it implies it.
  bool members = false;            // --members
  std::optional<double> memberQ;   // --member-q; unset: 0.05
  // --member-fit: "alignment" (or empty) judges a window by its aligned
  // log-odds score against the motif; "extension" by the motif's score with
  // the window added; "model" aligns the motif's consensus model to each
  // whole sequence.
  std::string memberFit;
  std::optional<int> motifs;       // --motifs; unset: 1
  std::string backgroundFile;      // --background; empty: shuffled controls

  // Outputs.
  int stockholmTop = 1;            // --stockholm-top: motifs per search in Stockholm and page
  // Progress and messages of the run, as the command line prints them on
  // standard output; null: none.
  std::ostream* messages = nullptr;
  // The results file every search's report is appended to (the command
  // line's results_<pid>.hxs); empty: none.
  std::string resultsFile;
  // False for a caller that reads no motif of a search without --auto (the
  // command line writing the results file alone): the findings then hold
  // no motifs, and the run no copy of every final profile's rows, which
  // for ten thousand sequences would outweigh the search itself.
  bool keepMotifs = true;
  // The motifs kept of each search, its best first, for a caller that reads
  // no more (the command line writing only Stockholm or the page, which show
  // the first stockholmTop); unset: all. Not used with --auto, --refine or
  // --members, whose work reads every motif.
  std::optional<int> motifsPerSearch;
};

// The message for the first setting that cannot be used, as the command
// line words it; empty when all can be used.
std::string CheckSettings(const Settings& settings);

// A region's refined form (--refine): the whole element it belongs to.
struct RefinedRow {
  int start = 0;  // 1-based, inclusive; 0 when unknown
  int end = 0;
  std::string letters;
  std::string structure;  // dot-bracket
  float energy = 0.0f;    // kcal/mol
  std::string aligned;    // on the refined motif's columns, '-' at gaps
  std::string alignedStructure;
};

// Whether a region's sequence carries the motif (--members): the region's
// p-value against the sequence's null forms and its Benjamini-Hochberg
// q-value over the motif's sequences.
struct Membership {
  bool member = true;
  double p = 1.0;
  double q = 1.0;
};

// One aligned region of a motif.
struct Row {
  std::string name;       // the sequence's whole name, as given
  int start = 0;          // 1-based, inclusive; 0 when unknown (a stored profile)
  int end = 0;
  std::string letters;    // upper case, U read as T
  std::string structure;  // dot-bracket
  float energy = 0.0f;    // kcal/mol, of `structure` on `letters`
  std::optional<float> fitness;  // the region's fitness against the profile
  std::string aligned;           // on the motif's columns, '-' at gaps
  std::string alignedStructure;  // '.' at gaps
  std::optional<RefinedRow> refined;
  std::optional<Membership> membership;  // with --members
};

// What --auto says of the length range a motif was found in.
struct Significance {
  int minLength = 0;
  int maxLength = 0;
  std::optional<double> z;  // none when the controls' best scores do not differ
  double empiricalP = 1.0;
  std::optional<double> fittedP;  // Gumbel fit; none with fewer than 3 distinct control scores
  double adjustedP = 1.0;         // times the number of ranges searched, at most 1
  double gumbelMu = 0.0;
  double gumbelLambda = 0.0;
  int controls = 0;  // control sets searched
  int ranges = 0;    // length ranges searched
  bool chosen = false;  // the range whose motifs are reported first
  std::string controlsKind;  // "dinucleotide-shuffled", or what --background gave
};

// One reported motif: a best profile of a search.
struct Motif {
  int search = 1;  // the search of the run (-i), from 1
  int rank = 1;    // among that search's best profiles, from 1
  float score = 0.0f;
  std::string scoreText;        // as the results file prints it
  unsigned unknownRegions = 0;  // regions of a stored profile without letters
  std::vector<Row> rows;        // in profile order
  std::string consensus;        // consensus structure over the columns
  std::optional<Significance> significance;  // with --auto
  // With --refine: the refined consensus and its covariation marks (a
  // bracket where a consensus pair covaries, '.' elsewhere).
  std::optional<std::string> refinedConsensus;
  std::optional<std::string> covariation;
  // With --members: the motif's number in the run (1, 2, ... for --motifs),
  // 0 otherwise; `rows` then hold its members and `nonMembers` the best
  // region of every other sequence that has one, unaligned.
  int motifNumber = 0;
  std::vector<Row> nonMembers;
};

// A run's findings: the motifs in output order (by search, then rank; with
// --auto the chosen range's first) and the texts of the outputs, rendered
// from the run itself.
class Findings {
 public:
  Findings();
  ~Findings();
  Findings(const Findings&);
  Findings(Findings&&) noexcept;
  Findings& operator=(const Findings&);
  Findings& operator=(Findings&&) noexcept;

  const std::vector<Motif>& Motifs() const;
  // The --stockholm, --tsv and --html files of the run, as text (the
  // settings' stockholmTop and refine as the command line has them).
  std::string Stockholm() const;
  std::string Table() const;
  std::string Page() const;
  // One motif (index into Motifs()) alone: its Stockholm alignment, and the
  // table's header with its rows.
  std::string Stockholm(std::size_t motif) const;
  std::string Table(std::size_t motif) const;
  // With --auto: the significance summary (one per -i search, in order),
  // as the results file ends with it; empty otherwise.
  const std::string& Summary() const;
  // The folding engine's warnings while refining (a pair the letters cannot
  // form), each naming the search, profile, sequence and letters; the
  // command line prints them on standard error.
  const std::vector<std::string>& Warnings() const;
  // Whether the run tested members (--members): an output file may then be
  // written without a motif (see OutputFile::HoldsMotifs).
  bool TestsMembers() const;

  struct Data;

 private:
  explicit Findings(std::shared_ptr<const Data> data);
  friend class Run;
  friend class OutputFile;
  std::shared_ptr<const Data> _data;
};

// A run: its input loaded and its settings checked, ready to search. A
// run holds everything it works with: several runs may search at once,
// each in its own thread, and each gives what it gives alone.
class Run {
 public:
  // Sequences from memory; `inputName` names the input in the outputs.
  // Throws Error on settings that cannot be used and on a sequence whose
  // name or letters hold a line break (a FASTA file cannot give one).
  Run(const std::vector<Sequence>& sequences, const Settings& settings,
      const std::string& inputName = "sequences");
  // The input of "-f": a FASTA file (plain or gzip), which may also hold
  // hand-picked regions and stored profiles; "-" for standard input.
  static Run FromFile(const std::string& path, const Settings& settings);
  ~Run();
  Run(Run&&) noexcept;
  Run& operator=(Run&&) = delete;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  std::size_t CountSequences() const;
  // Throws the error that Search would throw before any work (--auto or
  // --members on hand-picked regions or stored profiles, a --background file
  // that cannot be used), so that a caller can check before opening its
  // outputs; loads the background file once.
  void Check();
  // Every search the settings ask for (-i of them; --auto: the ladder and
  // its controls; --refine: the refined forms), progress on the message
  // stream and reports to the results file. Called again, it searches
  // again, its searches numbered on from the earlier ones (as -i numbers
  // them).
  Findings Search();
  // "-o": every sequence's candidate regions into the file; false when the
  // file could not be written (said on standard error, as the command line
  // does, which then ends with status 1).
  bool ExportRegions(const std::string& path);
  // "-t 1": the first two sequences' candidate regions on the message stream.
  void ListRegions();

  struct State;

 private:
  Run(std::unique_ptr<State> state);
  std::unique_ptr<State> _state;
};

// Run(sequences, settings).Search(), and Run::FromFile(path, settings).Search().
Findings FindMotifs(const std::vector<Sequence>& sequences, const Settings& settings);
Findings FindMotifsInFile(const std::string& path, const Settings& settings);

// An output file of the findings, opened (truncated) when made, so that a
// path that cannot be written fails before the search; written once.
class OutputFile {
 public:
  enum class Format { Stockholm, Table, Page };
  // Throws Error (Output) when the file cannot be opened.
  OutputFile(Format format, const std::string& path, const Settings& settings);
  ~OutputFile();
  OutputFile(OutputFile&&) noexcept;
  OutputFile& operator=(OutputFile&&) noexcept;

  // Writes the whole file (Findings::Stockholm(), Table() or Page()) and
  // closes it; throws Error (Output) when any byte could not be written.
  void Write(const Findings& findings);
  const std::string& GetPath() const;
  // What it holds, as in "<description> saved to file '<path>'."
  std::string GetDescription() const;
  // False when the last Write put nothing of what the file is for into it
  // (with --members, a Stockholm file without an alignment).
  bool HoldsMotifs() const;

 private:
  struct File;
  std::unique_ptr<File> _file;
};

}  // namespace helixsieve

#endif
