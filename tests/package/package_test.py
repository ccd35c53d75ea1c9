#!/usr/bin/env python3
"""The packages of `make package`, built and installed under Wine.

Usage: tests/package/package_test.py [--demo] <windows build folder> <work folder>

Builds the launcher of two releases of one product (1.0.0 and 1.1.0, each in a build folder
of its own under <work>, without the tests) with the stand-in runtime of <windows build
folder> as its jre\\bin\\javaw.exe, and their per-machine and per-user packages; then checks:
  - the package: two builds of the same inputs are the same file, a changed archive changes
    the package code, the component identifiers of the same installed path stay from one
    version to the next, and the signed package (make sign) verifies, holds the signed
    launcher, and fails to verify after one changed byte;
  - under Wine, in a prefix of its own inside <work>: the per-machine install (the installed
    tree, the registry values, both shortcuts started, a document with spaces and Polish
    letters opened through its file type as the runtime receives it), the upgrade to 1.1.0,
    the refused downgrade and the uninstall, which leaves the files and the registry as they
    were; the per-user install (its folder and the user's registry) and its plain uninstall;
  - nothing is written outside <work>: Wine's menu builder is off, HOME is a folder of <work>,
    and the prefix's Desktop and Documents are folders of their own, not links to HOME; the
    real HOME is checked before and after.
With --demo, only the per-machine install and the document, told in plain words.
"""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]
PRODUCT = "Żółw Edytor"
COMPANY = 'Spółka "Kruk & Wróbel" S.A.'
# An ASCII folder: Wine's shortcuts keep only the ANSI form of their target (see doc/shipping.md).
FOLDER = "Zolw Edytor"
UPGRADE_CODE = "{6B1E4F1A-3C8D-4C51-9D3E-2F6A1B7C8D90}"
MAIN_CLASS = "qv.molvex.qv.zavodesktop.Launcher"
FILE_TYPE = (".zolw", "Dokument Żółwia")
PROG_ID = "Zolw.zolw"
CLASSES = "Software\\Classes\\"
# msiexec's status 1603 (a fatal error: here the refused downgrade), as Wine's exit codes
# reach a Unix parent: modulo 256.
REFUSED_STATUS = 1603 % 256
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
# Windows Installer's own store, whose keys its first install makes and its last uninstall
# leaves, empty: the only keys allowed to stay behind.
INSTALLER_STORE = ("Software\\Classes\\Installer\\", "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\",
                   "Software\\Microsoft\\Installer\\")
INSTALLER_FOLDERS = re.compile(r"^(windows/Installer|users/[^/]+/AppData/Roaming/Microsoft/Installer)/$")
# What each Wine session enumerates again by itself (display adapters, monitors, network cards),
# differently with a display and without one.
WINE_HARDWARE = ("System\\CurrentControlSet\\Control\\Class\\", "System\\CurrentControlSet\\Enum\\",
                 "System\\CurrentControlSet\\Control\\DeviceClasses\\",
                 "Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards")

passed = 0
failed = 0


def check(what, condition, detail=""):
    global passed, failed
    if condition:
        passed += 1
        print(f"ok - {what}")
    else:
        failed += 1
        print(f"FAIL - {what}" + (f"\n  {detail}" if detail else ""))
    return condition


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, **kwargs)
    if result.returncode != 0:
        sys.exit(f"package_test: {' '.join(map(str, command))} failed ({result.returncode}):\n"
                 + result.stdout.decode(errors="replace") + result.stderr.decode(errors="replace"))
    return result.stdout.decode("utf-8", "replace")


# --- The releases ---------------------------------------------------------------------------

