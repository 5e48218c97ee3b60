#!/usr/bin/env python3
"""Malformed media on emulated machines, and the main rows under Wine; faults of the machine.

    run-hostile.py --sim SETUP_SIM --mkmedium MKMEDIUM [--work DIR] [CASE...]
    run-hostile.py --wine --setup EXE --driver EXE --mkmedium MKMEDIUM [--work DIR] CASE...

A medium is made by mkmedium from a small tree, then each case damages a copy of it: its
volumes, its packs, its Setup.ini. The case's walk is played with a time bound. Natively the
machine's dump after the run must equal, outside the temporary and install folders, the
clean machine's (a run that never installs) or the undamaged medium's install (a run that
does), and the medium must be as it was. Under Wine the walk must pass, in time, with no file
of the prefix changed outside those folders.

The faults of the machine (a missing temporary folder, a full disk while unpacking and while
installing, a read-only target file, Cancel during the last steps) damage the machine or the
walk instead; the ones that change the
prefix run only in a prefix of their own ($SETUP_WINEPREFIX, as tools/wine-case.sh sets it).
"""
import argparse
import os
import random
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
DEST = "C:\\Program Files\\Hostile"
TEMP = "C:\\Documents and Settings\\User\\Local Settings\\Temp"
# A run that takes longer than this hangs; the walk itself takes well under a second headless.
TIME_BOUND = 60
SLOW = 45  # a run that passes but takes this long is still a failure (sanitizers included)

INI = """[Software]
Version=Hostile Medium 1.0 Setup

[OEM]
Type=0

[Dir]
Dest=C:\\Program Files\\Hostile

[Exec]
ExecFile=bin\\Prog.exe

[Shortcut]
Descript1=Hostile control software
Descript2=Hostile
MenuFolder=Hostile

[Language]
Number=2
Descrip1=English
Descrip2=Chinese (Simplified)
File1=Default
File2=LangChs
DlgDll1=DlgEn
DlgDll2=DlgChs
InitDir=bin

[Programmer]
Type=2

[RegIni]
Company=Tarnel
ProductName=Hostile Programmer
Type=2

[SystemFile]
Number=0

[DelFile]
Number=1
File1=docs\\Obsolete.txt

[Icon]
Number=0
"""


# --- the medium and its damage ------------------------------------------------------------


TREE = [("bin/Prog.exe", b"A placeholder program.\r\n" * 40),
        ("bin/Tool.exe", b"A placeholder tool.\r\n" * 10),
        ("docs/Manual.txt", b"The manual.\r\n" * 1000),
        ("docs/Obsolete.txt", b"Deleted by the finish.\r\n")]


def make_tree(tree):
    for rel, data in TREE:
        path = os.path.join(tree, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (1686838830, 1686838830))


def set_key(medium, section, key, value):
    path = os.path.join(medium, "Setup.ini")
    text = open(path, "rb").read().decode("latin-1")
    pattern = re.compile(r"(?ms)^(\[%s\]\r?\n.*?)^%s=[^\r\n]*" % (re.escape(section), re.escape(key)))
    if pattern.search(text):
        text = pattern.sub(lambda m: m.group(1) + key + "=" + value, text, count=1)
    elif ("[%s]" % section) in text:
        text = text.replace("[%s]" % section, "[%s]\r\n%s=%s" % (section, key, value), 1)
    else:
        text += "\r\n[%s]\r\n%s=%s\r\n" % (section, key, value)
    open(path, "wb").write(text.encode("latin-1"))


def volume(medium, n=1):
    return os.path.join(medium, "Data%d.zip" % n)


def first_entry(path):
    with zipfile.ZipFile(path) as z:
        info = z.infolist()[0]
        return info, z.read(info)


def write_zip(path, name, data, method=zipfile.ZIP_DEFLATED):
    os.remove(path)
    with zipfile.ZipFile(path, "w", method) as z:
        info = zipfile.ZipInfo(name, date_time=(2023, 6, 15, 14, 20, 30))
        info.compress_type = method
        z.writestr(info, data)


def pack(records):
    out = b"HMPK"
    for name, data in records:
        out += name + b"\0" + struct.pack("<iI", len(data), 0x56CF7290) + data
    return out


