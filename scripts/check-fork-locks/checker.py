#!/usr/bin/python3
# Finds the locks a forked child shares with its parent: every variable of
# static storage in the library, and every object reached from one, whose
# type holds a lock that no PerProcess or PerProcessPart keeps. The rules
# and the marks are described in scripts/check-fork-locks.sh, which runs
# this with /usr/bin/python3 (libclang's bindings: python3-clang-14).
#
#   checker.py --root DIR [--build DIR] [--jobs N] [--times]
#
# Reads the library's translation units from the build's compile database
# (a scratch configuration when no build is named; every path compared in
# its canonical form, symbolic links resolved), parses them with libclang a
# batch at a time (one unit holds several source files, as a unity build
# does: the headers they share are parsed once), and walks what was
# declared in vantrel/, then what the code uses: the instantiations of the
# library's templates it names, whose statics are walked with the
# instantiation's types, and the bases each class names. Headers that no
# source file includes are parsed in a unit of their own. What a unit
# cannot settle alone (a record another file defines, the classes deriving
# from a class a pointer reaches) is settled once every unit has answered.
# The checker's own sample (the sample/ folder beside this file) is
# checked in the same run, and checked first, read through a compile
# database naming it through symbolic links: a miss or a false finding
# there stops the run. Exit 2, with the reason, when nothing could be
# checked.
import argparse
import json
import multiprocessing
import os
import queue
import re
import shlex
import subprocess
import sys
import tempfile
import time

import clang.cindex as ci

K = ci.CursorKind
T = ci.TypeKind

# The locks: the standard's mutexes, condition variables, semaphores, the
# atomic flag (a spin lock's usual word), latches and barriers (a child
# waits for threads it does not have), by qualified name; and POSIX's, by
# their typedef's name (pthread_spinlock_t is a volatile int, so the name is
# all there is). std::once_flag and pthread_once_t are not: glibc keeps the
# fork generation in a once control, and a child forked while a parent
# thread is inside the call runs the call itself rather than waiting.
LOCK_CLASSES = {
    "std::mutex", "std::recursive_mutex", "std::timed_mutex", "std::recursive_timed_mutex",
    "std::shared_mutex", "std::shared_timed_mutex", "std::condition_variable",
    "std::condition_variable_any", "std::counting_semaphore", "std::atomic_flag", "std::latch",
    "std::barrier",
}
LOCK_TYPEDEFS = {
    "pthread_mutex_t", "pthread_cond_t", "pthread_rwlock_t", "pthread_spinlock_t", "pthread_barrier_t",
    "sem_t",
}
# What keeps its object per process: the walk stops there.
KEEPERS = {"vantrel::PerProcess", "vantrel::PerProcessPart"}
# Templates that refer to an object rather than hold it.
REFERRING = {"std::shared_ptr", "std::weak_ptr", "std::reference_wrapper"}
# Templates whose argument is what they point to: a class, and every class
# of the library deriving from it.
POINTING = {"std::unique_ptr", "std::shared_ptr", "std::weak_ptr", "std::reference_wrapper"}
# Records whose members are their library's own business: only their
# template arguments are followed (a container's, a smart pointer's).
STANDARD_PREFIXES = ("std::", "__gnu_cxx::", "__gnu_debug::", "__cxxabiv1::", "__pstl::")

ONE_PROCESS = re.compile(r"one process[\u2019']s", re.I)
ONE_THREAD = re.compile(r"one thread[\u2019']s", re.I)
PROGRAM_OWNED = re.compile(r"program-owned", re.I)

HEADER_EXTENSIONS = (".h", ".hh", ".hpp", ".hxx", ".h++", ".inl", ".ipp", ".tpp", ".inc")
SOURCE_EXTENSIONS = (".cpp", ".cc", ".cxx", ".c++")

# Kinds are compared by number: a kind newer than these bindings (a
# construct of a later standard) is no error, only a kind not looked at.
RECORD_KINDS = {k.value for k in (K.CLASS_DECL, K.STRUCT_DECL, K.UNION_DECL, K.CLASS_TEMPLATE,
                                  K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION)}
PLAIN_RECORD_KINDS = {K.CLASS_DECL.value, K.STRUCT_DECL.value, K.UNION_DECL.value}
NAMED_SCOPE_KINDS = RECORD_KINDS | {K.NAMESPACE.value, K.ENUM_DECL.value}
FUNCTION_KINDS = {k.value for k in (K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR,
                                    K.CONVERSION_FUNCTION, K.FUNCTION_TEMPLATE)}
SCOPE_KINDS = {K.NAMESPACE.value, K.LINKAGE_SPEC.value, K.UNEXPOSED_DECL.value}
TOP_LEVEL_SCOPES = {K.TRANSLATION_UNIT.value, K.LINKAGE_SPEC.value, K.UNEXPOSED_DECL.value}
VAR_DECL = K.VAR_DECL.value
FIELD_DECL = K.FIELD_DECL.value
FRIEND_DECL = K.FRIEND_DECL.value
UNEXPOSED_DECL = K.UNEXPOSED_DECL.value
BASE_SPECIFIER = K.CXX_BASE_SPECIFIER.value
CLASS_TEMPLATE = K.CLASS_TEMPLATE.value
TRANSLATION_UNIT = K.TRANSLATION_UNIT.value
# Expressions naming a declaration: a use of a template's instantiation.
REFERENCE_EXPRS = {K.DECL_REF_EXPR.value, K.MEMBER_REF_EXPR.value, K.CALL_EXPR.value}
# What a template's instantiation may be that holds a static, or is one.
INSTANTIATED_KINDS = {k.value for k in (K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR,
                                        K.CONVERSION_FUNCTION, K.VAR_DECL)}
RECURSE = 2  # CXChildVisit_Recurse
POINTER_KINDS = {T.POINTER.value, T.LVALUEREFERENCE.value, T.RVALUEREFERENCE.value}
ARRAY_KINDS = {T.CONSTANTARRAY.value, T.INCOMPLETEARRAY.value, T.VARIABLEARRAY.value, T.DEPENDENTSIZEDARRAY.value}
FUNCTION_TYPE_KINDS = {T.FUNCTIONPROTO.value, T.FUNCTIONNOPROTO.value}
TYPEDEF = T.TYPEDEF.value
ELABORATED = T.ELABORATED.value
RECORD = T.RECORD.value
UNEXPOSED_TYPE = T.UNEXPOSED.value
INVALID_TYPE = T.INVALID.value


