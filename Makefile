# Thin wrapper over the CMake presets.
#   make            builds dist/TovarnLauncher.exe (dist/<TOVARN_OUTPUT_NAME>.exe) and prints its size
#   make configure  only configures the build folder
#   make demo       shows the launcher at work under Wine
#   make test       builds everything and runs every suite
# Release inputs can be given here too (make TOVARN_MAIN_CLASS=org.example.Main); they go
# to the configure step of the build folder, exactly as typed, and stay in its cache, as
# with cmake -D. BUILD names the build folder of make, make configure, make demo, make
# test-windows and make sign: build/windows unless given (make BUILD=build/zolw).
# On a fresh machine each target first installs what is missing (as root), or prints
# the apt-get line to run (as another user).
.PHONY: all launcher configure demo test test-deps test-windows test-native deps wine-prefix clean

all: launcher

# Further suites and jobs (sanitizers, fuzzing, benchmarks) each live in a file of their
# own under mk/; one that adds to `make test` appends its target to EXTRA_TESTS, and the
# package groups it needs (see tools/ensure-deps) to TEST_DEPS.
EXTRA_TESTS :=
TEST_DEPS := build
-include mk/*.mk

deps:
	@tools/ensure-deps build

# The build folder. A folder that is not configured yet is configured from the windows
# preset (build/windows is that preset's own); an existing one keeps what its cache holds.
# Recipes read it from the environment, as "$$BUILD", so that no character in it reaches the
# shell as syntax.
ifneq ($(origin BUILD),command line)
BUILD := build/windows
endif
override BUILD := $(value BUILD)
ifeq ($(strip $(BUILD)),)
$(error BUILD is empty: name a build folder, or leave BUILD out for build/windows)
endif
export BUILD

# The release inputs set on make's command line. make would expand a $ in such a value, both
# where the makefile names it and when it puts it into the recipes' environment
# (make 'TOVARN_MAIN_CLASS=org.example.App$Main' would give org.example.Appain): each takes
# its value as typed instead, and the environment carries it to the configure line, where
# the shell puts each value into a -D argument as it is. What make itself drops before any
# makefile sees the value, white space at its start, and what cmake -D drops, blanks at a
# value's end and single quotes around it, the configure step refuses: it reads the -D
# arguments from its own command line, and make's assignments from make's, whose process
# TOVARN_MAKE_PROCESS names.
# The inputs are those that cmake/release_inputs.cmake declares, each on a line that starts
# with tovarn_input(<name>, and are read from there, so that their names are written once.
# (The . of the pattern stands for the parenthesis, which make would pair with another.)
RELEASE_INPUTS := $(shell sed -n 's/^tovarn_input.\(TOVARN_[A-Z0-9_]*\)[[:space:]].*/\1/p' cmake/release_inputs.cmake)
ifeq ($(strip $(RELEASE_INPUTS)),)
$(error cmake/release_inputs.cmake declares no release input that make can read)
endif
GIVEN_INPUTS := $(foreach v,$(RELEASE_INPUTS),$(if $(filter command line,$(origin $(v))),$(v)))
ifneq ($(GIVEN_INPUTS),)
$(foreach v,$(GIVEN_INPUTS),$(eval override $(v) := $$(value $(v))))
export $(GIVEN_INPUTS)
endif
INPUT_DEFINES := $(foreach v,$(GIVEN_INPUTS),"-D$(v)=$$$(v)")

# The launcher's full path, as the configured build tells it in its launcher.info (a command
# substitution for a recipe).
LAUNCHER_EXE = $$(sed -n 's/^launcher=//p' "$$BUILD/launcher.info")

# A recipe's shell is a child of the make process that runs it.
MAKE_PROCESS := TOVARN_MAKE_PROCESS=$$PPID

build/windows/build.ninja: | deps
	$(MAKE_PROCESS) cmake --preset windows $(INPUT_DEFINES)

# Configures the build folder the first time, and again when inputs are given, so that they
# reach an existing build folder.
configure: deps
	@export $(MAKE_PROCESS); \
	if [ ! -f "$$BUILD/CMakeCache.txt" ]; then \
	    set -x; cmake --preset windows -B "$$BUILD" $(INPUT_DEFINES); \
	elif [ -n "$(GIVEN_INPUTS)" ] || [ ! -f "$$BUILD/build.ninja" ]; then \
	    set -x; cmake -S "$(CURDIR)" -B "$$BUILD" $(INPUT_DEFINES); \
	fi

build/native/build.ninja: | deps
	cmake --preset native

launcher: configure
	cmake --build "$$BUILD" --target TovarnLauncher
	@exe="$(LAUNCHER_EXE)"; echo "$$(realpath -s --relative-base=. "$$exe"): $$(stat -c %s "$$exe") bytes"

# The first start of Wine in a new prefix sets the prefix up; do it once, up front.
wine-prefix: deps
	@test -d build/wineprefix/drive_c || { echo "Preparing the Wine prefix..."; tools/wine-run wineboot -i >/dev/null 2>&1; }

demo: launcher wine-prefix
	cmake --build "$$BUILD"
	TOVARN_LAUNCHER="$(LAUNCHER_EXE)" TOVARN_STAND_IN="$$(realpath "$$BUILD")/tests/e2e/stand_in_runtime.exe" tools/demo

# How many tests ctest runs at once: one for each processor, up to 8 (make TEST_JOBS=1 runs them
# one after another). Each GoogleTest case is a test of its own; those that must not overlap
# say so in their properties.
TEST_JOBS ?= $(shell n=$$(nproc 2>/dev/null || echo 1); [ "$$n" -gt 8 ] && n=8; echo "$$n")

# Everything `make test` needs is checked at once, so that a missing set of packages is
# named in one apt-get line.
test: test-deps test-windows test-native $(EXTRA_TESTS)

test-deps:
	@tools/ensure-deps $(TEST_DEPS)

test-windows: configure wine-prefix
	cmake --build "$$BUILD"
	ctest --test-dir "$$BUILD" --output-on-failure --parallel $(TEST_JOBS)

test-native: deps build/native/build.ninja
	cmake --build --preset native
	ctest --preset native --parallel $(TEST_JOBS)

clean:
	rm -rf build dist
