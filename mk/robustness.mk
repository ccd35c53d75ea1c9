# Sanitizers and fuzzing of the portable code.
#   make test-sanitize   the native unit tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   make test-fuzz       each libFuzzer target for FUZZ_TEST_SECONDS (30) on a copy of its seeds
#   make fuzz            each target for FUZZ_SECONDS (600), keeping what it finds in
#                        build/fuzz/corpus; FUZZ_TARGETS picks targets (FUZZ_TARGETS=paths)
.PHONY: test-sanitize test-fuzz fuzz fuzz-build robustness-deps

FUZZ_TEST_SECONDS ?= 30
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?=

EXTRA_TESTS += test-sanitize test-fuzz
TEST_DEPS += fuzz

robustness-deps:
	@tools/ensure-deps build fuzz

build/sanitize/build.ninja: | robustness-deps
	cmake --preset sanitize

test-sanitize: robustness-deps build/sanitize/build.ninja
	cmake --build --preset sanitize
	ctest --preset sanitize --parallel $(TEST_JOBS)

build/fuzz/build.ninja: | robustness-deps
	cmake --preset fuzz

fuzz-build: robustness-deps build/fuzz/build.ninja
	cmake --build --preset fuzz

test-fuzz: fuzz-build
	tools/fuzz -t $(FUZZ_TEST_SECONDS) $(FUZZ_TARGETS)

fuzz: fuzz-build
	tools/fuzz -k -t $(FUZZ_SECONDS) $(FUZZ_TARGETS)
