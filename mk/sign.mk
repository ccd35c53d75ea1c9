# Signed release builds.
#   make sign        builds the launcher of BUILD (build/windows unless given), then signs a
#                    copy of it with Authenticode (SHA-256) into <dist>/signed/<name>.exe,
#                    with the product name as the signature's description and
#                    TOVARN_PRODUCT_URL as its URL; the build's own <dist>/<name>.exe stays
#                    unsigned. Reads SIGN_PKCS12, SIGN_PASSWORD_FILE or TOVARN_SIGN_PASSWORD,
#                    and SIGN_TIMESTAMP_URL (see tools/sign).
#   make test-sign   signs copies with a throw-away certificate and checks the results
# The recipes never name the password, so make never echoes it.
.PHONY: sign test-sign sign-deps

# A variable given on make's command line is on a command line that ps shows.
ifeq ($(origin TOVARN_SIGN_PASSWORD),command line)
$(error TOVARN_SIGN_PASSWORD is on the make command line, which ps shows: export it in the environment, or use SIGN_PASSWORD_FILE)
endif

EXTRA_TESTS += test-sign
TEST_DEPS += sign

sign-deps:
	@tools/ensure-deps build sign

sign: sign-deps launcher
	tools/sign --build "$$BUILD"

test-sign: sign-deps build/windows/build.ninja wine-prefix
	cmake --build --preset windows --target TovarnLauncher image_tests counting_runtime
	tests/sign/sign_test build/windows
