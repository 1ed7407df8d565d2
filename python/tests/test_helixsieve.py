"""The Python module as a script uses it: its motifs are the command line's
on the same input, whichever way the sequences are given; bad settings and
input raise the command line's messages; the interpreter runs on while a
search works."""
import gzip
import os
import random
import subprocess
import threading
import time

import pytest

import helixsieve

BINARY = os.environ.get("HELIXSIEVE_BINARY", "")


def planted(seed, count, length):
    """Random sequences, each with one stem-loop of conserved shape and
    varying letters, as name -> letters."""
    rng = random.Random(seed)
    pairs = ["GC", "CG", "GC", "CG", "AU", "UA", "GU"]
    sequences = {}
    for k in range(count):
        stem = [rng.choice(pairs) for _ in range(10)]
        left = "".join(p[0] for p in stem[:5]) + "C" + "".join(p[0] for p in stem[5:])
        right = "".join(p[1] for p in reversed(stem[5:])) + "".join(p[1] for p in reversed(stem[:5]))
        hairpin = left + "CAGUG" + rng.choice("ACGU") + right
        flank = length - len(hairpin)
        at = rng.randrange(flank)
        background = "".join(rng.choice("AACGUUAGCU") for _ in range(flank))
        sequences["planted_%02d" % (k + 1)] = background[:at] + hairpin + background[at:]
    return sequences


def write_fasta(path, sequences):
    with open(path, "w") as fasta:
        for name, letters in sequences.items():
            fasta.write(">%s\n%s\n" % (name, letters))


def run_program(folder, *arguments):
    if not BINARY:
        pytest.skip("HELIXSIEVE_BINARY is not set: the command line is not at hand")
    return subprocess.run([BINARY, *arguments], cwd=folder, capture_output=True, text=True)


def joined_tables(motifs):
    """The --tsv table of the motifs: one header, every motif's rows."""
    tables = [motif.to_table() for motif in motifs]
    header = tables[0].split("\n", 1)[0] + "\n"
    return header + "".join(table.split("\n", 1)[1] for table in tables)


@pytest.mark.parametrize(
    "options, arguments",
    [
        ({}, []),
        ({"refine": True, "align_all": True}, ["--refine", "-A"]),
        ({"auto": True, "controls": 3, "cpu": 4}, ["--auto", "--controls", "3", "--cpu", "4"]),
        ({"min_length": 22, "max_length": 34, "iterations": 2, "max_profiles": 30},
         ["-l", "22", "-L", "34", "-i", "2", "-P", "30"]),
        ({"motifs": 2, "member_q": 0.2}, ["--motifs", "2", "--member-q", "0.2"]),
    ],
)
def test_motifs_are_the_command_lines(tmp_path, options, arguments):
    sequences = planted(41, 6, 160)
    write_fasta(tmp_path / "in.fa", sequences)
    program = run_program(tmp_path, "-f", str(tmp_path / "in.fa"), "--tsv", "t.tsv",
                          "--stockholm", "m.sto", "--stockholm-top", "1000", *arguments)
    assert program.returncode == 0, program.stderr
    motifs = helixsieve.find_motifs(str(tmp_path / "in.fa"), stockholm_top=1000, **options)
    assert motifs
    assert motifs.to_table() == (tmp_path / "t.tsv").read_text()
    assert motifs.to_stockholm() == (tmp_path / "m.sto").read_text()
    if "motifs" not in options:
        # Alone, every motif's texts are its part of the run's.
        assert joined_tables(motifs) == motifs.to_table()
        assert "".join(m.to_stockholm() for m in motifs) == motifs.to_stockholm()

    # From memory, as a dict and as pairs: the same motifs (the slow --auto
    # from the dict only).
    forms = [sequences] if options.get("auto") else [sequences, list(sequences.items())]
    for given in forms:
        again = helixsieve.find_motifs(given, **options)
        assert joined_tables(again) == joined_tables(motifs)
    for motif in motifs:
        assert (motif.significance is not None) == bool(options.get("auto"))
        members = "motifs" in options
        assert (motif.motif_number > 0) == members
        for row in motif.rows:
            assert (row.member is True) if members else (row.member is None)
            assert row.letters == sequences[row.name][row.start - 1:row.end].replace("U", "T")
            assert len(row.structure) == len(row.letters)
            assert (row.refined_start is not None) == bool(options.get("refine"))


