# make soak: the real launcher started many times under Wine with the counting stand-in
# runtime, host refusals counted apart from launcher faults (see tools/soak for the
# options: SOAK_COUNT, SOAK_PARALLEL, SOAK_ENV, SOAK_JOB, SOAK_ASLR). Not part of make test.
.PHONY: soak

soak: launcher wine-prefix
	cmake --build --preset windows --target soak counting_runtime
	tools/soak
