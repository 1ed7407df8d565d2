#!/usr/bin/env python3
"""Member and multi-motif inputs from the public panel, and how helixsieve does on them.

    panel_mixtures.py make OUTDIR [--panel DIR] [--seed N]
    panel_mixtures.py run OUTDIR BIN [-j N] [-- helixsieve options...]
    panel_mixtures.py score OUTDIR [--panel DIR] [--unrefined]

make writes, per input NAME, NAME.fa and NAME.truth.tsv (24 sequences each):
  Xf25 (6 carriers of the pair's first family, 18 non-carriers), Xf50 (12 + 12),
  Xmix (8 of the first family, 8 of the second, 8 non-carriers) for each pair X
  below, and none1..none3 (24 non-carriers). A non-carrier is a sequence of a
  family outside the pair with its element cut out, the flanks joined.
  --seed draws another set of the same plan (other sequences, another order),
  so that a method is judged on more than one draw.
run runs BIN on every input, each in OUTDIR/runs/NAME/ (NAME.tsv, NAME.sto,
  stdout.txt, stderr.txt), at most N (default 6, at most 6) at once; options
  given after BIN replace the default --motifs 3 --auto --refine.
score prints one line per reported motif (majority family of its members,
  members recall and precision against that family's carriers, adjusted p,
  base-pair sensitivity and PPV of the refined members over the family's
  carriers), then a summary.
The panel directory defaults to $HELIXSIEVE_PANEL or ../shared/panel beside the
project (the public benchmark is never copied into it)."""
import csv
import importlib.util
import os
import random
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

PAIRS = {
    'a': ('HIV_FE', 'U7'),
    'b': ('SAM-SAH', 'PLRV_xrRNA'),
    'c': ('Glutamine', 'mir-31'),
    'd': ('c-di-GMP-II', 'Flavivirus_DB'),
    'e': ('Bacteria_small_SRP', 'HIV_PBS'),
    'f': ('c-di-GMP-I', 'let-7'),
}
SIZE = 24
NONE_INPUTS = ('none1', 'none2', 'none3')
DEFAULT_OPTIONS = ['--motifs', '3', '--auto', '--refine']
MAX_JOBS = 6
SEED = 20261224
SEP = '__'  # family SEP original name: the truth linkage survives in the sequence name
TRUTH_COLUMNS = ['name', 'family', 'source_family', 'source_name', 'start', 'end',
                 'core_start', 'core_end', 'cut', 'structure', 'structure_canonical']


def panel_dir(args):
    if '--panel' in args:
        return args[args.index('--panel') + 1]
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'shared', 'panel')
    return os.environ.get('HELIXSIEVE_PANEL', os.path.normpath(beside))


def load_scorer(panel):
    # The panel's own scorer, so that "found" and the pair counts mean exactly what they mean there.
    found = importlib.util.spec_from_file_location('panel_score', os.path.join(panel, 'score.py'))
    mod = importlib.util.module_from_spec(found)
    found.loader.exec_module(mod)
    return mod


def read_fasta(path):
    seqs, name = {}, None
    with open(path) as f:
        for line in f:
            line = line.rstrip('\r\n')
            if line.startswith('>'):
                name = line[1:]
                seqs[name] = []
            elif name is not None:
                seqs[name].append(line.strip())
    return {k: ''.join(v) for k, v in seqs.items()}


def read_families(panel):
    with open(os.path.join(panel, 'FAMILIES.tsv')) as f:
        return [r['id'] for r in csv.DictReader(f, delimiter='\t')]


def read_family(panel, fam):
    seqs = read_fasta(os.path.join(panel, fam + '.fa'))
    with open(os.path.join(panel, fam + '.truth.tsv')) as f:
        rows = list(csv.DictReader(f, delimiter='\t'))
    return [(r, seqs[r['name']]) for r in rows if r['name'] in seqs]


def carrier(fam, r, seq):
    # Carriers are kept whole, so the panel's coordinates stay valid.
    return (fam + SEP + r['name'], seq,
            {'family': fam, 'source_family': fam, 'source_name': r['name'],
             'start': r['start'], 'end': r['end'], 'core_start': r['core_start'],
             'core_end': r['core_end'], 'cut': 'NA', 'structure': r['structure'],
             'structure_canonical': r['structure_canonical']})


def non_carrier(fam, r, seq):
    s, e = int(r['start']), int(r['end'])
    return ('cut-' + fam + SEP + r['name'], seq[:s] + seq[e:],
            {'family': 'none', 'source_family': fam, 'source_name': r['name'],
             'start': 'NA', 'end': 'NA', 'core_start': 'NA', 'core_end': 'NA',
             'cut': str(s), 'structure': 'NA', 'structure_canonical': 'NA'})