def test_gzip_fasta_and_path_objects(tmp_path):
    sequences = planted(42, 4, 150)
    write_fasta(tmp_path / "in.fa", sequences)
    with open(tmp_path / "in.fa", "rb") as plain, gzip.open(tmp_path / "in.fa.gz", "wb") as packed:
        packed.write(plain.read())
    plain = helixsieve.find_motifs(tmp_path / "in.fa")
    packed = helixsieve.find_motifs(str(tmp_path / "in.fa.gz"))
    assert joined_tables(packed) == joined_tables(plain)
    best = plain[0]
    assert best.search == 1 and best.rank == 1
    assert best.score == pytest.approx(float(best.score_text), abs=1e-4)
    # Energies as the tool writes them: to the hundredth, shortest form.
    assert all(round(row.energy, 2) == row.energy for row in best.rows)
    assert len(best.consensus) == len(best.rows[0].aligned)


@pytest.mark.parametrize(
    "options, arguments",
    [
        ({"controls": 0}, ["--controls", "0"]),
        ({"controls": 10001}, ["--controls", "10001"]),
        ({"stockholm_top": 0}, ["--stockholm-top", "0"]),
        ({"cpu": 0}, ["--cpu", "0"]),
        ({"cpu": 1025}, ["--cpu", "1025"]),
        ({"member_q": 0}, ["--member-q", "0"]),
        ({"motifs": 51}, ["--motifs", "51"]),
    ],
)
def test_bad_settings_raise_the_command_lines_message(tmp_path, options, arguments):
    write_fasta(tmp_path / "in.fa", planted(43, 3, 120))
    program = run_program(tmp_path, "-f", "in.fa", *arguments)
    assert program.returncode == 1
    with pytest.raises(helixsieve.Error) as raised:
        helixsieve.find_motifs(str(tmp_path / "in.fa"), **options)
    assert str(raised.value) + "\n" == program.stderr


def test_bad_input_raises_the_command_lines_message(tmp_path):
    missing = str(tmp_path / "missing.fa")
    program = run_program(tmp_path, "-f", missing)
    assert program.returncode == 1
    with pytest.raises(helixsieve.Error) as raised:
        helixsieve.find_motifs(missing)
    assert program.stdout.startswith(str(raised.value))

    with pytest.raises(helixsieve.Error, match="line break"):
        helixsieve.find_motifs({"a": "ACGU\nACGU", "b": "ACGU"})
    with pytest.raises(TypeError, match="unexpected keyword argument 'hairpin'"):
        helixsieve.find_motifs({"a": "ACGU"}, hairpin=2)
    with pytest.raises(TypeError):
        helixsieve.find_motifs(["ACGU", "ACGU"])
    # What gives no search gives no motif, as the command line says nothing saved.
    assert helixsieve.find_motifs({}) == []
    assert helixsieve.find_motifs({"empty": "", "foreign": "NNNNXXXX"}) == []


def test_interpreter_runs_during_a_search():
    sequences = planted(44, 24, 200)
    started = time.monotonic()
    alone = helixsieve.find_motifs(sequences, cpu=1)
    duration = time.monotonic() - started
    assert duration > 0.05, "the search is too short to tell"

    done = threading.Event()
    found = []

    def search():
        found.append(helixsieve.find_motifs(sequences, cpu=1))
        done.set()

    worker = threading.Thread(target=search)
    last = time.monotonic()
    longest_gap = 0.0
    worker.start()
    while not done.is_set():
        now = time.monotonic()
        longest_gap = max(longest_gap, now - last)
        last = now
    worker.join()
    # Holding the lock, the search would stop this loop for its whole length.
    assert longest_gap < duration / 2
    assert joined_tables(found[0]) == joined_tables(alone)


def test_searches_in_threads_give_what_each_gives_alone():
    inputs = [planted(45 + k, 5, 150) for k in range(3)]
    alone = [helixsieve.find_motifs(sequences, cpu=2).to_stockholm() for sequences in inputs]
    together = [None] * len(inputs)

    def search(k):
        together[k] = helixsieve.find_motifs(inputs[k], cpu=2).to_stockholm()

    threads = [threading.Thread(target=search, args=(k,)) for k in range(len(inputs))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert together == alone