def replace_pack(medium, records, entry_name=None, cut=None):
    info, _ = first_entry(volume(medium))
    data = pack(records) if records is not None else first_entry(volume(medium))[1]
    if cut is not None:
        data = data[:cut(len(data))]
    write_zip(volume(medium), entry_name or info.filename, data)


def truncate(path, keep):
    data = open(path, "rb").read()
    open(path, "wb").write(data[:keep(len(data))])


def corrupt_data(path):
    data = bytearray(open(path, "rb").read())
    name_len, extra_len = struct.unpack_from("<HH", data, 26)
    start = 30 + name_len + extra_len
    for i in range(start + 2, start + 12):
        data[i] ^= 0x5A
    open(path, "wb").write(bytes(data))


def wrong_crc(path):
    data = bytearray(open(path, "rb").read())
    struct.pack_into("<I", data, 14, struct.unpack_from("<I", data, 14)[0] ^ 1)
    central = data.rfind(b"PK\x01\x02")
    struct.pack_into("<I", data, central + 16, struct.unpack_from("<I", data, central + 16)[0] ^ 1)
    open(path, "wb").write(bytes(data))


def empty_zip(path):
    os.remove(path)
    zipfile.ZipFile(path, "w").close()


def not_a_zip(path):
    open(path, "wb").write(random.Random(7).randbytes(4000))


def binary_ini(medium):
    open(os.path.join(medium, "Setup.ini"), "wb").write(random.Random(11).randbytes(65536))


def long_line(medium):
    path = os.path.join(medium, "Setup.ini")
    text = open(path, "rb").read()
    line = b"[Software]\r\nVersion=" + b"V" * (10 * 1024 * 1024) + b"\r\n"
    open(path, "wb").write(line + text)


# --- walks ----------------------------------------------------------------------------------

WALK_TO_READY = ["window 131", "click 1", "window 135", "click 12324", "window 136",
                 "click 12324", "window 137", "click 12324", "window 139", "click 12324",
                 "window 140", "click 12324", "window 141"]
CANCEL_WIZARD = ["click 2", 'message "Are you sure you want to exit?" yes', "end"]


def walk(outcome, text):
    """The scenario lines of an outcome, and whether the run installs."""
    if outcome == "install":
        return WALK_TO_READY + ["window 130", "check 1025 off", "click 12324", "end"], True
    if outcome == "stall":
        # The installation stops short of its end: the page stays, and Cancel ends the setup.
        return WALK_TO_READY + CANCEL_WIZARD, False
    if outcome == "cancel-at":
        # Cancel once the installation shows this step, confirmed: the setup ends there. The
        # worker goes on while the question is up, so it may reach the next step first.
        return WALK_TO_READY + ['expect 1021 "%s"' % text] + CANCEL_WIZARD, None
    if outcome == "prepare":
        return ["window 131", "click 1", 'message "%s" ok' % text, "window 133", "click 2",
                "end"], False
    raise ValueError(outcome)


def long_name(n):
    return b"n" * n


