# The end-to-end suites again and again, to show that they pass every time; not part of
# `make test`.
#   make repeat-e2e   the e2e and e2e_stress suites REPEAT (20) times in a row, stopping at
#                     the first failure, with each run's result and time and a total
.PHONY: repeat-e2e

REPEAT ?= 20

repeat-e2e: deps build/windows/build.ninja wine-prefix
	cmake --build --preset windows
	tests/e2e/repeat $(REPEAT)
