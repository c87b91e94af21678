#!/usr/bin/env python3
"""Generates the record structs, file declarations and byte layouts of the suite's data dictionary
from the schema files in schema/*.dict.  Run it from anywhere after changing a schema file:

    python3 src/twkap/shared/gen_dictionary.py

Schema syntax (one item a line, '#' starts a comment):

    file <Name> <Prefix> [size=<bytes>] [same=<File>]   a record file; size= makes it a byte layout
    alias <Name> <Prefix>                                a second buffer on the file
      <Field> <TYPE> [@<offset>] [from=<Field>]          TYPE: BYTE SHORT USHORT LONG ULONG DATE TIME REAL
                                                         STRING(n) DECIMAL(p,s) BYTES(n); from= names the
                                                         field whose value a table made before this field
                                                         existed gives it (blank otherwise)
      - <bytes> [@<offset>]                              a stretch kept byte for byte (Reserved<offset>)
      syn <Other> <Field>                                another spelling of a field (an accessor)
      writers <text>                                     who writes the file (for the documentation)
      key <Name> <Comp,-Comp,...> <unique|dup> [primary] [auto] [nocase] [opt]
    rel <ParentFile> <ParentKey> <ChildFile> <ChildKey> <cascade|restrict|clear>

same=<File> declares a file whose record is that of another file (batch and posted files share their
record, so that posting copies a record as it is); it lists its own keys only.
"""
import os, re, sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXED = {'BYTE': ('uint8_t', 1), 'SHORT': ('int16_t', 2), 'USHORT': ('uint16_t', 2), 'LONG': ('int32_t', 4),
         'ULONG': ('uint32_t', 4), 'DATE': ('int32_t', 4), 'TIME': ('int32_t', 4), 'REAL': ('double', 8)}
FAMILIES = {'ap': 'payables', 'po': 'purchase orders', 'jc': 'job cost', 'gl': 'general ledger',
            'in': 'inventory and equipment', 'ar': 'receivables', 'pr': 'payroll',
            'sys': 'company, users and posting', 'misc': 'notes, attachments, lists and saved formats',
            'other': 'the rest of the suite'}


class Field:
    def __init__(self, name, typ, offset=None, source=None):
        self.name, self.typ, self.offset, self.source = name, typ, offset, source
        m = re.fullmatch(r'(STRING|DECIMAL|BYTES)\((\d+)(?:,(\d+))?\)', typ)
        if typ in FIXED:
            self.cpp, self.size = FIXED[typ]
        elif m and m.group(1) == 'STRING':
            self.cpp, self.size = f'rt::String<{m.group(2)}>', int(m.group(2))
        elif m and m.group(1) == 'DECIMAL':
            p, s = int(m.group(2)), int(m.group(3) or 0)
            if not (1 <= p <= 31 and 0 <= s <= p):
                raise ValueError(f'bad decimal {typ}')
            self.cpp, self.size = f'rt::Dec<{p}, {s}>', p // 2 + 1
        elif m and m.group(1) == 'BYTES':
            self.cpp, self.size = f'std::array<uint8_t, {m.group(2)}>', int(m.group(2))
        else:
            raise ValueError(f'unknown type {typ}')


class File:
    def __init__(self, name, prefix, family, size=None, same=None):
        self.name, self.prefix, self.family, self.size, self.same = name, prefix, family, size, same
        self.aliases, self.fields, self.keys, self.syns = [], [], [], []
        self.writers = ''

    @property
    def struct(self):
        return f'{self.name}Record'


def parse(path, family, files, rels):
    cur = None
    for no, raw in enumerate(open(path), 1):
        line = raw.split('#', 1)[0].strip()
        if not line:
            continue
        w = line.split()
        try:
            if w[0] == 'file':
                opts = dict(x.split('=') for x in w[3:])
                cur = File(w[1], w[2], family, int(opts['size']) if 'size' in opts else None, opts.get('same'))
                files.append(cur)
            elif w[0] == 'alias':
                cur.aliases.append((w[1], w[2]))
            elif w[0] == 'rel':
                rels.append(w[1:6])
            elif w[0] == 'key':
                cur.keys.append((w[1], w[2].split(','), set(w[3:])))
            elif w[0] == 'writers':
                cur.writers = line.split(None, 1)[1]
            elif w[0] == 'syn':
                cur.syns.append((w[1], w[2]))
            elif w[0] == '-':
                off = int(w[2][1:]) if len(w) > 2 else None
                cur.fields.append(Field(None, f'BYTES({w[1]})', off))
            else:
                opts = dict(x.split('=', 1) for x in w[2:] if '=' in x)
                off = next((int(x[1:]) for x in w[2:] if x.startswith('@')), None)
                cur.fields.append(Field(w[0], w[1], off, opts.get('from')))
        except Exception as e:
            sys.exit(f'{path}:{no}: {e}')


