// The Python module helixsieve: find_motifs over the public header, the
// motifs as plain objects with named fields and their Stockholm and table
// texts, the tool's errors as helixsieve.Error. A thin layer: every rule
// (settings, defaults, messages) is the library's; the interpreter lock is
// released while a run loads and searches.
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <charconv>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "helixsieve/helixsieve.h"

namespace py = pybind11;

namespace {

// A motif as Python sees it: one of a run's findings, which it keeps alive
// for its texts.
struct PyMotif {
  // Shared by all motifs of one run, so the findings live as long as Python still holds any of
  // them, even after the list that find_motifs returned is gone.
  std::shared_ptr<const helixsieve::Findings> findings;
  // Position in findings->Motifs(), and also the argument that Findings::Stockholm and
  // Findings::Table take for a single motif. FindMotifs hands out 0 to size - 1, and Get() relies
  // on that range.
  std::size_t index;
  const helixsieve::Motif& Get() const { return findings->Motifs()[index]; }
};

// The keyword arguments of find_motifs: the command line's settings, each
// named after what it sets.
using Setter = std::function<void(helixsieve::Settings&, const py::handle&)>;

// T is spelled out while Member is deduced from the pointer to the field, so one template serves
// fields of different types. T is what the Python value is converted to before the assignment, so
// it has to match the field.
template <typename T, typename Member>
Setter Set(Member member) {
  // Captures the pointer to member alone, which is bound to no Settings object, so the same setter
  // works on the fresh Settings of each call. The cast throws when the value cannot be converted,
  // which ends the call before a search starts.
  return [member](helixsieve::Settings& settings, const py::handle& value) {
    settings.*member = value.cast<T>();
  };
}

// T is the type inside the optional, as in SetOptional<double> for memberQ, not the optional
// itself. It serves the fields where "unset" differs from every number: min_length=None leaves the
// length to the library, min_length=0 hands it the value 0.
template <typename T, typename Member>
Setter SetOptional(Member member) {
  return [member](helixsieve::Settings& settings, const py::handle& value) {
    // None has to be caught before the cast, since no int or double can be made from it. It puts
    // the field back to unset, the same as not giving the keyword.
    if (value.is_none())
      settings.*member = std::nullopt;
    else
      settings.*member = value.cast<T>();
  };
}

// Maps a keyword to the setter of one field; FindMotifs looks names up here and refuses those it
// does not find. auto, refine and cpu are absent because they are named parameters of find_motifs
// and do not arrive among the further keywords. A new field of Settings can be given from Python
// once it has an entry here.
const std::map<std::string, Setter>& Options() {
  using S = helixsieve::Settings;
  // Built on the first call and kept for the rest of the process. The setters hold pointers to
  // members and no Python objects, so destroying the map at exit does not need the interpreter.
  static const std::map<std::string, Setter> options = {
      {"parameters_file", Set<std::string>(&S::parametersFile)},  // -params
      {"max_profiles", Set<int>(&S::maxProfiles)},                // -P
      {"align_all", Set<bool>(&S::alignAll)},                     // -A
      {"profile_size", Set<int>(&S::profileSize)},                // -A <int>
      {"max_children", Set<int>(&S::maxChildren)},                // -p
      {"min_length", SetOptional<int>(&S::minLength)},            // -l
      {"max_length", SetOptional<int>(&S::maxLength)},            // -L
      {"max_length_difference", Set<int>(&S::maxLengthDifference)},  // -s
      {"energy_threshold", Set<float>(&S::energyThreshold)},      // -e
      {"hairpins", Set<int>(&S::hairpins)},                       // -H
      {"max_internal_loops", Set<int>(&S::maxInternalLoops)},     // -I
      {"optimal_only", Set<bool>(&S::optimalOnly)},               // -O
      {"random_order", Set<bool>(&S::randomOrder)},               // -r
      {"random_seed", Set<long>(&S::randomSeed)},                 // -r <int>
      {"verbose", Set<bool>(&S::verbose)},                        // -v
      {"iterations", Set<int>(&S::iterations)},                   // -i
      {"controls", Set<int>(&S::controls)},                       // --controls
      {"seed", Set<long>(&S::shuffleSeed)},                       // --seed
      {"stockholm_top", Set<int>(&S::stockholmTop)},              // --stockholm-top
      {"members", Set<bool>(&S::members)},                        // --members
      {"member_q", SetOptional<double>(&S::memberQ)},             // --member-q
      {"motifs", SetOptional<int>(&S::motifs)},                   // --motifs
      {"member_fit", Set<std::string>(&S::memberFit)},            // --member-fit
      {"background", Set<std::string>(&S::backgroundFile)},       // --background
      {"results_file", Set<std::string>(&S::resultsFile)},
      {"progress",
       [](S& settings, const py::handle& value) {
         // The settings keep a bare pointer, so the target has to outlive the run, as std::cerr
         // does. It is the C++ stream: replacing sys.stderr in Python does not redirect these
         // messages.
         settings.messages = value.cast<bool>() ? &std::cerr : nullptr;
       }},
  };
  return options;
}

// Sequences as given: a mapping of name to letters, or (name, letters)
// pairs.
std::vector<helixsieve::Sequence> ReadSequences(const py::handle& given) {
  // Names and letters are copied into C++ strings, in the order given, because the search runs
  // without the interpreter lock and must not touch Python objects.
  std::vector<helixsieve::Sequence> sequences;
  // A dict is tested for first because iterating over one yields its keys alone. Another kind of
  // mapping goes on to the loop below, where its string keys are refused.
  if (py::isinstance<py::dict>(given)) {
    for (const auto& [name, letters] : given.cast<py::dict>())
      sequences.push_back({name.cast<std::string>(), letters.cast<std::string>()});
    return sequences;
  }
  // Takes whatever Python can iterate over, a generator included, and goes through it once.
  for (const py::handle& entry : py::iter(given)) {
    // Strings are refused before the length is looked at: a two-letter string such as "GC" has
    // length 2 and would otherwise be read as the name "G" with the letters "C".
    if (py::isinstance<py::str>(entry) || py::len(entry) != 2)
      throw py::type_error("find_motifs() takes sequences as a dict of name to letters, a list "
                           "of (name, letters) pairs or the path of a FASTA file");
    const py::sequence pair = entry.cast<py::sequence>();
    sequences.push_back({pair[0].cast<std::string>(), pair[1].cast<std::string>()});
  }
  return sequences;
}

// Works in three stages: settings and input are turned into C++ values, the search runs on those
// with the lock released, and the Python result is built once the lock is held again. A step that
// touches a Python object belongs in the first or the last stage.
py::object FindMotifs(const py::object& sequences, bool autoSearch, bool refine,
                    const py::object& cpu, const py::kwargs& options) {
  // Starts from the library's defaults, so a keyword that is not given leaves its field as
  // Settings declares it.
  helixsieve::Settings settings;
  settings.autoSearch = autoSearch;
  settings.refine = refine;
  // None leaves workers unset instead of storing a number, and the library then goes by the
  // processors available.
  if (!cpu.is_none()) settings.workers = cpu.cast<int>();
  // Each keyword writes a field of its own, so the order in which they are given has no effect.
  for (const auto& [key, value] : options) {
    const std::string name = key.cast<std::string>();
    const auto option = Options().find(name);
    // Raised before the input is read, so a misspelt keyword costs no loading and no search.
    if (option == Options().end())
      throw py::type_error("find_motifs() got an unexpected keyword argument '" + name + "'");
    option->second(settings, value);
  }
  // A string is taken as a path, so letters passed as a bare "GGGAAACCC" are looked for as a file
  // of that name. Objects with __fspath__, such as pathlib.Path, count as paths too; everything
  // else goes to ReadSequences.
  const bool isPath = py::isinstance<py::str>(sequences) || py::hasattr(sequences, "__fspath__");
  std::string path;
  std::vector<helixsieve::Sequence> given;
  // os.fspath returns a string unchanged and asks a path object for its text, so one call covers
  // both cases. Either path or given stays empty, and isPath decides below which one is used.
  if (isPath)
    path = py::module_::import("os").attr("fspath")(sequences).cast<std::string>();
  else
    given = ReadSequences(sequences);
  // Created outside the block because the warnings, the motifs and the returned list all use it
  // after the lock is back.
  auto findings = std::make_shared<helixsieve::Findings>();
  {
    // Lets other Python threads run during the search. The block uses C++ values alone: isPath,
    // path, given, settings and findings. The lock is taken back when `released` goes out of
    // scope, also when the search throws, so the exception is translated with the lock held.
    py::gil_scoped_release released;
    *findings = isPath ? helixsieve::FindMotifsInFile(path, settings)
                       : helixsieve::FindMotifs(given, settings);
  }
  // What the command line says on standard error while refining.
  for (const std::string& warning : findings->Warnings())
    if (PyErr_WarnEx(PyExc_RuntimeWarning, warning.c_str(), 1) != 0) throw py::error_already_set();
  // Reached only when no warning was turned into an exception. Under Python's "error" filter
  // PyErr_WarnEx returns nonzero, and the call ends there without a result although the search is
  // done.
  py::list motifs;
  for (std::size_t k = 0; k < findings->Motifs().size(); ++k) motifs.append(PyMotif{findings, k});
  // Motifs is the Python class that the module's initialisation defines. By the time find_motifs
  // can be called the module is already imported, so this import is just a lookup.
  py::object run = py::module_::import("helixsieve").attr("Motifs")(motifs);
  // The methods of Motifs read this attribute, so it has to be set before the list is returned. A
  // plain list would refuse it; the subclass accepts it. A slice of the result is a plain list
  // again and lacks the whole run's texts.
  run.attr("findings") = py::cast(findings);
  return run;
}

template <typename T>
py::object Maybe(const std::optional<T>& value) {
  // py::cast copies the value, so the Python object does not depend on the findings staying alive.
  // It works for numbers, strings and Significance alike.
  return value ? py::cast(*value) : py::none();
}

// A float of the tool (energies, fitness, scores) as the Python float of its
// shortest decimal form: -7.1, not -7.099999904632568.
double Decimal(float value) {
  // Ample room: the shortest form of a float needs at most nine digits, a sign, a point and an
  // exponent.
  char text[32];
  // to_chars writes no terminating zero, so the text ends at written.ptr and is copied into a
  // string before strtod reads it.
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::strtod(std::string(text, written.ptr).c_str(), nullptr);
}

// Maybe would widen the float as it is and show the extra digits, so optional floats go through
// here, while the optional doubles z and fittedP use Maybe.
py::object MaybeDecimal(const std::optional<float>& value) {
  return value ? py::cast(Decimal(*value)) : py::none();
}

}  // namespace