# name: (damage, outcome, message of a "prepare" outcome, also under Wine)
CASES = {
    "intact": (lambda m: None, "install", None, False),
    "truncated-volume": (lambda m: truncate(volume(m), lambda n: n // 2), "prepare",
                         "Internal application error.", True),
    "volume-cut-to-header": (lambda m: truncate(volume(m), lambda n: 40), "prepare",
                             "Internal application error.", False),
    "corrupted-volume": (lambda m: corrupt_data(volume(m)), "prepare",
                         "Internal application error.", False),
    "crc-mismatch": (lambda m: wrong_crc(volume(m)), "prepare", "Internal application error.",
                     False),
    "empty-archive": (lambda m: empty_zip(volume(m)), "prepare", "Internal application error.",
                      False),
    "not-a-zip": (lambda m: not_a_zip(volume(m)), "prepare", "Internal application error.",
                  True),
    "entry-name-with-folder": (
        lambda m: replace_pack(m, None, entry_name="..\\Data1.pak"), "prepare",
        "D:\\\\Data1.zip is damaged: the name of its first entry is not a plain file name.",
        False),
    "entry-name-of-dots": (lambda m: replace_pack(m, None, entry_name=".."), "prepare",
                           "D:\\\\Data1.zip is damaged: the name of its first entry is not a "
                           "plain file name.", False),
    "pack-name-climbs-out": (lambda m: replace_pack(m, [(b"..\\..\\..\\Windows\\evil.txt", b"x")]),
                             "stall", None, False),
    "pack-name-with-drive": (lambda m: replace_pack(m, [(b"C:\\Windows\\evil.txt", b"x")]),
                             "stall", None, False),
    "pack-name-rooted": (lambda m: replace_pack(m, [(b"\\Windows\\evil.txt", b"x")]), "stall",
                         None, False),
    "pack-name-in-missing-folder": (lambda m: replace_pack(m, [(b"sub\\x.txt", b"x")]), "stall",
                                    None, False),
    "pack-name-too-long": (lambda m: replace_pack(m, [(long_name(200), b"x")]), "stall", None,
                           False),
    "pack-name-unterminated": (lambda m: write_zip(volume(m), first_entry(volume(m))[0].filename,
                                                   b"HMPK" + long_name(5000)), "stall", None,
                               False),
    "pack-cut-in-data": (lambda m: replace_pack(m, None, cut=lambda n: n - 100), "stall", None,
                         False),
    "pack-cut-in-head": (lambda m: replace_pack(m, [(b"a.txt", b"")], cut=lambda n: n - 5),
                         "stall", None, False),
    "pack-size-negative": (lambda m: write_zip(volume(m), first_entry(volume(m))[0].filename,
                                               b"HMPK" + b"a.txt\0" +
                                               struct.pack("<iI", -5, 0) + b"abc"),
                           "stall", None, False),
    "pack-size-huge": (lambda m: write_zip(volume(m), first_entry(volume(m))[0].filename,
                                           b"HMPK" + b"a.txt\0" +
                                           struct.pack("<iI", 0x7FFFFFFF, 0) + b"abc"),
                       "stall", None, False),
    "volume-name-too-long": (lambda m: set_key(m, "Disk1", "File1", "D" * 300), "prepare",
                             "D:\\\\" + "D" * 19 + ".zip was not found.", False),
    "disk1-100000": (lambda m: set_key(m, "Disk1", "Number", "100000"), "install", None, False),
    "disk1-2147483647": (lambda m: set_key(m, "Disk1", "Number", "2147483647"), "install", None,
                         True),
    "disk1-negative": (lambda m: set_key(m, "Disk1", "Number", "-5"), "stall", None, False),
    "language-100000": (lambda m: set_key(m, "Language", "Number", "100000"), "install", None,
                        False),
    "language-2147483647": (lambda m: set_key(m, "Language", "Number", "2147483647"), "install",
                            None, True),
    "language-negative": (lambda m: set_key(m, "Language", "Number", "-5"), "install", None,
                          False),
    "delfile-100000": (lambda m: set_key(m, "DelFile", "Number", "100000"), "install", None,
                       False),
    "delfile-2147483647": (lambda m: set_key(m, "DelFile", "Number", "2147483647"), "install",
                           None, False),
    "delfile-negative": (lambda m: set_key(m, "DelFile", "Number", "-5"), "install", None, False),
    "icon-100000": (lambda m: set_key(m, "Icon", "Number", "100000"), "install", None, False),
    "icon-2147483647": (lambda m: set_key(m, "Icon", "Number", "2147483647"), "install", None,
                        False),
    "icon-negative": (lambda m: set_key(m, "Icon", "Number", "-5"), "install", None, False),
    "systemfile-negative": (lambda m: set_key(m, "SystemFile", "Number", "-5"), "install", None,
                            False),
    "binary-setup-ini": (binary_ini, "stall", None, False),
    "ten-megabyte-line": (long_line, "install", None, False),
}


# --- faults of the machine ------------------------------------------------------------------
# The machine, not the medium, is at fault. The emulated machine's files live in the host's
# file system and its drives report a fixed free space, so natively a disk cannot fill up; the
# disk-full, read-only and locked cases are unit tests over the fault platform there. Under
# Wine a tmpfs drive of a few pages fills up for real (each file takes whole pages of 4096
# bytes) and the temporary folder is the prefix's TEMP. Wine shows a file without write
# permission as read-only, but as root (in CI) it writes the file all the same; so the file
# is made immutable as well (chattr +i), which the kernel refuses to change for anyone.
NATIVE_TEMP_SCN = TEMP.replace("\\", "\\\\")


def native_remove_temp(pc):
    shutil.rmtree(os.path.join(pc, "drives", "C", *TEMP.split("\\")[1:]))


def wine_read_only_target(drive_c):
    path = os.path.join(drive_c, "Program Files", "Hostile", "bin", "Tool.exe")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"keep")
    os.chmod(path, 0o444)
    if os.geteuid() == 0:
        result = run(["chattr", "+i", path])
        if result.returncode != 0:
            sys.exit("cannot make %s immutable:\n%s" % (path, result.stdout.decode(errors="replace")))
    return {path: b"keep"}