def lay_out(f):
    """Checks a byte layout and fills the stretches between stated offsets."""
    out, pos = [], 0
    for fl in f.fields:
        if fl.offset is not None:
            if fl.offset < pos:
                sys.exit(f'{f.name}: {fl.name} at {fl.offset} overlaps the field before (ends at {pos})')
            if fl.offset > pos:
                out.append(Field(None, f'BYTES({fl.offset - pos})', pos))
            pos = fl.offset
        fl.offset = pos
        out.append(fl)
        pos += fl.size
    if f.size is not None:
        if pos > f.size:
            sys.exit(f'{f.name}: fields end at {pos}, past the record size {f.size}')
        if pos < f.size:
            out.append(Field(None, f'BYTES({f.size - pos})', pos))
    for fl in out:
        if fl.name is None:
            fl.name = f'Reserved{fl.offset}'
    f.fields = out


def gen_family(family, files, byname):
    fams = [f for f in files if f.family == family]
    guard = []
    h = [f'// The suite\'s record files: {FAMILIES[family]}.',
         '// Generated by gen_dictionary.py from schema/' + family + '.dict: change the schema, not this file.',
         '#pragma once', '', '#include <array>', '#include <cstdint>', '', '#include "db/file.h"',
         '#include "rt/decimal.h"', '#include "rt/text.h"', '', 'namespace twkap {', '']
    c = [f'// Generated by gen_dictionary.py from schema/{family}.dict.',
         f'#include "twkap/shared/{family}_files.h"', '', 'namespace twkap {', '']
    for f in fams:
        if f.same:
            continue
        h.append(f'struct {f.struct} {{')
        for fl in f.fields:
            init = ' = 0' if fl.typ in FIXED else ('{}' if fl.typ.startswith('BYTES') else '')
            h.append(f'  {fl.cpp} {fl.name}{init};')
        keys = {k[0] for g in [f] + [x for x in fams if x.same == f.name] for k in g.keys}
        for k in sorted(keys):
            h.append(f'  static inline const db::Key {k}{{"{k}"}};')
        for other, field in f.syns:
            fl = next(x for x in f.fields if x.name == field)
            h.append(f'  {fl.cpp}& {other}() {{ return {field}; }}  // also spelled {other}')
            h.append(f'  const {fl.cpp}& {other}() const {{ return {field}; }}')
        h.append('};')
        h.append('')
    for f in fams:
        if f.same:
            h.append(f'using {f.struct} = {byname[f.same].struct};  // the record of {f.same}')
    h.append('')
    for f in fams:
        bufs = [(f.name, f.prefix)] + f.aliases
        h.append(f'extern db::Buffer<{f.struct}> ' + ', '.join(p for _, p in bufs) + ';')
        h.append(f'extern db::Access<{f.struct}> ' + ', '.join(f'Access_{n}' for n, _ in bufs) + ';')
        h.append(f'extern db::Relate<{f.struct}> ' + ', '.join(f'Relate_{n}' for n, _ in bufs) + ';')
        c.append(f'db::Buffer<{f.struct}> ' + ', '.join(f'{p}{{"{n}"}}' for n, p in bufs) + ';')
        c.append(f'db::Access<{f.struct}> ' + ', '.join(f'Access_{n}{{{p}}}' for n, p in bufs) + ';')
        c.append(f'db::Relate<{f.struct}> ' + ', '.join(f'Relate_{n}{{Access_{n}}}' for n, _ in bufs) + ';')
    h += ['', f'// Registers the files above in the dictionary.',
          f'void declare_{family}_files(db::Dictionary& dictionary);', '', '}  // namespace twkap', '']
    # One field list per record struct, shared by every file that uses the record.
    records = []
    for f in fams:
        rec = byname[f.same] if f.same else f
        if rec not in records:
            records.append(rec)
    c += ['namespace {', '']
    for rec in records:
        c.append(f'db::FileDecl<{rec.struct}> with{rec.struct}Fields(db::FileDecl<{rec.struct}> d) {{')
        c.append(f'  using R = {rec.struct};')
        c.append('  d')
        for fl in rec.fields:
            how = {'DATE': 'date', 'TIME': 'time'}.get(fl.typ, 'field')
            c.append(f'      .{how}("{fl.name}", &R::{fl.name})')
            if fl.source:
                c.append(f'      .addedFrom("{fl.source}")')
        c[-1] += ';'
        c.append('  return d;')
        c.append('}')
        c.append('')
    c += ['}  // namespace', '']
    c += [f'void declare_{family}_files(db::Dictionary& dictionary) {{']
    for f in fams:
        rec = byname[f.same] if f.same else f
        c.append(f'  {{')
        c.append(f'    using R = {rec.struct};')
        c.append(f'    dictionary.add(with{rec.struct}Fields(db::FileDecl<R>("{f.name}", "{f.prefix}"))')
        for kname, comps, flags in f.keys:
            fl = ['db::Unique' if 'unique' in flags else 'db::Dup']
            fl += [{'primary': 'db::Primary', 'nocase': 'db::NoCase', 'opt': 'db::Opt'}[x] for x in sorted(flags) if x in ('primary', 'nocase', 'opt')]
            cs = ', '.join(f'"{x}"' for x in comps)
            c.append(f'        .key("{kname}", {{{cs}}}, {" | ".join(fl)})')
        for kname, comps, flags in f.keys:
            if 'auto' in flags:
                c.append(f'        .autoNumber("{kname}")')
        for n, p in f.aliases:
            c.append(f'        .alias("{n}", "{p}")')
        c[-1] += ');'
        c.append('  }')
    c += ['}', '', '}  // namespace twkap', '']
    return '\n'.join(h), '\n'.join(c)


