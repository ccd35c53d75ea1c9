# make test-make: make's own command line and the build folders, by configure steps alone
# (nothing is compiled): release inputs reach the cache exactly as typed, and each build
# folder owns its output. Part of `make test`; it works in build/make-test and leaves
# build/windows and dist/ alone.
.PHONY: test-make

EXTRA_TESTS += test-make

test-make: deps
	cmake -D SOURCE_DIR="$(CURDIR)" -D WORK_DIR="$(CURDIR)/build/make-test" -D MAKE="$(MAKE)" \
	    -P tests/make/make_test.cmake