def release_kept(kept):
    """Lets the prefix be removed again."""
    for path in kept:
        if os.geteuid() == 0:
            run(["chattr", "-i", path])
        os.chmod(path, 0o644)


# name: {"native": how the emulated machine is damaged (None: a Wine row only),
#        "temp": the prefix's TEMP under Wine, "drive": a drive LETTER BYTES of the run,
#        "medium": damage of the medium, "prefix": files put into drive C: of the prefix
#        (returns the contents they must keep), "walk": world -> (outcome, text)}
FAULTS = {
    "missing-temp-folder": {
        "native": native_remove_temp, "temp": "C:\\NoSuchTemp",
        "walk": lambda world: ("prepare", (NATIVE_TEMP_SCN if world == "native" else
                                           "C:\\\\NoSuchTemp") +
                               "\\\\Data1.pak contains an invalid path."),
    },
    "disk-full-unpacking": {
        # The first pack (its files are small) fits into the one page; the second does not.
        "temp": "E:\\", "drive": "E 4096",
        "walk": lambda world: ("prepare", "Disk full while accessing E:\\\\Data2.pak."),
    },
    "disk-full-install": {
        "drive": "E 20480", "medium": lambda m: set_key(m, "Dir", "Dest", "E:\\Hostile"),
        "walk": lambda world: ("stall", None),
    },
    "read-only-target": {
        "prefix": wine_read_only_target,
        "walk": lambda world: ("stall", None),
    },
    # Cancel during the steps after the files, under Wine in real time (natively the
    # installing page's tests cancel at every moment in virtual time).
    "cancel-while-creating-shortcuts": {"walk": lambda world: ("cancel-at", "Creating shortcuts...")},
    "cancel-while-setting-up-drivers": {"walk": lambda world: ("cancel-at", "Setup drivers...")},
    "cancel-while-registering": {"walk": lambda world: ("cancel-at", "Registering...")},
}


# --- running --------------------------------------------------------------------------------


def run(command, **kwargs):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kwargs)


def make_medium(work, mkmedium):
    tree = os.path.join(work, "tree")
    make_tree(tree)
    template = os.path.join(work, "Setup.ini")
    open(template, "w", newline="\r\n").write(INI)
    medium = os.path.join(work, "medium")
    result = run([mkmedium, "build", tree, medium, "--ini", template],
                 env=dict(os.environ, TZ="UTC0"))
    if result.returncode != 0:
        sys.exit("mkmedium build failed:\n" + result.stdout.decode(errors="replace"))
    return medium


def plan_of(name, world):
    """What a case does in a world: the damage of its medium, its outcome and message, and
    the machine it runs on."""
    if name in CASES:
        damage, outcome, text, _ = CASES[name]
        return {"damage": damage, "outcome": outcome, "text": text}
    fault = FAULTS[name]
    outcome, text = fault["walk"](world)
    return dict(fault, damage=fault.get("medium", lambda m: None), outcome=outcome, text=text)


def damaged_medium(work, base, name, damage):
    medium = os.path.join(work, name, "medium")
    shutil.rmtree(os.path.dirname(medium), ignore_errors=True)
    shutil.copytree(base, medium)
    damage(medium)
    return medium


def write_scenario(path, lines, header=()):
    with open(path, "w") as f:
        f.write("\n".join(list(header) + lines) + "\n")


# A dump's lines outside the temporary and install folders, and its medium's lines apart.
FOLDERS = re.compile(r"^(file|dir) +(%s|%s)(\\| |$)" % (re.escape(TEMP), re.escape(DEST)))


