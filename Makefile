# Quick start: `make run` builds Vornis and starts it on a folder of sample images;
# `make test` builds everything and runs every test, also under the sanitizers.

BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SAMPLES := $(BUILD)/samples

.PHONY: all deps configure build run test test-plain test-asan package bench fuzz format clean

all: build

deps:
	@tools/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNIS_TESTS=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@tools/make_samples.sh $(BUILD)/vornis-mkimage $(SAMPLES)
	@cd $(SAMPLES) && ../vornis

test: test-plain test-asan

test-plain: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVORNIS_SANITIZE=ON -DVORNIS_TESTS=ON \
	  >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# The Debian package of what `cmake --install` installs, stripped, with its runtime
# dependencies found by dpkg-shlibdeps; then its file list is checked.
package: build
	@tools/deps.sh package
	@cd $(BUILD) && cpack -G DEB >/dev/null
	@packaging/check_package.sh $$(ls -t $(BUILD)/vornis_*.deb | head -n 1)

bench: build
	@bench/run.sh $(BUILD)

# Each fuzzer runs for FUZZ_SECONDS (default 600) over its seed corpus.
FUZZ_SECONDS ?= 600
fuzz:
	@tools/deps.sh fuzz
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVORNIS_FUZZ=ON -DVORNIS_TESTS=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