def input_plan():
    """(name, [(family, count)], non-carriers, families whose sequences may not be non-carriers)."""
    plan = []
    for x, (f1, f2) in PAIRS.items():
        plan.append((x + 'f25', [(f1, 6)], SIZE - 6, {f1, f2}))
        plan.append((x + 'f50', [(f1, 12)], SIZE - 12, {f1, f2}))
        plan.append((x + 'mix', [(f1, 8), (f2, 8)], SIZE - 16, {f1, f2}))
    for n in NONE_INPUTS:
        plan.append((n, [], SIZE, set()))
    return plan


def write_input(outdir, name, entries):
    with open(os.path.join(outdir, name + '.fa'), 'w') as f:
        for seq_name, seq, _ in entries:
            f.write('>' + seq_name + '\n')
            for i in range(0, len(seq), 60):
                f.write(seq[i:i + 60] + '\n')
    with open(os.path.join(outdir, name + '.truth.tsv'), 'w', newline='') as f:
        w = csv.writer(f, delimiter='\t', lineterminator='\n')
        w.writerow(TRUTH_COLUMNS)
        for seq_name, _, t in entries:
            w.writerow([seq_name] + [t[c] for c in TRUTH_COLUMNS[1:]])


def cmd_make(args):
    if not args or args[0].startswith('--'):
        sys.exit(__doc__)
    outdir, panel = args[0], panel_dir(args)
    os.makedirs(outdir, exist_ok=True)
    seed = args[args.index('--seed') + 1] if '--seed' in args else SEED
    fams = read_families(panel)
    data = {f: read_family(panel, f) for f in fams}
    for name, carriers, n_non, excluded in input_plan():
        # One generator per input, seeded by its name: each file is the same whatever else changes.
        rng = random.Random(f'{seed}:{name}')
        entries = []
        for fam, k in carriers:
            entries += [carrier(fam, r, s) for r, s in rng.sample(data[fam], k)]
        pool = [(f, r, s) for f in fams if f not in excluded for r, s in data[f]]
        entries += [non_carrier(f, r, s) for f, r, s in rng.sample(pool, n_non)]
        rng.shuffle(entries)
        write_input(outdir, name, entries)
        print(f'{name}\t' + ' + '.join(f'{k} {f}' for f, k in carriers)
              + (' + ' if carriers else '') + f'{n_non} none')


def input_names(outdir):
    names = [n for n, *_ in input_plan()]
    return [n for n in names if os.path.exists(os.path.join(outdir, n + '.fa'))]


def run_one(outdir, binary, name, options):
    work = os.path.join(outdir, 'runs', name)
    os.makedirs(work, exist_ok=True)
    for old in os.listdir(work):  # a stale results file or table would be read as this run's
        os.remove(os.path.join(work, old))
    cmd = [binary, '-f', os.path.abspath(os.path.join(outdir, name + '.fa'))] + options + [
        '--tsv', name + '.tsv', '--stockholm', name + '.sto']
    with open(os.path.join(work, 'stdout.txt'), 'w') as out, \
            open(os.path.join(work, 'stderr.txt'), 'w') as err:
        rc = subprocess.call(cmd, cwd=work, stdout=out, stderr=err)
    return name, rc


def cmd_run(args):
    if len(args) < 2:
        sys.exit(__doc__)
    outdir, binary, rest = args[0], os.path.abspath(args[1]), args[2:]
    jobs = MAX_JOBS
    if rest[:1] == ['-j']:
        jobs, rest = max(1, min(MAX_JOBS, int(rest[1]))), rest[2:]
    if rest[:1] == ['--']:
        rest = rest[1:]
    options = rest or DEFAULT_OPTIONS
    names = input_names(outdir)
    if not names:
        sys.exit(f'no inputs in {outdir} (run make first)')
    with ThreadPoolExecutor(jobs) as pool:
        for name, rc in pool.map(lambda n: run_one(outdir, binary, n, options), names):
            print(f'{name}\t{"ok" if rc == 0 else f"failed (status {rc})"}', flush=True)


def read_truth(path):
    with open(path, newline='') as f:
        return {r['name']: r for r in csv.DictReader(f, delimiter='\t')}


def family_truth(sc, truth, fam):
    """The panel scorer's truth form, {name: (core_start, core_end, pairs)}, for one family's carriers."""
    out = {}
    for name, r in truth.items():
        if r['family'] == fam:
            s = int(r['start'])
            out[name] = (int(r['core_start']), int(r['core_end']),
                         {(s + a, s + b) for a, b in sc.pairs(r['structure_canonical'])})
    return out


def read_table(path):
    """(no significant motif said, rows); comment lines such as '# No significant motif' are not rows."""
    with open(path, newline='') as f:
        lines = f.read().splitlines()
    flagged = any(l.startswith('#') and 'no significant motif' in l.lower() for l in lines)
    rows = list(csv.DictReader([l for l in lines if not l.startswith('#')], delimiter='\t'))
    return flagged, rows