def split_dump(text):
    medium, rest = [], []
    for line in text.splitlines():
        if re.match(r"^(file|dir) +D:", line):
            medium.append(line)
        elif not FOLDERS.match(line):
            rest.append(line)
    return medium, rest


def dump(sim, pc):
    return run([sim, "dump", pc]).stdout.decode(errors="replace")


def diff(expected, actual, what):
    missing = [line for line in expected if line not in actual]
    extra = [line for line in actual if line not in expected]
    out = []
    for line in missing[:10]:
        out.append("  - " + line)
    for line in extra[:10]:
        out.append("  + " + line)
    return ("%s:\n" % what + "\n".join(out)) if out else None


def run_native(args, work, base, names):
    failed = []
    reference = {}
    for name in ["intact"] + [n for n in names if n != "intact"]:
        plan = plan_of(name, "native")
        medium = damaged_medium(work, base, name, plan["damage"])
        case_dir = os.path.dirname(medium)
        pc = os.path.join(case_dir, "pc")
        scenario = os.path.join(case_dir, "walk.scn")
        lines, installs = walk(plan["outcome"], plan["text"])
        write_scenario(scenario, lines)
        run([args.sim, "new", pc, "--medium", medium])
        if plan.get("native"):
            plan["native"](pc)
        before = dump(args.sim, pc)
        start = time.monotonic()
        try:
            result = run([args.sim, "run", pc, "--script", scenario], timeout=TIME_BOUND)
            transcript = result.stdout.decode(errors="replace")
            code = result.returncode
        except subprocess.TimeoutExpired:
            transcript, code = "still running after %d s" % TIME_BOUND, None
        spent = time.monotonic() - start
        problems = []
        if code != 0:
            problems.append("the walk did not pass (exit %s):\n%s" % (code, transcript[-3000:]))
        elif spent > SLOW:
            problems.append("the walk took %.1f s" % spent)
        after = dump(args.sim, pc)
        medium_before, rest_before = split_dump(before)
        medium_after, rest_after = split_dump(after)
        if name == "intact":
            reference["installed"] = rest_after
        expected = reference["installed"] if installs else rest_before
        for problem in [diff(medium_before, medium_after, "the medium changed"),
                        diff(expected, rest_after,
                             "outside the temporary and install folders, against " +
                             ("the undamaged install" if installs else "the clean machine"))]:
            if problem:
                problems.append(problem)
        if name == "intact" and not any("Hostile" in line for line in rest_after):
            problems.append("the undamaged medium installed nothing outside its folder")
        if problems:
            print("FAILED %s (%.2f s):\n%s" % (name, spent, "\n".join(problems)))
            failed.append(name)
        elif name in names:
            print("passed %s (%.2f s)" % (name, spent))
    return failed


def prefix_files(prefix):
    """Every file of the prefix's drive C: outside the temporary and install folders, with
    its size and time."""
    drive = os.path.join(prefix, "drive_c")
    skip = [os.path.join(drive, "users"), os.path.join(drive, "windows", "temp"),
            os.path.join(drive, "Program Files", "Hostile")]
    found = {}
    for root, dirs, files in os.walk(drive):
        dirs[:] = [d for d in dirs if os.path.join(root, d) not in skip or d == "users"]
        for f in files:
            path = os.path.join(root, f)
            rel = os.path.relpath(path, drive)
            if re.match(r"users/[^/]+/(Temp|AppData/Local/Temp)/", rel):
                continue
            try:
                st = os.lstat(path)
            except OSError:
                continue
            found[rel] = (st.st_size, st.st_mtime_ns)
    return found


def prepare_prefix(prefix, plan):
    """Makes the prefix ready for a fault: its TEMP, files put into it. Returns the files that
    must keep their contents, by path."""
    if not (plan.get("temp") or plan.get("prefix")):
        return {}
    if not os.environ.get("SETUP_WINEPREFIX"):
        sys.exit("the faults of the machine change the prefix: run them in a prefix of their own "
                 "(tools/wine-case.sh)")
    wine = "export top=%s; . \"$top/tools/wine-env.sh\" && wine_env_prefix" % shlex.quote(TOP)
    for name in ["TEMP", "TMP"] if plan.get("temp") else []:
        wine += " && wine reg add 'HKCU\\Environment' /v %s /t REG_SZ /d %s /f" % (
            name, shlex.quote(plan["temp"]))
    result = run(["bash", "-c", wine + " && wineserver -w"])
    if result.returncode != 0:
        sys.exit("the prefix could not be made ready:\n" + result.stdout.decode(errors="replace"))
    return plan["prefix"](os.path.join(prefix, "drive_c")) if plan.get("prefix") else {}