def make_inputs(work, stand_in):
    inputs = work / "inputs"
    runtime = inputs / "runtime"
    (runtime / "bin").mkdir(parents=True)
    shutil.copyfile(stand_in, runtime / "bin" / "javaw.exe")
    (runtime / "lib").mkdir()
    (runtime / "lib" / "modules").write_bytes(b"modules of the runtime\n" * 100)
    libs = {}
    for version, archives in (("1.0.0", {"żółw-1.0.jar": b"version 1.0\n", "stare archiwum.jar": b"old\n"}),
                              ("1.1.0", {"żółw-1.1.jar": b"version 1.1\n"})):
        lib = inputs / f"lib-{version}"
        lib.mkdir()
        for name, content in archives.items():
            (lib / name).write_bytes(content)
        libs[version] = lib
    return runtime, libs


def configure(build, version, runtime, lib, extra=()):
    run(["cmake", "-S", TOP, "-B", build, "-G", "Ninja", f"-DCMAKE_TOOLCHAIN_FILE={TOP}/cmake/mingw-w64.cmake",
         "-DCMAKE_BUILD_TYPE=MinSizeRel", "-DTOVARN_BUILD_TESTS=OFF", f"-DTOVARN_VERSION={version}",
         f"-DTOVARN_PRODUCT_NAME={PRODUCT}", f"-DTOVARN_COMPANY_NAME={COMPANY}", "-DTOVARN_OUTPUT_NAME=Zolw",
         "-DTOVARN_FORWARD_ARGUMENTS=ON", f"-DTOVARN_INSTALL_FOLDER={FOLDER}", "-DTOVARN_DESKTOP_SHORTCUT=ON",
         f"-DTOVARN_FILE_TYPES={FILE_TYPE[0]}={FILE_TYPE[1]}", "-DTOVARN_PACKAGE_SCOPE=both",
         f"-DTOVARN_UPGRADE_CODE={UPGRADE_CODE}", "-DTOVARN_PRODUCT_URL=https://zolw.example.org/",
         "-DTOVARN_HELP_URL=https://zolw.example.org/pomoc", f"-DTOVARN_PACKAGE_RUNTIME={runtime}",
         f"-DTOVARN_PACKAGE_LIB={lib}", *extra])


def package(build, *extra):
    start = time.monotonic()
    run([TOP / "tools" / "package", "--build", build, *extra])
    return time.monotonic() - start


# The current folder of msiinfo's exports, which writes a table's binary streams into a folder
# of the table's name there; main() sets it to a folder of the work folder.
exports = None


def table(msi, name):
    """The rows of a table, as msiinfo exports them, keyed by their first column."""
    lines = run(["msiinfo", "export", msi, name], cwd=exports).split("\r\n")[3:]
    return {row.split("\t")[0]: row.split("\t") for row in lines if row}


def property_value(msi, name):
    return table(msi, "Property")[name][1]


# --- Wine -----------------------------------------------------------------------------------