def gen_layouts(files):
    lays = [f for f in files if f.size is not None]
    c = ['// Generated by gen_dictionary.py: the byte layouts of the files kept byte for byte.',
         '#include "twkap/shared/layouts.h"', '', 'namespace twkap {', '', 'namespace {', '']
    for f in lays:
        c.append(f'constexpr LayoutField k{f.name}[] = {{')
        for fl in f.fields:
            c.append(f'    {{"{fl.name}", {fl.offset}, {fl.size}}},')
        c.append('};')
    c += ['', '}  // namespace', '', 'const std::vector<RecordLayout>& recordLayouts() {',
          '  static const std::vector<RecordLayout> layouts{']
    for f in lays:
        c.append(f'      {{"{f.name}", {f.size}, k{f.name}}},')
    c += ['  };', '  return layouts;', '}', '', '}  // namespace twkap', '']
    return '\n'.join(c)


def gen_relations(rels):
    c = ['// Generated by gen_dictionary.py from schema/relations.dict.', '#include "twkap/shared/dictionary.h"', '',
         '#include "db/dictionary.h"', '', 'namespace twkap {', '', 'void declare_relations(db::Dictionary& dictionary) {']
    for pf, pk, cf, ck, how in rels:
        c.append(f'  dictionary.relate({{"{pf}", "{pk}", "{cf}", "{ck}", db::OnDelete::{how.capitalize()}}});')
    c += ['}', '', '}  // namespace twkap', '']
    return '\n'.join(c)


