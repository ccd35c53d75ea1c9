# Windows Installer packages, built on Linux (tools/package, with wixl and msitools).
#   make package        builds the launcher of BUILD (build/windows unless given), then its
#                       packages: <dist>/<output name>-<version>.msi, per machine, and
#                       <dist>/<output name>-<version>-user.msi, per user, as the build's
#                       TOVARN_PACKAGE_SCOPE asks (see doc/shipping.md); make sign signs them
#   make test-package   builds two versions of a package and installs, starts, upgrades,
#                       downgrades and uninstalls them under Wine, in a prefix of its own
#   make package-demo   the same in short: a package installed under Wine and a document
#                       opened through its file type
#   make bench-package  (part of make bench) the time to build a package of about 400 files
#                       and 90 MB, against wixl alone on the same source
.PHONY: package package-deps test-package package-demo bench-package

EXTRA_TESTS += test-package
TEST_DEPS += package

package-deps:
	@tools/ensure-deps build package

package: package-deps launcher
	tools/package --build "$$BUILD"

# The stand-in runtime of build/windows plays the packaged runtime.
test-package: package-deps sign-deps build/windows/build.ninja
	cmake --build --preset windows --target stand_in_runtime
	python3 tests/package/package_test.py build/windows build/package-test

package-demo: package-deps build/windows/build.ninja
	cmake --build --preset windows --target stand_in_runtime
	python3 tests/package/package_test.py --demo build/windows build/package-demo

bench: bench-package

bench-package: package-deps
	python3 bench/package.py