class Prefix:
    def __init__(self, work):
        self.path = work / "wineprefix"
        self.home = work / "home"
        self.home.mkdir(exist_ok=True)
        # The Wine server makes its socket's folder, and xvfb-run its authority file, in TMPDIR.
        self.temporary = work / "tmp"
        self.temporary.mkdir(exist_ok=True)
        self.env = dict(os.environ, WINEPREFIX=str(self.path), HOME=str(self.home), TMPDIR=str(self.temporary),
                        WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        self.env.pop("DISPLAY", None)
        if "UTF-8" not in subprocess.run(["locale", "charmap"], capture_output=True, text=True).stdout:
            self.env["LC_ALL"] = "C.UTF-8"
        self.fixed = ["setarch", os.uname().machine, "-R"]
        if subprocess.run([*self.fixed, "true"], capture_output=True).returncode != 0:
            self.fixed = []

    def wine(self, *arguments, display=False):
        command = [*self.fixed, WINE, *map(str, arguments)]
        if display:
            self.stop()
            command = ["xvfb-run", "-a", *command]
        result = subprocess.run(command, env=self.env, capture_output=True, stdin=subprocess.DEVNULL)
        if display:
            self.stop()
        return result

    def stop(self):
        subprocess.run([WINESERVER, "-k"], env=self.env, capture_output=True)
        subprocess.run([WINESERVER, "-w"], env=self.env, capture_output=True)

    def create(self):
        self.wine("wineboot", "-i")
        self.stop()
        user = next(p for p in (self.path / "drive_c" / "users").iterdir() if p.name != "Public")
        self.user = user.name
        # The profile's folders that Wine links to HOME become folders of the prefix.
        for link in user.iterdir():
            if link.is_symlink():
                link.unlink()
                link.mkdir()
        self.drive = self.path / "drive_c"

    def windows_path(self, path):
        return "Z:" + str(path).replace("/", "\\")

    def msiexec(self, *arguments):
        return self.wine("msiexec", *arguments, "/qn").returncode

    def snapshot(self):
        self.stop()  # the server writes the registry out when it ends
        return {"files": file_tree(self.drive), "system": read_registry(self.path / "system.reg"),
                "user": read_registry(self.path / "user.reg")}

    def runtime_record(self, folder):
        """What the stand-in runtime received at its last start; its records are then removed,
        as files that the application made, which no installer removes."""
        runtime = folder / "jre" / "bin"
        output = self.wine(runtime / "javaw.exe", "--print").stdout.decode("utf-8", "replace")
        for record in [*runtime.glob("record*.bin"), runtime / "runs.txt"]:
            record.unlink(missing_ok=True)
        return dict(re.findall(r"^  (command line|current folder):\s+(.*)$", output, re.M))


def file_tree(root):
    """Every file under <root> with its hash, and every folder; the temporary folders left out."""
    tree = {}
    for folder, folders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        if re.match(r"(users/[^/]+/(AppData/Local/)?Temp|windows/temp)(/|$)", relative, re.I):
            continue
        tree[relative + "/"] = ""
        for name in files:
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                tree[os.path.join(relative, name)] = hashlib.sha256(Path(path).read_bytes()).hexdigest()
    return tree


def read_registry(path):
    """A registry hive as Wine saves it: {key: {name: value}}, with strings decoded."""
    keys = {}
    current = None
    text = path.read_text(encoding="utf-8", errors="replace").replace("\\\n", "")
    for line in text.split("\n"):
        if line.startswith("["):
            name = line[1:line.rindex("]")]
            current = keys.setdefault(decode_reg(name), {})
        elif current is not None and line and not line.startswith(("#", ";")):
            match = re.match(r'^(@|"(?:[^"\\]|\\.)*")=(.*)$', line)
            if match:
                name = "" if match.group(1) == "@" else decode_reg(match.group(1)[1:-1])
                value = match.group(2)
                if value.startswith('"') and value.endswith('"'):
                    value = decode_reg(value[1:-1])
                current[name] = value
    return keys


def decode_reg(text):
    def one(match):
        escape = match.group(1)
        if escape[0] == "x":
            return chr(int(escape[1:], 16))
        return {"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(escape, escape)
    return re.sub(r"\\(x[0-9a-fA-F]{1,4}|.)", one, text)


def without_noise(registry):
    """The hive without what Wine changes by itself in each session."""
    return {key: values for key, values in registry.items() if not key.startswith(WINE_HARDWARE)}


def differences(before, after):
    found = []
    for hive in ("system", "user"):
        old, new = without_noise(before[hive]), without_noise(after[hive])
        for key in sorted(set(old) | set(new)):
            if old.get(key) == new.get(key):
                continue
            if key not in old and not new[key] and key.startswith(INSTALLER_STORE):
                continue
            found.append(f"{hive}: [{key}] {old.get(key)} -> {new.get(key)}")
    old, new = before["files"], after["files"]
    for path in sorted(set(old) | set(new)):
        if path not in old and INSTALLER_FOLDERS.match(path) and not any(p.startswith(path) and p != path for p in new):
            continue  # Windows Installer's own folder, left empty
        if old.get(path) != new.get(path):
            found.append(f"file {path}: {'present' if path in old else 'absent'} before, "
                         f"{'present' if path in new else 'absent'} after")
    return found


def installed_tree(folder):
    return {str(p.relative_to(folder)): hashlib.sha256(p.read_bytes()).hexdigest()
            for p in sorted(folder.rglob("*")) if p.is_file()} if folder.is_dir() else {}


def expected_tree(launcher, runtime, lib):
    tree = {"Zolw.exe": hashlib.sha256(launcher.read_bytes()).hexdigest()}
    for name, source in (("jre", runtime), ("lib", lib)):
        for path in sorted(source.rglob("*")):
            if path.is_file():
                tree[f"{name}/{path.relative_to(source)}"] = hashlib.sha256(path.read_bytes()).hexdigest()
    return tree


def home_traces(home, since):
    """What Wine's desktop integration would leave in a home folder since <since>."""
    traces = []
    for folder, folders, files in os.walk(home):
        if folder.startswith(str(TOP)):
            folders[:] = []
            continue
        for name in files:
            path = os.path.join(folder, name)
            try:
                if os.lstat(path).st_mtime >= since and re.search(r"wine|zolw|żółw|\.lnk$|\.desktop$", path, re.I):
                    traces.append(path)
            except OSError:
                pass
    return traces


# --- The checks -----------------------------------------------------------------------------

def check_package_files(work, builds, msis, runtime, libs):
    machine1, user1 = msis["1.0.0"]
    machine2, _ = msis["1.1.0"]
    again = work / "again"
    package(builds["1.0.0"], "--into", again)
    for msi in (machine1, user1):
        check(f"a second build of {msi.name} from the same inputs is the same file",
              (again / msi.name).read_bytes() == msi.read_bytes())

    # One byte of one archive changed: the contents change, and so does the package code.
    changed_lib = work / "inputs" / "lib-changed"
    shutil.copytree(libs["1.0.0"], changed_lib)
    archive = changed_lib / "stare archiwum.jar"
    archive.write_bytes(b"OLD\n")
    configure(builds["1.0.0"], "1.0.0", runtime, changed_lib)
    package(builds["1.0.0"], "--into", work / "changed")
    configure(builds["1.0.0"], "1.0.0", runtime, libs["1.0.0"])
    code = lambda msi: re.search(r"\{[0-9A-F-]{36}\}", run(["msiinfo", "suminfo", msi])).group(0)
    check("a changed archive gives another package code",
          code(work / "changed" / machine1.name) != code(machine1))
    check("a package's product code is its version's: the same in both builds of 1.0.0",
          property_value(work / "changed" / machine1.name, "ProductCode") == property_value(machine1, "ProductCode"))

    first, second = table(machine1, "Component"), table(machine2, "Component")
    shared = set(first) & set(second)
    check("the launcher, the runtime and the registration are components of both versions",
          len(shared) >= 4, f"shared: {sorted(shared)}")
    check("each component of an installed path that both versions hold keeps its identifier",
          all(first[c][1] == second[c][1] for c in shared))
    check("the per-user package's components have identifiers of their own",
          not {row[1] for row in table(user1, "Component").values()} & {row[1] for row in first.values()})
    expected_user_code = run(["python3", "-c", "import uuid, sys; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), 'user')).upper())",
                              UPGRADE_CODE])
    check("the per-user package's upgrade code is the version 5 UUID of 'user' in the upgrade code's namespace",
          property_value(user1, "UpgradeCode") == "{" + expected_user_code.strip() + "}")
    summary = run(["msiinfo", "suminfo", user1])
    check("the per-user package needs no elevation (word count 10), the per-machine one does (2)",
          "Source: 10 (a)" in summary and "Source: 2 (2)" in run(["msiinfo", "suminfo", machine1]), summary)


def check_signing(work, build, msis):
    signer = work / "signer"
    signer.mkdir()
    password = "zolw " + os.urandom(8).hex()
    run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Throwaway code signing",
         "-addext", "keyUsage=critical,digitalSignature", "-addext", "extendedKeyUsage=codeSigning",
         "-keyout", signer / "key.pem", "-out", signer / "cert.pem"])
    subprocess.run(["openssl", "pkcs12", "-export", "-passout", "stdin", "-inkey", signer / "key.pem",
                    "-in", signer / "cert.pem", "-out", signer / "signer.p12"], input=password.encode(), check=True)
    env = dict(os.environ, SIGN_PKCS12=str(signer / "signer.p12"), TOVARN_SIGN_PASSWORD=password)
    env.pop("SIGN_PASSWORD_FILE", None)
    env.pop("SIGN_TIMESTAMP_URL", None)
    result = subprocess.run([TOP / "tools" / "sign", "--build", build], env=env, capture_output=True, text=True)
    if not check("make sign's tools/sign signs the launcher and both packages", result.returncode == 0,
                 result.stdout + result.stderr):
        return
    signed = msis[0].parent / "signed"
    verify = lambda path: subprocess.run(["osslsigncode", "verify", "-CAfile", signer / "cert.pem", "-in", path],
                                         capture_output=True, text=True)
    for msi in msis:
        outcome = verify(signed / msi.name)
        check(f"the signed {msi.name} verifies against the signer", outcome.returncode == 0, outcome.stdout)
        extracted = work / "extracted" / msi.stem
        extracted.mkdir(parents=True)
        # msiextract writes the Icon table's streams into its current folder.
        run(["msiextract", "-C", extracted, signed / msi.name], cwd=extracted)
        inside = list(extracted.rglob("Zolw.exe"))
        check(f"the launcher inside the signed {msi.name} is the signed launcher",
              len(inside) == 1 and inside[0].read_bytes() == (signed / "Zolw.exe").read_bytes(), f"found {inside}")
    # One byte of the launcher's compressed bytes inside the package, inverted.
    sys.path.insert(0, str(TOP / "tools"))
    import msi_storage
    changed = work / "changed-signed.msi"
    shutil.copyfile(signed / msis[0].name, changed)
    storage = msi_storage.CompoundFile(changed)
    cabinet = max(storage.entries, key=lambda name: storage.entries[name][1])
    at, length = storage.stream_span(cabinet)[0]
    storage.data[at + length // 2] ^= 0xFF
    storage.save()
    outcome = verify(changed)
    check("one changed byte of the signed package's cabinet breaks the signature",
          outcome.returncode != 0 and "MISMATCH" in outcome.stdout, outcome.stdout)


def check_registration(hive_name, hive, windows_folder):
    """The file type and the install folder, as the package registers them in one hive for
    the launcher installed in windows_folder."""
    launcher = f"{windows_folder}\\Zolw.exe"
    expected = {
        CLASSES + FILE_TYPE[0]: {"": PROG_ID},
        CLASSES + PROG_ID: {"": FILE_TYPE[1]},
        CLASSES + PROG_ID + "\\DefaultIcon": {"": f'"{launcher}",0'},
        CLASSES + PROG_ID + "\\shell\\open\\command": {"": f'"{launcher}" "%1"'},
        f"Software\\{COMPANY}\\{FOLDER}": {"InstallFolder": windows_folder + "\\"},
    }
    for key, values in expected.items():
        got = hive.get(key, {})
        check(f"{hive_name}\\{key} holds {values}", all(got.get(n) == v for n, v in values.items()), f"got {got}")


def check_machine(prefix, work, msis, launchers, runtime, libs, demo=False):
    machine1 = msis["1.0.0"][0]
    before = prefix.snapshot()
    status = prefix.msiexec("/i", machine1)
    check("the per-machine package of 1.0.0 installs silently", status == 0, f"status {status}")
    folder = prefix.drive / "Program Files" / FOLDER
    windows_folder = f"C:\\Program Files\\{FOLDER}"
    tree = installed_tree(folder)
    check(f"it installs the launcher, jre\\ and lib\\ into {windows_folder}, each file as built",
          tree == expected_tree(launchers["1.0.0"], runtime, libs["1.0.0"]), f"installed: {sorted(tree)}")

    prefix.stop()
    hklm = read_registry(prefix.path / "system.reg")
    check_registration("HKLM", hklm, windows_folder)
    product_code = property_value(machine1, "ProductCode")
    entry = hklm.get(f"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{product_code}", {})
    size = str(sum(os.path.getsize(f) for f in folder.rglob("*") if f.is_file()) // 1024 + 1)
    wanted = {"DisplayName": PRODUCT, "DisplayVersion": "1.0.0", "Publisher": COMPANY,
              "URLInfoAbout": "https://zolw.example.org/", "HelpLink": "https://zolw.example.org/pomoc",
              "InstallLocation": windows_folder + "\\"}
    check(f"the uninstall entry has {wanted}", all(entry.get(n) == v for n, v in wanted.items()), f"got {entry}")
    check(f"the uninstall entry's size is the installed files' in KiB ({size})",
          abs(int(entry.get("Size") or 0) - int(size)) <= 1, f"got {entry.get('Size')}")
    products = read_registry(prefix.path / "system.reg")
    icon = [v.get("ProductIcon", "") for k, v in products.items() if k.startswith("Software\\Classes\\Installer\\Products\\")]
    check("the product's icon is the launcher's, kept by Windows Installer",
          any(i.endswith("\\launcher.exe") for i in icon), f"got {icon}")

    expected_line = f'"{windows_folder}\\jre\\bin\\javaw.exe" -cp "{windows_folder}\\lib\\*" {MAIN_CLASS}'
    profile = f"C:\\users\\{prefix.user}"
    shortcuts = [(f"{profile}\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\{FOLDER}.lnk", "Start-menu"),
                 (f"{profile}\\Desktop\\{FOLDER}.lnk", "desktop")]
    if not demo:
        for path, which in shortcuts:
            # The shell resolves a shortcut only with a display.
            result = prefix.wine("start", "/wait", path, display=True)
            got = prefix.runtime_record(folder)
            check(f"the {which} shortcut starts the installed launcher, in the install folder",
                  result.returncode == 0 and got.get("command line") == expected_line
                  and got.get("current folder") == windows_folder,
                  f"status {result.returncode}, {result.stderr.decode(errors='replace')}; the runtime received {got}")

    documents = work / "Dokumenty Żółwia"
    documents.mkdir(exist_ok=True)
    document = documents / "raport 1.zolw"
    document.write_text("raport\n")
    result = prefix.wine("start", "/wait", "/unix", document)
    got = prefix.runtime_record(folder)
    wanted_line = f'{expected_line} "{prefix.windows_path(document)}"'
    check("a document opened through its type reaches the runtime exactly",
          result.returncode == 0 and got.get("command line") == wanted_line,
          f"status {result.returncode}; wanted {wanted_line}, the runtime received {got}")
    if demo:
        print(f"\nThe package {machine1.name} installed into {windows_folder}.")
        print(f"Opening {prefix.windows_path(document)} through its type {FILE_TYPE[0]} started the runtime as:")
        print(f"  {got.get('command line')}")
        print(f"  in the folder {got.get('current folder')}")
        return

    machine2 = msis["1.1.0"][0]
    status = prefix.msiexec("/i", machine2)
    check("1.1.0 upgrades 1.0.0 in place", status == 0, f"status {status}")
    tree = installed_tree(folder)
    check("after the upgrade the folder holds 1.1.0 alone: its launcher and archives, the old archives gone",
          tree == expected_tree(launchers["1.1.0"], runtime, libs["1.1.0"]), f"installed: {sorted(tree)}")
    prefix.stop()
    entries = [v for k, v in read_registry(prefix.path / "system.reg").items()
               if k.startswith("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") and v.get("DisplayName") == PRODUCT]
    check("one uninstall entry is left, of 1.1.0",
          [e.get("DisplayVersion") for e in entries] == ["1.1.0"], f"entries: {entries}")

    status = prefix.msiexec("/i", machine1)
    check(f"the downgrade to 1.0.0 is refused (status {REFUSED_STATUS}, 1603 modulo 256)",
          status == REFUSED_STATUS, f"status {status}")
    check("the refused downgrade leaves 1.1.0 as it was",
          installed_tree(folder) == expected_tree(launchers["1.1.0"], runtime, libs["1.1.0"]))

    status = prefix.msiexec("/x", machine2)
    check("the uninstall of 1.1.0 succeeds", status == 0, f"status {status}")
    found = differences(before, prefix.snapshot())
    check("the uninstall leaves the files and both registry hives as they were before the install",
          not found, "\n  ".join(found[:20]))


def check_user(prefix, msis, launchers, runtime, libs):
    user1 = msis["1.0.0"][1]
    before = prefix.snapshot()
    status = prefix.msiexec("/i", user1)
    check("the per-user package of 1.0.0 installs silently", status == 0, f"status {status}")
    folder = prefix.drive / "users" / prefix.user / "AppData" / "Local" / "Programs" / FOLDER
    windows_folder = f"C:\\users\\{prefix.user}\\AppData\\Local\\Programs\\{FOLDER}"
    check(f"it installs into the user's {windows_folder}, each file as built",
          installed_tree(folder) == expected_tree(launchers["1.0.0"], runtime, libs["1.0.0"]))
    check("nothing goes into Program Files", not (prefix.drive / "Program Files" / FOLDER).exists())
    prefix.stop()
    hkcu = read_registry(prefix.path / "user.reg")
    hklm = read_registry(prefix.path / "system.reg")
    check_registration("HKCU", hkcu, windows_folder)
    check("the machine's registry gets no file type", CLASSES + FILE_TYPE[0] not in hklm)
    status = prefix.msiexec("/x", property_value(user1, "ProductCode"))
    check("a plain uninstall by product code succeeds", status == 0, f"status {status}")
    found = differences(before, prefix.snapshot())
    check("the per-user uninstall leaves the files and both registry hives as they were",
          not found, "\n  ".join(found[:20]))


def main():
    arguments = sys.argv[1:]
    demo = arguments[:1] == ["--demo"]
    if demo:
        arguments = arguments[1:]
    if len(arguments) != 2:
        sys.exit("usage: tests/package/package_test.py [--demo] <windows build folder> <work folder>")
    windows_build, work = Path(arguments[0]).resolve(), Path(arguments[1]).resolve()
    stand_in = windows_build / "tests" / "e2e" / "stand_in_runtime.exe"
    if not stand_in.is_file():
        sys.exit(f"package_test: {stand_in} is missing; build it first (make does)")
    real_home = Path(os.environ.get("HOME", "/"))
    started = time.time()

    # The build folders stay between runs (a second run rebuilds nothing); the rest is new.
    for child in work.glob("*") if work.is_dir() else []:
        if child.name not in ("1.0.0", "1.1.0"):
            shutil.rmtree(child) if child.is_dir() and not child.is_symlink() else child.unlink()
    work.mkdir(parents=True, exist_ok=True)
    global exports
    exports = work / "exports"
    exports.mkdir()
    runtime, libs = make_inputs(work, stand_in)
    builds, msis, launchers = {}, {}, {}
    for version in ("1.0.0",) if demo else ("1.0.0", "1.1.0"):
        build = work / version
        configure(build, version, runtime, libs[version])
        run(["cmake", "--build", build, "--target", "TovarnLauncher"])
        seconds = package(build)
        dist = build / "dist"
        builds[version] = build
        launchers[version] = dist / "Zolw.exe"
        msis[version] = (dist / f"Zolw-{version}.msi", dist / f"Zolw-{version}-user.msi")
        print(f"# packages of {version} built in {seconds:.2f} s")

    if not demo:
        check_package_files(work, builds, msis, runtime, libs)
        check_signing(work, builds["1.0.0"], msis["1.0.0"])

    prefix = Prefix(work)
    prefix.create()
    check_machine(prefix, work, msis, launchers, runtime, libs, demo)
    if not demo:
        check_user(prefix, msis, launchers, runtime, libs)
    prefix.stop()

    traces = home_traces(real_home, started)
    check(f"nothing was written into {real_home} by the Wine runs", not traces, "\n  ".join(traces[:10]))
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