def kind(x):
    return x._kind_id


_canonical = {}


def canonical(path):
    # A path in the one form every comparison uses: absolute, with each
    # symbolic link resolved. A checkout reached through a link is named
    # through it by the build (CMake keeps the logical path a shell gave
    # it) and by what includes what, and by its real path elsewhere.
    found = _canonical.get(path)
    if found is None:
        found = _canonical[path] = os.path.realpath(path)
    return found


def is_cursor(c):
    # Not null, and not one of libclang's invalid kinds (70 to 73).
    return c is not None and not 70 <= c._kind_id <= 73


# ---------------------------------------------------------------------------
# Source text: comments (for the marks) and the words a body must hold for
# a static to hide in it.

# A comment, or a literal (a raw string; a string; a character, but not
# the digit separator of 1'000).
COMMENT_OR_LITERAL = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^()\\\s]{0,16})\(.*?\)\1"|"(?:\\.|[^"\\\n])*"'
    r"|(?<![0-9A-Fa-f])'(?:\\.|[^'\\\n])*'", re.S)


COMMENT_MARKERS = re.compile(r"^\s*(?://+|/\*+|\*+)|\*+/\s*$")


class SourceFile:
    def __init__(self, path):
        with open(path, encoding="utf-8", errors="replace") as f:
            self.text = f.read()
        self._comments = None

    def lines(self):
        # For each line: the text of its comments, and whether it holds code.
        if self._comments is None:
            code = []
            comments = []

            def blank(match):
                token = match.group(0)
                if token.startswith("//") or token.startswith("/*"):
                    comments.append((match.start(), token))
                    return re.sub(r"[^\n]", " ", token)
                return re.sub(r"[^\n]", "x", token)

            stripped = COMMENT_OR_LITERAL.sub(blank, self.text)
            code = [bool(line.strip()) for line in stripped.split("\n")]
            text = [""] * (len(code) + 1)
            for start, token in comments:
                line = self.text.count("\n", 0, start)
                for i, part in enumerate(token.split("\n")):
                    text[line + i] += " " + COMMENT_MARKERS.sub("", part).strip()
            self._comments = (text, code)
        return self._comments


class Sources:
    def __init__(self):
        self.files = {}

    def get(self, path):
        source = self.files.get(path)
        if source is None:
            source = self.files[path] = SourceFile(path)
        return source

    def marks(self, cursor):
        # The marks of a declaration: a comment on its lines (from its
        # first line to its name's, and its last), or in the comment block
        # right above it. A comment after another declaration's code on the
        # line above is that declaration's.
        location = cursor.location
        if location.file is None:
            return ""
        text, code = self.get(location.file.name).lines()
        extent = cursor.extent
        first = extent.start.line - 1
        above = first
        while above > 0 and text[above - 1].strip() and not code[above - 1]:
            above -= 1
        lines = sorted(set(range(above, max(first, location.line - 1) + 1)) | {extent.end.line - 1})
        # One text, in the file's order: a mark may wrap onto the next line.
        found = " ".join(" ".join(text[i] for i in lines if 0 <= i < len(text)).split())
        marks = ""
        if ONE_PROCESS.search(found):
            marks += "1"
        if PROGRAM_OWNED.search(found):
            marks += "p"
        if ONE_THREAD.search(found):
            marks += "t"
        return marks


# ---------------------------------------------------------------------------
# The walk of one translation unit.

def qualified_name(decl):
    parts = []
    while is_cursor(decl) and kind(decl) != TRANSLATION_UNIT:
        if kind(decl) in NAMED_SCOPE_KINDS:
            parts.append(decl.spelling or "(anonymous)")
        decl = decl.semantic_parent
    parts.reverse()
    if parts and parts[0] == "std":
        # The standard library's inline namespaces (std::_V2, std::__cxx11).
        parts = ["std"] + [p for p in parts[1:-1] if not p.startswith("_")] + parts[-1:]
    return "::".join(parts)


def short(spelling):
    return spelling.replace("vantrel::", "").replace("(anonymous namespace)::", "")


def same_place(a, b):
    la, lb = a.location, b.location
    return la.line == lb.line and la.column == lb.column and \
        (la.file.name if la.file else None) == (lb.file.name if lb.file else None)


class Walker:
    """Walks one translation unit: its roots (the variables of static
    storage declared in the scope) and the types they reach."""

    def __init__(self, tu, scopes, sources, gate):
        self.tu = tu
        self.scopes = tuple(scopes)  # folders (with a trailing /) whose declarations are checked
        self.sources = sources
        self.gate = gate  # words without which a body declares no static
        self.findings = []
        # Roots whose types reach records this unit only declares (a
        # pimpl's `struct Impl;`): settled once every unit has told what
        # the records it defines reach (`defined`).
        self.open_roots = []
        self.defined = {}
        self.pending = []  # the undefined records (and "sub:" bases) the current walk reached
        self.derived = {}  # a base's USR: [its name, {USR: name} of the classes deriving from it]
        self.names = {}
        self.memo = {}
        self.active = {}
        self.cut = None  # the shallowest walk in progress a cycle went back to

    def in_scope(self, cursor):
        file = cursor.location.file
        return file is not None and canonical(file.name).startswith(self.scopes)

    @staticmethod
    def place(cursor):
        return (canonical(cursor.location.file.name), cursor.location.line, cursor.spelling)

    # -- declarations -------------------------------------------------------

    def run(self):
        for cursor in self.tu.cursor.get_children():
            k = kind(cursor)
            if (k in SCOPE_KINDS or k in RECORD_KINDS or k in FUNCTION_KINDS or k == VAR_DECL) \
                    and self.in_scope(cursor):
                self.declaration(cursor)

    def declaration(self, cursor):
        k = kind(cursor)
        if k == UNEXPOSED_DECL and self.variable_template(cursor):
            return
        if k in SCOPE_KINDS or k in RECORD_KINDS or k == FRIEND_DECL:
            if k in PLAIN_RECORD_KINDS:
                self.maybe_defined(cursor)
            for child in cursor.get_children():
                self.declaration(child)
        elif k == VAR_DECL:
            self.root(cursor, "a static member" if kind(cursor.semantic_parent) in RECORD_KINDS
                      else "a namespace-scope variable")
            self.maybe_body(cursor)
        elif k in FUNCTION_KINDS or k == FIELD_DECL:
            self.maybe_body(cursor)

    def maybe_defined(self, cursor):
        # What a record this unit defines reaches, for the units that see
        # only a declaration of it (a pimpl's `struct Impl;`).
        if not cursor.is_definition():
            return
        self.pending = []
        found = self.lock_in(cursor.type, False)
        self.defined[cursor.get_usr()] = (found, sorted(set(self.pending)))

    def variable_template(self, cursor):
        # libclang shows a variable template as an unexposed declaration,
        # without its type: one that is not constexpr (a constant holds no
        # lock one can take) is a finding unless marked.
        tokens = [t.spelling for t in cursor.get_tokens()]
        if not tokens or tokens[0] != "template":
            return False
        depth = 0
        i = 1
        for i, token in enumerate(tokens[1:], 1):
            depth += token.count("<") - token.count(">")
            if depth <= 0:
                break
        rest = tokens[i + 1:]
        head = rest[:rest.index("=")] if "=" in rest else rest
        if not rest or rest[0] in ("concept", "struct", "class", "union", "using") or "constexpr" in head \
                or "(" in head or "template" in head:
            return True
        if not self.sources.marks(cursor):
            self.findings.append(self.place(cursor) + (
                "'%s' (a variable template, whose type libclang does not show) may hold a lock" % cursor.spelling,))
        return True

    def maybe_body(self, cursor):
        # Only a body whose text holds "static", "thread_local" or a macro
        # of the scope's can declare a static: the others are not walked.
        extent = cursor.extent
        file = extent.start.file
        if file is None:
            return
        text = self.sources.get(file.name).text
        if self.gate.search(text, extent.start.offset, extent.end.offset):
            for child in cursor.get_children():
                self.body(child)

    def body(self, cursor):
        k = kind(cursor)
        if k == VAR_DECL:
            if cursor.storage_class in (ci.StorageClass.STATIC, ci.StorageClass.EXTERN):
                self.root(cursor, "a static local")
            elif cursor.tls_kind != ci.TLSKind.NONE:
                self.root(cursor, "a thread_local local")
        elif k in PLAIN_RECORD_KINDS:
            self.maybe_defined(cursor)
        for child in cursor.get_children():
            self.body(child)

    def root(self, cursor, where, instance=None):
        thread_local = cursor.tls_kind != ci.TLSKind.NONE
        if thread_local and where != "a thread_local local":
            where = "a thread_local variable"
        if instance is not None:
            where = "%s of %s" % (where, instance)
        marks = self.sources.marks(cursor)
        if "1" in marks or (thread_local and "t" in marks):
            return
        self.pending = []
        path = self.lock_in(cursor.type, "p" in marks)
        type_name = short(cursor.type.spelling)
        where = "'%s' (%s, %s)" % (cursor.spelling, where, type_name)
        place = self.place(cursor)
        if path is None:
            if self.pending:
                self.open_roots.append(place + (where, sorted(set(self.pending))))
            return
        if len(path) > 1:
            what = "reaches a lock: %s (%s)" % (" -> ".join(path[:-1]), path[-1])
        elif path[0] in (type_name, short(cursor.type.get_canonical().spelling)):
            what = "is a lock"
        else:
            what = "holds a lock: %s" % path[0]
        self.findings.append(place + ("%s %s" % (where, what),))

    # -- what the code uses ---------------------------------------------------

    def uses(self):
        # One pass over every declaration of the scope, bodies included,
        # for what the declarations alone do not tell: the bases each class
        # names (a pointer to a class reaches the classes deriving from
        # it), and the instantiations of the scope's templates that the
        # code uses (a function template's, a class template's member
        # function, a static member of a class template): their statics are
        # walked with the types the instantiation gives (`static T`,
        # `FirstUse<T>`, a CRTP base's `static Derived`), and so are the
        # instantiations those use in turn.
        lib = ci.conf.lib
        tu = self.tu
        seen = set()
        work = []  # instantiations to walk
        bases = []  # (base specifier, record)
        statics = []  # the variables of the instantiation walked
        failure = []

        def visit(cursor, parent, _):
            # ctypes would print an error raised here and go on: it is
            # kept, the visit stopped, and raised again below.
            try:
                return visit_one(cursor, parent)
            except BaseException as error:
                failure.append(error)
                return 0  # CXChildVisit_Break

        def visit_children(cursor):
            lib.clang_visitChildren(cursor, callback, None)
            if failure:
                raise failure[0]

        def visit_one(cursor, parent):
            k = cursor._kind_id
            if k in REFERENCE_EXPRS:
                cursor._tu = tu
                target = lib.clang_getCursorReferenced(cursor)
                if target is not None and target._kind_id in INSTANTIATED_KINDS:
                    key = target.hash
                    if key not in seen:
                        seen.add(key)
                        if is_cursor(lib.clang_getSpecializedCursorTemplate(target)) and self.in_scope(target):
                            work.append(target)
            elif k == BASE_SPECIFIER:
                cursor._tu = tu
                parent._tu = tu
                bases.append((cursor, parent))
            elif k == VAR_DECL and walking:
                cursor._tu = tu
                statics.append(cursor)
            return RECURSE

        callback = ci.callbacks["cursor_visit"](visit)
        walking = False
        for cursor in tu.cursor.get_children():
            if self.in_scope(cursor):
                visit_children(cursor)
        walking = True
        while work:
            target = work.pop()
            instance = self.instance_name(target)
            if kind(target) == VAR_DECL:
                # A static member of a class template's instantiation, or a
                # variable template's (an instantiation's local is walked
                # with its function).
                if kind(target.semantic_parent) in FUNCTION_KINDS:
                    continue
                self.root(target, "a static member" if kind(target.semantic_parent) in RECORD_KINDS
                          else "a namespace-scope variable", instance)
            else:
                target = target.get_definition() or target
            del statics[:]
            visit_children(target)
            for variable in statics:
                if variable.storage_class in (ci.StorageClass.STATIC, ci.StorageClass.EXTERN):
                    self.root(variable, "a static local", instance)
                elif variable.tls_kind != ci.TLSKind.NONE:
                    self.root(variable, "a thread_local local", instance)
        for specifier, record in bases:
            self.base(specifier, record)

    def instance_name(self, target):
        parent = target.semantic_parent
        if is_cursor(parent) and kind(parent) in RECORD_KINDS:
            if kind(target) == VAR_DECL:
                return short(parent.type.spelling)
            return "%s::%s" % (short(parent.type.spelling), target.spelling)
        arguments = []
        for i in range(max(target.get_num_template_arguments(), 0)):
            argument = target.get_template_argument_type(i)
            arguments.append(short(argument.spelling) if kind(argument) != INVALID_TYPE else "...")
        name = short("%s::%s" % (qualified_name(parent), target.spelling)).lstrip(":")
        return "%s<%s>" % (name, ", ".join(arguments)) if arguments else name

    def base(self, specifier, record):
        # A class of the scope and one of its bases: what the class reaches
        # is told under its USR (`defined`), for a pointer to the base.
        if kind(record) not in RECORD_KINDS or not self.in_scope(record):
            return
        base = specifier.type.get_canonical().get_declaration()
        if not is_cursor(base) or kind(base) not in RECORD_KINDS:
            return
        base_name = self.record_name(base)
        if base_name.startswith(STANDARD_PREFIXES) or base_name in KEEPERS:
            return
        usr = record.get_usr()
        if usr not in self.defined:
            if kind(record) in PLAIN_RECORD_KINDS:
                self.maybe_defined(record)
            else:
                self.pending = []
                found = self.remembered(("pattern", record.hash), lambda: self.pattern(record))
                self.defined[usr] = (found, sorted(set(self.pending)))
        entry = self.derived.setdefault(base.get_usr(), [short(base_name), {}])
        entry[1][usr] = short(record.type.spelling or record.spelling)

    # -- types --------------------------------------------------------------

    def lock_in(self, type_, refs_excused):
        # A path from the type to a lock no mark excuses (the members
        # crossed, then the lock), or None. `refs_excused`: the type is that
        # of a declaration marked "program-owned", whose pointers and
        # references lead to the program's objects.
        t = type_
        while True:
            k = kind(t)
            if k == TYPEDEF:
                decl = t.get_declaration()
                if decl.spelling in LOCK_TYPEDEFS and kind(decl.semantic_parent) in TOP_LEVEL_SCOPES:
                    return (decl.spelling,)
                t = decl.underlying_typedef_type
            elif k == ELABORATED:
                t = t.get_named_type()
            else:
                break
        canonical = t.get_canonical()
        k = kind(canonical)
        if k in POINTER_KINDS:
            if refs_excused:
                return None
            pointee = (t if kind(t) == k else canonical).get_pointee()
            found = self.lock_in(pointee, False)
            if found is None:
                self.derived_of(pointee)
            return found
        if k in ARRAY_KINDS:
            return self.lock_in((t if kind(t) == k else canonical).element_type, refs_excused)
        if k == RECORD:
            return self.record(t, canonical, refs_excused)
        if k == UNEXPOSED_TYPE:
            # A type that depends on a template's parameters: the template's
            # own members, and the arguments written.
            decl = t.get_declaration()
            if is_cursor(decl) and kind(decl) == CLASS_TEMPLATE:
                for argument in self.written_arguments(t):
                    found = self.lock_in(argument, refs_excused)
                    if found is not None:
                        return found
                return self.remembered(("pattern", decl.hash), lambda: self.pattern(decl))
        return None

    def written_arguments(self, t):
        for i in range(max(t.get_num_template_arguments(), 0)):
            argument = t.get_template_argument_type(i)
            if kind(argument) != INVALID_TYPE and kind(argument.get_canonical()) not in FUNCTION_TYPE_KINDS:
                yield argument

    def arguments(self, t, canonical):
        # A specialisation's type arguments: as written where they were
        # (a typedef's name is all a pthread_spinlock_t has), the defaults
        # after them.
        written = t.get_num_template_arguments() if t is not canonical else -1
        for i in range(max(canonical.get_num_template_arguments(), written)):
            argument = t.get_template_argument_type(i) if i < written else canonical.get_template_argument_type(i)
            if kind(argument) != INVALID_TYPE and kind(argument.get_canonical()) not in FUNCTION_TYPE_KINDS:
                yield argument

    def remembered(self, key, compute):
        # `compute()` once per key, a cycle counting for nothing (what it
        # reaches is found where it started); a None reached through a
        # cycle to a walk still in progress is not kept.
        if key in self.memo:
            found, pending = self.memo[key]
            self.pending.extend(pending)
            return found
        if key in self.active:
            depth = self.active[key]
            self.cut = depth if self.cut is None else min(self.cut, depth)
            return None
        depth = len(self.active)
        self.active[key] = depth
        saved_cut, self.cut = self.cut, None
        start = len(self.pending)
        found = compute()
        del self.active[key]
        inner_cut = self.cut
        if found is not None or inner_cut is None or inner_cut >= depth:
            self.memo[key] = (found, tuple(self.pending[start:]))
            inner_cut = None
        self.cut = inner_cut if saved_cut is None else (saved_cut if inner_cut is None else min(saved_cut, inner_cut))
        return found

    def record_name(self, decl):
        # A record's qualified name; a specialisation's is its template's.
        name = self.names.get(decl.hash)
        if name is None:
            template = ci.conf.lib.clang_getSpecializedCursorTemplate(decl)
            name = self.names[decl.hash] = qualified_name(template if is_cursor(template) else decl)
        return name

    def derived_of(self, t):
        # A pointer to a class may point to an object of any class deriving
        # from it (an interface's implementation): those the library
        # defines, any unit, are looked at once every unit has told the
        # bases of the classes it defines (`derived`).
        canonical = t.get_canonical()
        if kind(canonical) != RECORD:
            return
        decl = canonical.get_declaration()
        if is_cursor(decl) and not self.record_name(decl).startswith(STANDARD_PREFIXES):
            self.pending.append("sub:" + decl.get_usr())

    def record(self, t, canonical, refs_excused):
        decl = canonical.get_declaration()
        name = self.record_name(decl)
        if name in LOCK_CLASSES or short(canonical.spelling) in LOCK_TYPEDEFS:
            return (short(canonical.spelling),)
        if name in KEEPERS:
            return None
        key = (decl.hash, canonical.spelling, t.spelling, refs_excused)
        return self.remembered(key, lambda: self.record_content(t, canonical, decl, name, refs_excused))

    def record_content(self, t, canonical, decl, name, refs_excused):
        referring = name in REFERRING
        if not (referring and refs_excused):
            for i, argument in enumerate(self.arguments(t, canonical)):
                found = self.lock_in(argument, False if referring else refs_excused)
                if found is not None:
                    return found
                if i == 0 and name in POINTING:
                    self.derived_of(argument)
        if name.startswith(STANDARD_PREFIXES):
            return None
        definition = decl.get_definition()
        if not is_cursor(definition):
            if self.in_scope(decl):
                self.pending.append(decl.get_usr())  # defined in another unit, maybe
            return None
        owner = short(decl.type.spelling)
        template = ci.conf.lib.clang_getSpecializedCursorTemplate(decl)
        if is_cursor(template) and same_place(template, decl):
            # An implicit instantiation, whose bases libclang does not
            # show: its template's.
            found = self.remembered(("pattern", template.hash), lambda: self.pattern(template))
            if found is not None:
                return found
        for field in canonical.get_fields():
            found = self.field(field, owner)
            if found is not None:
                return found
        for child in definition.get_children():
            if kind(child) == BASE_SPECIFIER:
                found = self.lock_in(child.type, False)
                if found is not None:
                    return ("%s's base" % owner,) + found
        return None

    def field(self, field, owner):
        marks = self.sources.marks(field)
        if "1" in marks:
            return None
        found = self.lock_in(field.type, "p" in marks)
        if found is not None:
            return ("%s::%s" % (owner, field.spelling),) + found
        return None

    def pattern(self, template):
        # A class template's (or partial specialisation's) own members and
        # bases, those whose types do not depend on its parameters.
        name = qualified_name(template)
        if name in LOCK_CLASSES:
            return (name,)
        if name in KEEPERS or name.startswith(STANDARD_PREFIXES):
            return None
        owner = short(name)
        for child in template.get_children():
            found = None
            if kind(child) == FIELD_DECL:
                found = self.field(child, owner)
            elif kind(child) == BASE_SPECIFIER:
                found = self.lock_in(child.type, False)
                if found is not None:
                    found = ("%s's base" % owner,) + found
            if found is not None:
                return found
        return None


# ---------------------------------------------------------------------------
# Worker: one translation unit (several files of one set of flags).

_index = None


def parse_unit(task):
    # Parses one unit and walks it. Answers a dict: "errors" (the unit does
    # not parse), or "findings" and "reached" (the files of the scope it
    # included); "failure" when the checker itself broke.
    global _index
    started = time.time()
    name, files, flags, scopes, gate_words = task
    result = {"name": name, "files": files, "errors": [], "findings": [], "reached": [], "failure": None}
    try:
        if _index is None:
            _index = ci.Index.create()
        unit = "/check-fork-locks/%s.cpp" % name
        text = "".join('#include "%s"\n' % f for f in files)
        try:
            tu = _index.parse(unit, args=["-x", "c++"] + flags + ["-Wno-everything", "-ferror-limit=100"],
                              unsaved_files=[(unit, text)])
        except ci.TranslationUnitLoadError as error:
            result["errors"] = ["%s: %s" % (unit, error)]
            return result
        for diagnostic in tu.diagnostics:
            if diagnostic.severity >= ci.Diagnostic.Error:
                location = diagnostic.location
                where = "%s:%d" % (location.file.name, location.line) if location.file else unit
                result["errors"].append("%s: %s" % (where, diagnostic.spelling))
        result["parse"] = time.time() - started
        if result["errors"]:
            return result
        reached = set()
        for inclusion in tu.get_includes():
            path = canonical(inclusion.include.name)
            if path.startswith(tuple(scopes)):
                reached.add(path)
        result["reached"] = sorted(reached)
        gate = re.compile(r"\b(?:%s)\b" % "|".join(["static", "thread_local", "__thread"] + gate_words))
        walker = Walker(tu, scopes, Sources(), gate)
        walker.run()
        walker.uses()
        result["findings"] = walker.findings
        result["open_roots"] = walker.open_roots
        result["defined"] = walker.defined
        result["derived"] = walker.derived
        result["walk"] = time.time() - started - result["parse"]
    except Exception:
        import traceback
        result["failure"] = traceback.format_exc()
    return result


# ---------------------------------------------------------------------------
# The units: the compile database, the flags, the batches.

KEPT_FLAGS_WITH_VALUE = {"-I", "-isystem", "-iquote", "-idirafter", "-include", "-D", "-U"}


def flags_of(entry):
    if "arguments" in entry:
        args = list(entry["arguments"])
    else:
        args = shlex.split(entry["command"])
    directory = entry.get("directory", ".")
    out = []
    i = 1
    while i < len(args):
        a = args[i]
        if a in KEPT_FLAGS_WITH_VALUE and i + 1 < len(args):
            value = args[i + 1]
            if a in ("-I", "-isystem", "-iquote", "-idirafter", "-include"):
                value = canonical(os.path.join(directory, value))
            out += [a, value]
            i += 2
            continue
        for prefix in ("-I", "-iquote", "-isystem"):
            if a.startswith(prefix) and len(a) > len(prefix):
                out += [prefix, canonical(os.path.join(directory, a[len(prefix):]))]
                break
        else:
            if a.startswith(("-D", "-U")) or a.startswith("-std="):
                out.append(a)
        i += 1
    return out


class CannotCheck(Exception):
    """What stops the check before it has checked anything (exit 2)."""


def read_database(database):
    try:
        with open(database) as f:
            entries = json.load(f)
    except (OSError, UnicodeDecodeError, ValueError) as error:
        raise CannotCheck("cannot read the compile database %s: %s" % (database, error))
    if not isinstance(entries, list) or not all(
            isinstance(e, dict) and "file" in e and ("arguments" in e or "command" in e) for e in entries):
        raise CannotCheck("%s is no compile database (a list of entries, each naming its file and command)"
                          % database)
    return entries


def compiled_sources(database, folder):
    # (source file, flags) for each source file under `folder` (canonical,
    # with a trailing /) that the database compiles. Each entry's file and
    # folder are made canonical before they are compared: a build
    # configured through a symbolic link names the sources through it.
    found = {}
    for entry in read_database(database):
        directory = entry.get("directory", ".")
        path = canonical(os.path.join(directory, entry["file"]))
        if path.startswith(folder):
            found[path] = flags_of(entry)
        elif "/Unity/unity_" in path and os.path.exists(path):
            # A unity build's batch: the sources it includes.
            with open(path) as f:
                for included in re.findall(r'^#include "([^"]+)"', f.read(), re.M):
                    included = canonical(os.path.join(os.path.dirname(path), included))
                    if included.startswith(folder):
                        found[included] = flags_of(entry)
    return found


def merge_flags(sources):
    # Files whose flags may share a unit: one standard, no macro defined two
    # ways (the include folders are put together). Answers [(flags, [files])].
    pools = []
    for path in sorted(sources):
        flags = sources[path]
        macros = {}
        others = []
        i = 0
        while i < len(flags):
            if flags[i] in KEPT_FLAGS_WITH_VALUE:
                item, i = (flags[i], flags[i + 1]), i + 2
            else:
                item, i = (flags[i],), i + 1
            if item[0].startswith(("-D", "-U")):
                text = "".join(item)
                macros[re.match(r"-[DU]\s*(\w+)", text).group(1)] = text
            else:
                others.append(item)
        standard = [o for o in others if o[0].startswith("-std=")]
        for pool in pools:
            if pool["standard"] == standard and all(pool["macros"].get(m, v) == v for m, v in macros.items()):
                break
        else:
            pool = {"standard": standard, "macros": {}, "others": [], "files": []}
            pools.append(pool)
        pool["macros"].update(macros)
        pool["others"] += [o for o in others if o not in pool["others"]]
        pool["files"].append(path)
    return [([x for o in pool["others"] for x in o] + list(pool["macros"].values()), pool["files"])
            for pool in pools]


NAMESPACE_HEAD = re.compile(r"\bnamespace\s*([\w:]*)(?:\s+[A-Z_][A-Z0-9_]*|\s*\[\[[^\]]*\]\])*\s*$")
def header_flags(pools):
    # For the headers no source file includes: the largest pool's flags,
    # and every pool's include folders.
    pools = sorted(pools, key=lambda pool: -len(pool[1]))
    flags = list(pools[0][0])
    for other, _ in pools[1:]:
        for i in range(len(other) - 1):
            if other[i] in ("-I", "-isystem", "-iquote", "-idirafter") and \
                    not any(flags[j:j + 2] == other[i:i + 2] for j in range(len(flags) - 1)):
                flags += other[i:i + 2]
    return flags


ITEM_NAME = re.compile(r"\b(?:struct|class|union|enum(?:\s+class)?)\s+(?:\[\[.*?\]\]\s*)?(\w+)|\busing\s+(\w+)\s*="
                       r"|(\w+)\s*(?:\(|=|\{|;|\[)", re.S)


def internal_names(path, sources):
    # The names a source file gives to things no other file sees (in its
    # anonymous namespaces, its statics at namespace scope, its macros),
    # each with its namespace: two files that share one are parsed in
    # different units. A guess from the text; a wrong guess costs a unit
    # parsed again, never a missed lock.
    text = COMMENT_OR_LITERAL.sub(" ", sources.get(path).text)
    names = set("#" + m for m in re.findall(r"^\s*#\s*define\s+(\w+)", text, re.M))
    text = re.sub(r"^\s*#.*$", " ", text, flags=re.M)
    stack = []  # for each brace open: the namespace it opens, or None
    spaces = []  # the open namespaces' names
    item = 0  # where the item at namespace scope began
    for m in re.finditer(r"[{};]", text):
        c = m.group(0)
        at_namespace_scope = None not in stack
        if c == "{":
            if at_namespace_scope:
                before = text[item:m.start()]
                space = NAMESPACE_HEAD.search(before)
                if space:
                    stack.append(space.group(1) or "(anonymous)")
                    spaces.append(stack[-1])
                    item = m.end()
                    continue
                internal(before, spaces, names)  # a definition's head
            stack.append(None)
        elif c == "}":
            if stack and stack.pop() is not None:
                spaces.pop()
            if None not in stack:
                item = m.end()
        elif at_namespace_scope:
            internal(text[item:m.end()], spaces, names)
            item = m.end()
    return names


def internal(item, spaces, names):
    # An item at namespace scope: its name is the file's own in an
    # anonymous namespace, or when it is static.
    item = item.strip()
    if not item or not ("(anonymous)" in spaces or re.match(r"static\b", item)):
        return
    found = ITEM_NAME.search(item)
    if found:
        name = next(g for g in found.groups() if g)
        if name in ("static_assert", "operator", "decltype", "alignas", "noexcept", "requires"):
            return
        names.add("::".join(s for s in spaces if s != "(anonymous)") + "::" + name)


XLIB = re.compile(r"^\s*#\s*include\s*<X11/", re.M)


def batches(files, count, sources):
    # Spreads the files over `count` units of about the same size, no two
    # files of one unit sharing an internal name. The files that include
    # Xlib, whose macros and types have everyday names (None, Status,
    # Window), share a unit of their own.
    xlib = [f for f in files if XLIB.search(sources.get(f).text)]
    sized = sorted((f for f in files if f not in xlib), key=lambda f: -len(sources.get(f).text))
    units = [{"files": [], "names": set(), "size": 0} for _ in range(count)]
    for path in sized:
        names = internal_names(path, sources)
        fitting = [u for u in units if not (u["names"] & names)]
        if not fitting:
            fitting = [{"files": [], "names": set(), "size": 0}]
            units.append(fitting[0])
        unit = min(fitting, key=lambda u: u["size"])
        unit["files"].append(path)
        unit["names"] |= names
        unit["size"] += len(sources.get(path).text)
    return [u["files"] for u in units if u["files"]] + ([xlib] if xlib else [])


def included_closure(sources_list, roots, sources):
    # The headers the given files include, as the text says (ignoring
    # conditions): a first guess of what the units will reach.
    seen = set()
    pending = list(sources_list)
    while pending:
        path = pending.pop()
        try:
            text = sources.get(path).text
        except OSError:
            continue
        for name in re.findall(r'^\s*#\s*include\s*"([^"]+)"', text, re.M):
            for base in [os.path.dirname(path)] + roots:
                candidate = os.path.normpath(os.path.join(base, name))
                if os.path.isfile(candidate):
                    if candidate not in seen:
                        seen.add(candidate)
                        pending.append(candidate)
                    break
    return seen


def files_under(folder, extensions):
    found = []
    for directory, _, names in os.walk(folder):
        for name in names:
            if name.endswith(extensions):
                found.append(os.path.normpath(os.path.join(directory, name)))
    return sorted(found)


def macro_names(files, sources):
    names = set()
    for path in files:
        names.update(re.findall(r"^\s*#\s*define\s+(\w+)", sources.get(path).text, re.M))
    return sorted(names)


# ---------------------------------------------------------------------------
# The run.

class Check:
    """One set of files checked: the tree's vantrel/, or the sample."""

    def __init__(self, label, scope, pools, headers, sources):
        self.label = label
        self.scope = scope
        self.pools = pools  # [(flags, [files])]
        self.headers = headers  # every header under the scope
        self.reached = set()
        self.findings = set()
        self.errors = []
        self.gate = macro_names(headers + [f for _, fs in pools for f in fs], sources)
        self.header_flags = pools[0][0] if pools else []
        self.header_unit_done = False
        self.open_roots = []  # roots that reach records their units only declare, or pointers to classes
        self.defined = {}  # what the records that units define reach, by USR
        self.derived = {}  # a base's USR: [its name, {USR: name} of the classes deriving from it]

    def settle(self):
        # A root whose unit only declared a record it reaches (a pimpl's
        # `struct Impl;`) is settled by what the unit defining it found; one
        # that reaches a pointer to a class, by what the classes deriving
        # from it reach, wherever they are defined.
        for file, line, name, where, records in self.open_roots:
            path = self.reached_through(records, set())
            if path is not None:
                self.findings.add((file, line, name, "%s reaches a lock: %s (%s)" % (
                    where, " -> ".join(["..."] + list(path[:-1])), path[-1])))

    def reached_through(self, records, seen):
        for usr in records:
            if usr in seen:
                continue
            seen.add(usr)
            if usr.startswith("sub:"):
                base_name, derived = self.derived.get(usr[4:], (None, {}))
                for record, record_name in sorted(derived.items()):
                    found = self.reached_through([record, "sub:" + record], seen)
                    if found is not None:
                        return ("a %s as %s" % (base_name, record_name),) + found
                continue
            if usr not in self.defined:
                continue
            found, more = self.defined[usr]
            if found is None:
                found = self.reached_through(more, seen)
            if found is not None:
                return found
        return None

    def one_per_declaration(self):
        # A declaration found more than once (a template's static, in each
        # instantiation that reaches a lock) is told once.
        kept = {}
        for file, line, name, message in sorted(self.findings):
            kept.setdefault((file, line, name), message)
        return sorted(key + (message,) for key, message in kept.items())


def run(args):
    started = time.time()
    root = os.path.realpath(args.root)
    here = os.path.dirname(os.path.realpath(__file__))
    sample_dir = os.path.join(here, "sample")
    sources = Sources()
    jobs = args.jobs or len(os.sched_getaffinity(0))

    sample_sources = files_under(sample_dir, SOURCE_EXTENSIONS)
    if not sample_sources:
        print("check-fork-locks: the checker's sample (%s) is missing" % sample_dir, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="check-fork-locks-sample-") as scratch_dir:
        found = compiled_sources(sample_database(scratch_dir, sample_dir, root, sample_sources), sample_dir + "/")
    if sorted(found) != sample_sources:
        print("check-fork-locks: the checker itself is broken: the sample's compile database, which names "
              "the sample through symbolic links, gave %s for %s" % (sorted(found), sample_sources),
              file=sys.stderr)
        return 2
    sample_pools = merge_flags(found)
    sample = Check("sample", sample_dir + "/", sample_pools, files_under(sample_dir, HEADER_EXTENSIONS), sources)
    sample.header_flags = header_flags(sample_pools)

    database, scratch = find_database(args, root)
    try:
        tree_sources = compiled_sources(database, os.path.join(root, "vantrel") + "/")
    finally:
        if scratch is not None:
            scratch.cleanup()
    if not tree_sources:
        print("check-fork-locks: no source file of vantrel/ in %s" % database, file=sys.stderr)
        return 2
    tree_pools = merge_flags(tree_sources)
    library = os.path.join(root, "vantrel") + "/"
    tree = Check("tree", library, tree_pools, files_under(library, HEADER_EXTENSIONS), sources)
    tree.header_flags = header_flags(tree_pools)

    results = queue.Queue()
    pending = 0
    pool = multiprocessing.get_context("fork").Pool(jobs)
    count = [0]

    def submit(check, files, flags):
        nonlocal pending
        count[0] += 1
        pending += 1
        task = ("%s_%d" % (check.label, count[0]), files, flags, [check.scope], check.gate)
        pool.apply_async(parse_unit, (task,), callback=lambda result: results.put((check, flags, result)))

    def headers_left(check, reached):
        # The headers not reached, but those another of them includes: each
        # comes with its includer (an .inl need not stand alone).
        left = [h for h in check.headers if h not in reached]
        return [h for h in left if h not in included_closure(left, [root], sources)]

    # The sample first; the library's units (the largest first); the
    # headers no source file includes, as the text says (what conditions
    # left out is seen once every unit is parsed).
    for check, units in ((sample, 1), (tree, 2 * jobs)):
        total = sum(len(files) for _, files in check.pools)
        for flags, files in check.pools:
            for unit in batches(files, max(1, round(units * len(files) / total)), sources):
                submit(check, unit, flags)
        left = headers_left(check, included_closure([f for _, fs in check.pools for f in fs], [root], sources))
        if left:
            submit(check, left, check.header_flags)
    times = []
    while True:
        if not pending:
            # Every unit parsed: the headers none of them reached, if any.
            for check in (sample, tree):
                if not check.header_unit_done:
                    check.header_unit_done = True
                    left = headers_left(check, check.reached)
                    if left:
                        submit(check, left, check.header_flags)
            if not pending:
                break
        check, flags, result = results.get()
        pending -= 1
        files = result["files"]
        if result["failure"]:
            check.errors.append("the checker failed on %s:\n%s" % (result["name"], result["failure"]))
            continue
        times.append((result.get("parse", 0), result.get("walk", 0), result["name"], len(files)))
        errors = result["errors"]
        if errors:
            if len(files) == 1:
                check.errors.append("%s does not parse:\n  %s" % (files[0], "\n  ".join(errors[:10])))
                continue
            if args.times:
                print("  %s: %d files clash: %s" % (result["name"], len(files), errors[0]), file=sys.stderr)
            # Files of one unit that clash: those the errors name go to a
            # unit of their own, or else the unit is halved.
            named = [f for f in files if any(e.startswith(f + ":") for e in errors)]
            if not named or len(named) == len(files):
                named = files[len(files) // 2:]
            submit(check, [f for f in files if f not in named], flags)
            submit(check, named, flags)
            continue
        check.findings.update(result["findings"])
        check.open_roots.extend(result["open_roots"])
        for usr, verdict in result["defined"].items():
            if check.defined.get(usr, (None,))[0] is None:
                check.defined[usr] = verdict
        for usr, (base_name, derived) in result["derived"].items():
            check.derived.setdefault(usr, [base_name, {}])[1].update(derived)
        check.reached.update(result["reached"])
        check.reached.update(files)
    pool.close()
    pool.join()
    for check in (sample, tree):
        check.settle()

    if args.times:
        for parse, walk, name, count in sorted(times, reverse=True):
            print("  %6.2fs parse %6.2fs walk %s (%d files)" % (parse, walk, name, count), file=sys.stderr)
        print("check-fork-locks: %.1fs with %d jobs" % (time.time() - started, jobs), file=sys.stderr)

    # The sample: every line marked "finding:" reported under each name it
    # lists, nothing else.
    status = self_test(sample, root)
    if status:
        return status
    if tree.errors:
        for error in tree.errors:
            print("check-fork-locks: %s" % error, file=sys.stderr)
        print("check-fork-locks: the library does not parse: nothing was checked", file=sys.stderr)
        return 2
    findings = tree.one_per_declaration()
    for file, line, _, message in findings:
        print("%s:%d: %s; keep it in a struct held by PerProcess or PerProcessPart, or mark the declaration "
              "(see scripts/check-fork-locks.sh)" % (os.path.relpath(file, root), line, message))
    if findings:
        print("check-fork-locks: %d findings: locks in state a forked child shares with its parent"
              % len(findings), file=sys.stderr)
        return 1
    print("check-fork-locks: %d source files and %d headers, every lock the library keeps for the process is "
          "made afresh in a forked child" % (len(tree_sources), len(tree.headers)))
    return 0


def self_test(sample, root):
    if sample.errors:
        for error in sample.errors:
            print("check-fork-locks: %s" % error, file=sys.stderr)
        print("check-fork-locks: the checker's sample does not parse: the checker itself is broken",
              file=sys.stderr)
        return 2
    expected = set()
    for path in files_under(sample.scope, SOURCE_EXTENSIONS + HEADER_EXTENSIONS):
        with open(path) as f:
            for number, line in enumerate(f, 1):
                m = re.search(r"// finding: ([\w ]+)$", line.rstrip())
                if m:
                    for name in m.group(1).split():
                        expected.add((path, number, name))
    got = {}
    for file, line, name, message in sample.findings:
        got[(file, line, name)] = message
    missed = sorted(expected - set(got))
    wrong = sorted(set(got) - expected)
    if missed or wrong:
        print("check-fork-locks: the checker itself is broken: %d of %d sample findings, %d false" % (
            len(expected) - len(missed), len(expected), len(wrong)), file=sys.stderr)
        for file, line, name in missed:
            print("  missed %s:%d: %s" % (os.path.relpath(file, root), line, name), file=sys.stderr)
        for key in wrong:
            print("  flagged by mistake %s:%d: %s" % (os.path.relpath(key[0], root), key[1], got[key]),
                  file=sys.stderr)
        return 2
    return 0


def sample_database(folder, sample_dir, root, sample_sources):
    # The sample's compile database, in `folder`, written as a build
    # configured through symbolic links writes one: the tree and the sample
    # named through links, the first source as a file relative to its
    # linked folder, the others through a unity build's batch, the include
    # folder relative to the build folder. What the check reads from it must
    # be every source of the sample, each by its canonical path.
    os.symlink(root, os.path.join(folder, "tree"))
    linked = os.path.join(folder, "sample")
    os.symlink(sample_dir, linked)
    os.mkdir(os.path.join(folder, "Unity"))
    batch = os.path.join(folder, "Unity", "unity_0_cxx.cxx")
    with open(batch, "w") as f:
        for path in sample_sources[1:]:
            f.write('#include "%s"\n' % os.path.join(linked, os.path.relpath(path, sample_dir)))
    first = os.path.relpath(sample_sources[0], sample_dir)
    entries = [{"directory": linked, "file": first,
                "arguments": ["c++", "-std=c++20", "-I", os.path.join(folder, "tree"), "-c", first]},
               {"directory": folder, "file": "Unity/unity_0_cxx.cxx",
                "command": "c++ -std=c++20 -Itree -c Unity/unity_0_cxx.cxx"}]
    database = os.path.join(folder, "compile_commands.json")
    with open(database, "w") as f:
        json.dump(entries, f)
    return database


def find_database(args, root):
    # The build's compile database, or one of a scratch configuration.
    if args.build:
        if not os.path.isdir(args.build):
            raise CannotCheck("no build folder %s" % args.build)
        database = os.path.join(args.build, "compile_commands.json")
        if os.path.exists(database):
            return database, None
        print("check-fork-locks: no %s: configuring a build for one" % database, file=sys.stderr)
    scratch = tempfile.TemporaryDirectory(prefix="check-fork-locks-")
    command = ["cmake", "-S", root, "-B", scratch.name, "-G", "Ninja", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
               "-DVANTREL_BUILD_TESTS=OFF", "-DVANTREL_BUILD_EXAMPLES=OFF", "-DVANTREL_INSTALL=OFF",
               "-DVANTREL_CHECK_MODULES=OFF"]
    try:
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                stdin=subprocess.DEVNULL)
    except OSError as error:
        scratch.cleanup()
        raise CannotCheck("no compile database, and cmake cannot be run to configure a build for one (%s); "
                          "name a build folder that has compile_commands.json, or install cmake and ninja"
                          % error)
    database = os.path.join(scratch.name, "compile_commands.json")
    if result.returncode != 0 or not os.path.exists(database):
        scratch.cleanup()
        sys.stderr.write(result.stdout)
        raise CannotCheck("cannot configure a build for the compile database (%s)" % " ".join(command[:5]))
    return database, scratch


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True)
    parser.add_argument("--build")
    parser.add_argument("--jobs", type=int)
    parser.add_argument("--times", action="store_true")
    try:
        status = run(parser.parse_args())
    except CannotCheck as error:
        print("check-fork-locks: %s: nothing was checked" % error, file=sys.stderr)
        status = 2
    sys.exit(status)


if __name__ == "__main__":
    main()