def group_motifs(rows, refined):
    """Members per motif: each motif's first (search, rank) rows, as the panel scorer takes them."""
    first, groups, pvals = {}, {}, {}
    for r in rows:
        mid = r.get('motif') or '1'
        k = (r.get('search'), r.get('rank'))
        if first.setdefault(mid, k) != k:
            continue
        groups.setdefault(mid, [])
        pvals.setdefault(mid, r.get('adjusted_p'))
        if (r.get('member') or 'yes').lower() in ('no', 'false', '0'):
            continue
        pre = 'refined_' if refined and r.get('refined_start') not in (None, '', 'NA') else ''
        try:
            s, e = int(r[pre + 'start']), int(r[pre + 'end'])
        except (KeyError, TypeError, ValueError):
            continue
        groups[mid].append((r['sequence'], s - 1, e - s + 1, r.get(pre + 'structure')))
    return groups, pvals


def stdout_motifs(path):
    """The per-motif summary tables of standard output: {motif: row}."""
    out, header = {}, None
    try:
        with open(path) as f:
            for line in f:
                cells = line.rstrip('\n').split('\t')
                if cells[:2] == ['motif', 'members']:
                    header, out = cells, {}
                elif cells[:2] == ['motif', 'lengths']:
                    # Further motifs taken from the other ranges' searches.
                    header = cells
                elif header and len(cells) == len(header) and cells[0].isdigit():
                    out[cells[0]] = dict(zip(header, cells))
                else:
                    header = None
    except OSError:
        pass
    return out


def as_float(x):
    try:
        return float(x)
    except (TypeError, ValueError):
        return None


def cmd_score(args):
    if not args or args[0].startswith('--'):
        sys.exit(__doc__)
    outdir, panel = args[0], panel_dir(args)
    sc = load_scorer(panel)
    refined = '--unrefined' not in args
    n_sig = n_sig_none = 0
    reached = planted_total = fam_reached = fam_total = clean_none = n_none = 0
    for name in input_names(outdir):
        truth = read_truth(os.path.join(outdir, name + '.truth.tsv'))
        planted = sorted({r['family'] for r in truth.values() if r['family'] != 'none'})
        work = os.path.join(outdir, 'runs', name)
        table = os.path.join(work, name + '.tsv')
        fam_ok = dict.fromkeys(planted, False)
        sig_here = 0
        if not os.path.exists(table):
            print(f'{name}	no table (not run?)')
            flagged, rows = False, []
        else:
            flagged, rows = read_table(table)
        groups, pvals = group_motifs(rows, refined)
        summary = stdout_motifs(os.path.join(work, 'stdout.txt'))
        if os.path.exists(table) and (flagged or not groups):
            print(f'{name}	no significant motif')
        for mid, hits in groups.items():
            p = pvals.get(mid)
            if p in (None, '', 'NA'):
                p = summary.get(mid, {}).get('adjusted_p', 'NA')
            pf = as_float(p)
            # A motif the table holds was reported; with --auto it must also pass 0.05.
            sig = summary.get(mid, {}).get('reported', 'yes') == 'yes' and (pf is None or pf <= 0.05)
            fams = [truth[h[0]]['family'] if h[0] in truth else '?' for h in hits]
            counts = {f: fams.count(f) for f in set(fams)}
            # A planted family wins a tie against sequences that carry nothing.
            major = max(counts, key=lambda f: (counts[f], f not in ('none', '?'), f)) if counts else 'none'
            line = f'{name}\tm{mid}\tmembers {len(hits):2d}\t{major:<18}'
            if major in planted:
                tr = family_truth(sc, truth, major)
                found, sens, ppv = sc.score(hits, tr)
                rec, prec = found / len(tr), found / len(hits)
                line += (f'\trecall {found:2d}/{len(tr):<2d} {rec:.2f}\tprecision {found:2d}/{len(hits):<2d} {prec:.2f}'
                         f'\tadj_p {p}\tbp_sens {sens:.3f}\tbp_ppv {ppv:.3f}')
                if sig and rec >= 0.9 and prec >= 0.9:
                    fam_ok[major] = True
            else:
                line += f'\trecall -\tprecision -\tadj_p {p}\tbp_sens -\tbp_ppv -'
            if not sig:
                line += '\t(not significant)'
            sig_here += sig
            print(line)
        n_sig += sig_here
        if planted:
            planted_total += 1
            reached += all(fam_ok.values())
            fam_total += len(planted)
            fam_reached += sum(fam_ok.values())
        else:
            n_none += 1
            n_sig_none += sig_here
            clean_none += sig_here == 0
    print(f'significant motifs: {n_sig} ({n_sig_none} in inputs without carriers)')
    print(f'inputs with recall and precision >= 0.9 (a significant motif for every planted family): '
          f'{reached}/{planted_total}; families: {fam_reached}/{fam_total}')
    print(f'inputs without carriers and without a significant motif: {clean_none}/{n_none}')


if __name__ == '__main__':
    if len(sys.argv) < 2 or sys.argv[1] not in ('make', 'run', 'score'):
        sys.exit(__doc__)
    {'make': cmd_make, 'run': cmd_run, 'score': cmd_score}[sys.argv[1]](sys.argv[2:])