def run_wine(args, work, base, names):
    failed = []
    prefix = os.environ.get("SETUP_WINEPREFIX", os.path.join(TOP, "build", "wine", "prefix"))
    for name in names:
        plan = plan_of(name, "wine")
        medium = damaged_medium(work, base, name, plan["damage"])
        case_dir = os.path.dirname(medium)
        scenario = os.path.join(case_dir, "hostile-%s.scn" % name)
        lines, installs = walk(plan["outcome"], plan["text"])
        write_scenario(scenario, lines,
                       ["# drive: " + plan["drive"]] if plan.get("drive") else [])
        kept = prepare_prefix(prefix, plan)
        before = prefix_files(prefix) if os.path.isdir(prefix) else None
        start = time.monotonic()
        command = ["bash", os.path.join(TOP, "tools", "run-scenario-wine.sh"), "--setup",
                   args.setup, "--driver", args.driver, "--shots",
                   os.path.join(case_dir, "shots"), scenario, medium]
        try:
            result = run(command, timeout=TIME_BOUND * 3)
            transcript, code = result.stdout.decode(errors="replace"), result.returncode
        except subprocess.TimeoutExpired:
            transcript, code = "still running after %d s" % (TIME_BOUND * 3), None
        finally:
            changed_kept = [p for p, content in kept.items() if open(p, "rb").read() != content]
            release_kept(kept)
        spent = time.monotonic() - start
        problems = []
        if code != 0:
            problems.append("the walk did not pass (exit %s):\n%s" % (code, transcript[-3000:]))
        # An install writes its links and keys; the check is for the runs that install nothing.
        if before is not None and not installs:
            after = prefix_files(prefix)
            changed = sorted(p for p in set(before) | set(after) if before.get(p) != after.get(p))
            if changed:
                problems.append("files of the prefix changed: " + ", ".join(changed[:10]))
        for path in changed_kept:
            problems.append("%s was changed" % os.path.relpath(path, prefix))
        if installs is None:
            # Ended part way: every file that is there is whole.
            for rel, data in TREE:
                path = os.path.join(prefix, "drive_c", "Program Files", "Hostile", *rel.split("/"))
                if os.path.exists(path) and open(path, "rb").read() != data:
                    problems.append("%s is not whole" % rel)
        if problems:
            print("FAILED wine %s (%.1f s):\n%s" % (name, spent, "\n".join(problems)))
            failed.append(name)
        else:
            print("passed wine %s (%.1f s)" % (name, spent))
    return failed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sim")
    parser.add_argument("--mkmedium", required=True)
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--setup")
    parser.add_argument("--driver")
    parser.add_argument("--work")
    parser.add_argument("--list", action="store_true", help="print the case names")
    parser.add_argument("cases", nargs="*")
    args = parser.parse_args()
    if args.list:
        for name, case in CASES.items():
            print(name, "wine" if case[3] else "")
        for name, fault in FAULTS.items():
            print(name, "wine" if fault.get("native") else "wine-only")
        return 0
    if args.wine:
        names = args.cases or [n for n, c in CASES.items() if c[3]] + list(FAULTS)
    else:
        names = args.cases or list(CASES) + [n for n, f in FAULTS.items() if f.get("native")]
    unknown = [n for n in names if n not in CASES and n not in FAULTS]
    unknown += [n for n in names if not args.wine and n in FAULTS and not FAULTS[n].get("native")]
    if unknown:
        sys.exit("no such case: " + " ".join(unknown))
    if args.wine and not (args.setup and args.driver):
        sys.exit("--wine needs --setup and --driver")
    if not args.wine and not args.sim:
        sys.exit("--sim is needed")
    work = args.work or tempfile.mkdtemp()
    os.makedirs(work, exist_ok=True)
    try:
        base = make_medium(work, os.path.abspath(args.mkmedium))
        failed = (run_wine if args.wine else run_native)(args, work, base, names)
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)
    if failed:
        print("failed: " + " ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
