# make test-configured: the launcher built again with release inputs set, each build in a
# folder of its own with its dist folder inside it (dist/ is not touched): build/configured
# with every input of the windowed launcher other than its default (but its exit status,
# which the end-to-end tests of that build take as 0), checked by the image test, the
# reproducibility test and the end-to-end tests; build/configured-ico and
# build/configured-small-png for the other two kinds of icon, checked by the image test;
# build/configured-console, the console launcher, checked by the image test, the
# reproducibility test and the end-to-end tests of its console, streams, exit status,
# restarts and arguments. Part of `make test`.
#   make configured-line   prints the configure line of the first of these builds
.PHONY: test-configured test-configured-png test-configured-ico test-configured-small-png \
    test-configured-console configured-line

EXTRA_TESTS += test-configured

CONFIGURED_ICONS := $(CURDIR)/tests/config/icons

# A four-part version with a version text; Polish letters, quotes and an ampersand in the texts; a 256 x 256
# PNG; another main class; a runtime option holding spaces and quotes beside a plain one,
# and options naming the launcher's folder and a variable; forwarding on; the
# administrator's and the user's options files; a working folder under a variable; another
# file name; a restart code; the failure box with a text, the runtime-missing box, and the
# runtime's log under a variable, in a folder whose name has Polish letters and a space,
# with a small limit. The values are quoted for the shell.
CONFIGURED_PNG_INPUTS := \
    -DTOVARN_VERSION=2.10.300.65535 \
    '-DTOVARN_VERSION_TEXT=2.10.300-beta.1 (wersja próbna)' \
    '-DTOVARN_PRODUCT_NAME=Żółw Edytor' \
    '-DTOVARN_FILE_DESCRIPTION=Edytor tekstów dla zespołów' \
    '-DTOVARN_COMPANY_NAME=Spółka "Kruk & Wróbel" S.A.' \
    '-DTOVARN_COPYRIGHT=© 2026 Spółka Kruk & Wróbel; wszelkie prawa zastrzeżone' \
    -DTOVARN_ICON=$(CONFIGURED_ICONS)/square-256.png \
    -DTOVARN_MAIN_CLASS=org.example.zolw.Main \
    '-DTOVARN_RUNTIME_OPTIONS=-Dapp.title=Mój "Edytor";-Xmx512m;-splash:{app}\splash.png;-Dapp.home={app};-Dzolw.language={env:ZOLW_LANGUAGE}' \
    -DTOVARN_FORWARD_ARGUMENTS=ON \
    '-DTOVARN_USER_OPTIONS_FILES={app}\app.options;{env:LOCALAPPDATA}\Zolw\user.options' \
    '-DTOVARN_WORKING_FOLDER={env:USERPROFILE}\Zolw' \
    '-DTOVARN_OUTPUT_NAME=Zolw Edytor' \
    -DTOVARN_RESTART_EXIT_CODE=75 \
    -DTOVARN_FAILURE_DIALOG=ON \
    '-DTOVARN_FAILURE_TEXT=Reinstall Żółw Edytor from example.org, or write to support@example.org' \
    '-DTOVARN_RUNTIME_MISSING_TEXT=Żółw Edytor cannot find its Java runtime: reinstall it from example.org.' \
    '-DTOVARN_RUNTIME_LOG={env:LOCALAPPDATA}\Żółw Edytor\logs\runtime.log' \
    '-DTOVARN_RUNTIME_LOG_LIMIT=64 KiB'

# The .ico build: its images taken as they are; a short version, and a company without a
# copyright, so that CompanyName alone follows the four strings.
CONFIGURED_ICO_INPUTS := \
    -DTOVARN_VERSION=7.3 \
    '-DTOVARN_PRODUCT_NAME=Łódź Viewer' \
    '-DTOVARN_COMPANY_NAME=Zakład & Syn' \
    -DTOVARN_ICON=$(CONFIGURED_ICONS)/two-images.ico \
    -DTOVARN_OUTPUT_NAME=LodzViewer

# A PNG under 256 pixels, whose size the icon group's entry states; a copyright without a
# company.
CONFIGURED_SMALL_PNG_INPUTS := \
    -DTOVARN_VERSION=1 \
    '-DTOVARN_COPYRIGHT=(c) 2026' \
    -DTOVARN_ICON=$(CONFIGURED_ICONS)/square-48.png

# The console launcher: the arguments passed on and the runtime's status as its own by
# default (neither is set here); a restart code beyond 0x7FFFFFFF, in hexadecimal; a name.
CONFIGURED_CONSOLE_INPUTS := \
    -DTOVARN_CONSOLE=ON \
    -DTOVARN_RESTART_EXIT_CODE=0xC0DE0001 \
    '-DTOVARN_PRODUCT_NAME=Żółw Konsola' \
    -DTOVARN_OUTPUT_NAME=zolwc

# What the first configured build builds and runs; other suites add theirs (targets, and
# test names for ctest -R, separated by |). The other two check only the image.
CONFIGURED_TARGETS := TovarnLauncher unit_tests win_tests image_tests e2e_tests e2e_stress_tests \
    e2e_forwarding_tests e2e_console_tests e2e_visible_tests
CONFIGURED_TESTS := unit|win|image|image_reproducible|image_imports_without_visible|e2e.*
CONFIGURED_CONSOLE_TARGETS := TovarnLauncher image_tests e2e_console_tests e2e_forwarding_tests
CONFIGURED_CONSOLE_TESTS := image|image_reproducible|e2e_console|e2e_forwarding

configured_configure = cmake -S $(CURDIR) -B $(1) -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DTOVARN_DIST_DIR=$(CURDIR)/$(1)/dist $(2)

# $(1) build folder, $(2) release inputs, $(3) targets, $(4) tests. The tests run without an
# X display whatever the shell has, so that a launcher whose release shows message boxes
# never waits for a click in them; e2e_visible starts a display of its own.
define configured_build
	$(call configured_configure,$(1),$(2))
	cmake --build $(1) --target $(3)
	env -u DISPLAY ctest --test-dir $(1) --output-on-failure -R '^($(4))$$'
endef

# Printed by make itself: the line holds quotes of every kind.
configured-line:
	$(info $(call configured_configure,build/configured,$(CONFIGURED_PNG_INPUTS)))
	@:

test-configured: test-configured-png test-configured-ico test-configured-small-png test-configured-console

test-configured-png: deps wine-prefix
	$(call configured_build,build/configured,$(CONFIGURED_PNG_INPUTS),$(CONFIGURED_TARGETS),$(CONFIGURED_TESTS))

test-configured-ico: deps wine-prefix
	$(call configured_build,build/configured-ico,$(CONFIGURED_ICO_INPUTS),TovarnLauncher image_tests,image)

test-configured-small-png: deps wine-prefix
	$(call configured_build,build/configured-small-png,$(CONFIGURED_SMALL_PNG_INPUTS),TovarnLauncher image_tests,image)

test-configured-console: deps wine-prefix
	$(call configured_build,build/configured-console,$(CONFIGURED_CONSOLE_INPUTS),$(CONFIGURED_CONSOLE_TARGETS),$(CONFIGURED_CONSOLE_TESTS))