def gen_doc(files, rels, byname):
    out = []
    for fam, title in FAMILIES.items():
        fams = [f for f in files if f.family == fam]
        if not fams:
            continue
        out.append(f'### Files: {title}')
        out.append('')
        if fam == 'other':
            out.append('Files of the suite that this module only hands to the error handler; each is declared with its')
            out.append('record id (`Import` and `Export` also with their text line) so that the schema is complete: ' + ', '.join(f'`{f.name}` (`{f.prefix}:`)' for f in fams) + '.')
            out.append('')
            continue
        for f in fams:
            rec = byname[f.same] if f.same else f
            head = f'#### `{f.name}` (`{f.prefix}:`)'
            out.append(head)
            out.append('')
            notes = []
            if f.aliases:
                notes.append('Aliases: ' + ', '.join(f'`{n}` (`{p}:`)' for n, p in f.aliases) + '.')
            if f.size:
                notes.append(f'Kept byte for byte: {f.size} bytes; offsets below are those of the stored record image.')
            if f.same:
                notes.append(f'Same record as `{f.same}` (posting copies the record as it is).')
            if f.writers:
                notes.append('Written by: ' + f.writers + '.')
            if notes:
                out += [' '.join(notes), '']
            keys = []
            for k, comps, flags in f.keys:
                attrs = ['unique' if 'unique' in flags else 'duplicates'] + [x for x in ('primary', 'auto', 'nocase', 'opt') if x in flags]
                keys.append(f'`{k}` ({", ".join(comps)}; {", ".join(attrs)})')
            out.append('Keys: ' + '; '.join(keys) + '.')
            out.append('')
            if f.same:
                continue
            out.append('| Field | Type | Offset |' if f.size else '| Field | Type |')
            out.append('|---|---|---|' if f.size else '|---|---|')
            for fl in rec.fields:
                t = fl.typ if not fl.typ.startswith('BYTES') else f'{fl.size} bytes kept as they are'
                if fl.source:
                    t += f'; in tables made before it, starts as `{fl.source}`'
                out.append(f'| `{fl.name}` | {t} | {fl.offset} |' if f.size else f'| `{fl.name}` | {t} |')
            for other, field in rec.syns:
                out.append(f'| `{other}` | also spelled so: the field `{field}` |' + (' |' if f.size else ''))
            out.append('')
    out.append('### Relations')
    out.append('')
    out.append('| Parent | Key | Child | Key | On delete |')
    out.append('|---|---|---|---|---|')
    for pf, pk, cf, ck, how in rels:
        out.append(f'| `{pf}` | `{pk}` | `{cf}` | `{ck}` | {how} |')
    out.append('')
    return '\n'.join(out)


def write_doc(text):
    path = os.path.join(HERE, '..', '..', '..', 'docs', 'data-dictionary.md')
    begin, end = '<!-- generated files begin -->', '<!-- generated files end -->'
    doc = open(path).read() if os.path.exists(path) else begin + '\n' + end + '\n'
    a, b = doc.index(begin) + len(begin), doc.index(end)
    new = doc[:a] + '\n' + text + '\n' + doc[b:]
    if new != doc:
        open(path, 'w').write(new)


def write(path, text):
    path = os.path.join(HERE, path)
    if not os.path.exists(path) or open(path).read() != text:
        open(path, 'w').write(text)


def main():
    files, rels = [], []
    for fam in FAMILIES:
        p = os.path.join(HERE, 'schema', fam + '.dict')
        if os.path.exists(p):
            parse(p, fam, files, rels)
    parse(os.path.join(HERE, 'schema', 'relations.dict'), None, files, rels)
    byname = {f.name: f for f in files}
    names = set()
    for f in files:
        for n in [f.name] + [a for a, _ in f.aliases]:
            if n.lower() in names:
                sys.exit(f'{n} declared twice')
            names.add(n.lower())
        if f.same:
            continue
        lay_out(f)
        seen = set()
        for fl in f.fields:
            if fl.name in seen:
                sys.exit(f'{f.name}: field {fl.name} twice')
            seen.add(fl.name)
        for fl in f.fields:
            src = next((x for x in f.fields if x.name == fl.source), None) if fl.source else fl
            if src is None or src is not fl and src.typ != fl.typ:
                sys.exit(f'{f.name}: {fl.name} from={fl.source}: not a field of the same type')
    for f in files:
        fields = {x.name for x in (byname[f.same] if f.same else f).fields}
        for k, comps, _ in f.keys:
            for x in comps:
                if x.lstrip('-') not in fields:
                    sys.exit(f'{f.name}: key {k} names {x}, not a field')
    for fam in FAMILIES:
        if any(f.family == fam for f in files):
            h, c = gen_family(fam, files, byname)
            write(f'{fam}_files.h', h)
            write(f'{fam}_files.cpp', c)
    write('layouts.cpp', gen_layouts(files))
    write('relations.cpp', gen_relations(rels))
    write_doc(gen_doc(files, rels, byname))


if __name__ == '__main__':
    main()