// The name has to match the one Python imports and the one FindMotifs imports to reach Motifs.
PYBIND11_MODULE(helixsieve, module) {
  module.doc() =
      "Structure motifs shared by unaligned RNA sequences: helixsieve's search as a library.";
  module.attr("__version__") = helixsieve::Version();

  // Static because the translator below captures nothing, being handed to pybind11 as a plain
  // function, and still needs this object after the initialisation has returned. With no base
  // named, the Python class derives from Exception.
  static py::exception<helixsieve::Error> error(module, "Error");
  py::register_exception_translator([](std::exception_ptr raised) {
    try {
      // Rethrowing recovers the exception's type. Whatever is not a helixsieve::Error leaves this
      // function, and pybind11 offers it to its other translators, which is how the type_error of
      // FindMotifs still arrives as a TypeError.
      if (raised) std::rethrow_exception(raised);
    } catch (const helixsieve::Error& e) {
      // The tool's message, without the line end it prints after it.
      std::string message = e.what();
      while (!message.empty() && message.back() == '\n') message.pop_back();
      // Sets the Python error instead of throwing. The kind of the Error is not passed on, so
      // Python code has the message alone to tell errors apart.
      error(message.c_str());
    }
  });

  // Neither this class nor Row, Findings or Motif defines a constructor, so Python obtains them
  // from a run alone, and their fields are read-only. z and fitted_p go through Maybe and give
  // None where the library has no value.
  py::class_<helixsieve::Significance>(module, "Significance",
                                       "What --auto says of a motif's length range.")
      .def_readonly("min_length", &helixsieve::Significance::minLength)
      .def_readonly("max_length", &helixsieve::Significance::maxLength)
      .def_property_readonly("z", [](const helixsieve::Significance& s) { return Maybe(s.z); })
      .def_readonly("empirical_p", &helixsieve::Significance::empiricalP)
      .def_property_readonly("fitted_p",
                             [](const helixsieve::Significance& s) { return Maybe(s.fittedP); })
      .def_readonly("adjusted_p", &helixsieve::Significance::adjustedP)
      .def_readonly("gumbel_mu", &helixsieve::Significance::gumbelMu)
      .def_readonly("gumbel_lambda", &helixsieve::Significance::gumbelLambda)
      .def_readonly("controls", &helixsieve::Significance::controls)
      .def_readonly("ranges", &helixsieve::Significance::ranges)
      .def_readonly("chosen", &helixsieve::Significance::chosen)
      .def_readonly("controls_kind", &helixsieve::Significance::controlsKind)
      .def("__repr__", [](const helixsieve::Significance& s) {
        // std::to_string prints six decimals, so lengths 30 to 40 with an adjusted p of 0.05 read
        // "<Significance 30-40 adjusted_p=0.050000>".
        return "<Significance " + std::to_string(s.minLength) + "-" +
               std::to_string(s.maxLength) + " adjusted_p=" + std::to_string(s.adjustedP) + ">";
      });

  // Builds the getter for one field of RefinedRow. The optional is tested before it is read, so a
  // row without a refined form gives None. The parameter is generic because the fields are of
  // different types, int and string.
  auto refined = [](auto field) {
    return [field](const helixsieve::Row& row) -> py::object {
      return row.refined ? py::cast((*row.refined).*field) : py::none();
    };
  };
  // The same pattern for Membership. Here None means that membership was not tested, which differs
  // from a member value of False.
  auto membership = [](auto field) {
    return [field](const helixsieve::Row& row) -> py::object {
      return row.membership ? py::cast((*row.membership).*field) : py::none();
    };
  };
  // RefinedRow and Membership are not classes of the module; their fields appear flat on the row,
  // under names beginning with refined_ and member.
  py::class_<helixsieve::Row>(module, "Row",
                              "One aligned region of a motif; start and end 1-based, inclusive.")
      .def_readonly("name", &helixsieve::Row::name)
      .def_readonly("start", &helixsieve::Row::start)
      .def_readonly("end", &helixsieve::Row::end)
      .def_readonly("letters", &helixsieve::Row::letters)
      .def_readonly("structure", &helixsieve::Row::structure)
      .def_property_readonly("energy", [](const helixsieve::Row& row) { return Decimal(row.energy); })
      .def_property_readonly("fitness",
                             [](const helixsieve::Row& row) { return MaybeDecimal(row.fitness); })
      .def_readonly("aligned", &helixsieve::Row::aligned)
      .def_readonly("aligned_structure", &helixsieve::Row::alignedStructure)
      .def_property_readonly("refined_start", refined(&helixsieve::RefinedRow::start))
      .def_property_readonly("refined_end", refined(&helixsieve::RefinedRow::end))
      .def_property_readonly("refined_letters", refined(&helixsieve::RefinedRow::letters))
      .def_property_readonly("refined_structure", refined(&helixsieve::RefinedRow::structure))
      .def_property_readonly("refined_energy",
                             [](const helixsieve::Row& row) -> py::object {
                               // Written out instead of using refined(&RefinedRow::energy), which
                               // would cast the raw float and bypass Decimal.
                               return row.refined ? py::cast(Decimal(row.refined->energy))
                                                  : py::none();
                             })
      .def_property_readonly("member", membership(&helixsieve::Membership::member))
      .def_property_readonly("member_p", membership(&helixsieve::Membership::p))
      .def_property_readonly("member_q", membership(&helixsieve::Membership::q))
      .def("__repr__", [](const helixsieve::Row& row) {
        // A region from 5 to 13 of seq1 reads "<Row seq1 5-13 (((...)))>".
        return "<Row " + row.name + " " + std::to_string(row.start) + "-" +
               std::to_string(row.end) + " " + row.structure + ">";
      });

  // The shared_ptr holder lets py::cast(findings) in FindMotifs share the object with the motifs
  // instead of copying it. The texts are bound through lambdas because Stockholm and Table are
  // overloaded, and a bare pointer to member would be ambiguous.
  py::class_<helixsieve::Findings, std::shared_ptr<helixsieve::Findings>>(
      module, "Findings", "A run's whole outputs, as the command line writes them.")
      .def("to_stockholm", [](const helixsieve::Findings& f) { return f.Stockholm(); },
           "The --stockholm file (stockholm_top alignments per search).")
      .def("to_table", [](const helixsieve::Findings& f) { return f.Table(); },
           "The --tsv file.")
      .def("to_page", [](const helixsieve::Findings& f) { return f.Page(); }, "The --html file.")
      .def_property_readonly("summary", &helixsieve::Findings::Summary,
                             "With auto or members: the summary that ends the results file.");
  // What find_motifs returns: a list of the motifs, best first, that also
  // gives the run's whole outputs.
  py::exec(R"(
class Motifs(list):
    "A run's motifs, best first; to_stockholm(), to_table() and to_page() give the whole run's files."
    def to_stockholm(self):
        return self.findings.to_stockholm()
    def to_table(self):
        return self.findings.to_table()
    def to_page(self):
        return self.findings.to_page()
    @property
    def summary(self):
        return self.findings.summary
)", module.attr("__dict__"));

  // Properties read through Get() at each access, so building the list copies no motif. rows and
  // non_members are converted to a new Python list every time: keep the list in a variable when
  // looping over it, and expect no change made to it to reach the motif.
  py::class_<PyMotif>(module, "Motif", "A reported motif: a best profile of a search.")
      .def_property_readonly("search", [](const PyMotif& m) { return m.Get().search; })
      .def_property_readonly("rank", [](const PyMotif& m) { return m.Get().rank; })
      .def_property_readonly("score", [](const PyMotif& m) { return Decimal(m.Get().score); })
      .def_property_readonly("score_text", [](const PyMotif& m) { return m.Get().scoreText; })
      .def_property_readonly("unknown_regions",
                             [](const PyMotif& m) { return m.Get().unknownRegions; })
      .def_property_readonly("rows", [](const PyMotif& m) { return m.Get().rows; })
      .def_property_readonly("consensus", [](const PyMotif& m) { return m.Get().consensus; })
      .def_property_readonly("significance",
                             [](const PyMotif& m) { return Maybe(m.Get().significance); })
      .def_property_readonly("refined_consensus",
                             [](const PyMotif& m) { return Maybe(m.Get().refinedConsensus); })
      .def_property_readonly("covariation",
                             [](const PyMotif& m) { return Maybe(m.Get().covariation); })
      .def_property_readonly("motif_number", [](const PyMotif& m) { return m.Get().motifNumber; })
      .def_property_readonly("non_members", [](const PyMotif& m) { return m.Get().nonMembers; })
      .def("to_stockholm", [](const PyMotif& m) { return m.findings->Stockholm(m.index); },
           "The motif's alignment as the --stockholm file writes it.")
      .def("to_table", [](const PyMotif& m) { return m.findings->Table(m.index); },
           "The --tsv table's header and the motif's rows.")
      .def("__repr__", [](const PyMotif& m) {
        // Uses scoreText, the results file's wording of the score, so the two can be matched by
        // eye.
        const helixsieve::Motif& motif = m.Get();
        return "<Motif search " + std::to_string(motif.search) + " rank " +
               std::to_string(motif.rank) + " score " + motif.scoreText + ", " +
               std::to_string(motif.rows.size()) + " rows>";
      });

  // These four may be given by position or by name. Further keywords are collected in options and
  // checked by FindMotifs against Options(), so a new setting needs an entry there and a mention
  // in the text below.
  module.def("find_motifs", &FindMotifs, py::arg("sequences"), py::arg("auto") = false,
             py::arg("refine") = false, py::arg("cpu") = py::none(),
             R"(Searches the sequences for shared structure motifs; returns them best first.

sequences: a dict of name to letters, a list of (name, letters) pairs, or the
path of a FASTA file (plain or gzip). auto: --auto (length ladder, shuffled
controls, p-values); refine: --refine; cpu: --cpu (None: every processor).
Further keyword arguments are the command line's settings, with its defaults:
parameters_file (-params), max_profiles (-P), align_all (-A), profile_size
(-A <int>), max_children (-p), min_length (-l), max_length (-L),
max_length_difference (-s), energy_threshold (-e), hairpins (-H),
max_internal_loops (-I), optimal_only (-O), random_order and random_seed (-r),
verbose (-v), iterations (-i), controls (--controls), seed (--seed),
stockholm_top (--stockholm-top), members (--members), member_q (--member-q),
motifs (--motifs), member_fit (--member-fit), background (--background); results_file (the command line's
results_<pid>.hxs; default none) and progress (the command line's messages on
standard error). Raises helixsieve.Error with the command line's message.)");
}
