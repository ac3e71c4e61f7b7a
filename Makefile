# Quick start: `make run` builds Vornis and starts it on a folder of sample images;
# `make test` builds everything and runs every test, also under the sanitizers.

BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SAMPLES := $(BUILD)/samples

.PHONY: all deps configure build run install test test-plain test-asan package bench fuzz format clean

all: build

deps:
	@tools/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNIS_TESTS=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program and the fixture builder that makes the samples, so the first screen comes
# without waiting for the tests; `make test` builds the rest in the same folder.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target vornis vornis-mkimage
	@tools/make_samples.sh $(BUILD)/vornis-mkimage $(SAMPLES)
	@cd $(SAMPLES) && ../vornis

# The program, its manual page and its bash completion under PREFIX (staged under DESTDIR when
# set, as packagers do), from the same build folder as `make run` and `make build`.
PREFIX ?= /usr/local
install: configure
	@cmake --build $(BUILD) -j $(JOBS) --target vornis
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

test: test-plain test-asan

test-plain: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVORNIS_SANITIZE=ON -DVORNIS_TESTS=ON \
	  >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# The Debian package, built by debian/ as Debian builds it. dpkg-buildpackage writes next to
# the tree it builds, so it builds a copy under $(PACKAGE_DIR) and nothing lands outside this
# tree; the .deb goes to $(BUILD), and its file list and dependencies are checked.
PACKAGE_DIR := $(BUILD)/package
package:
	@tools/deps.sh package
	@rm -rf $(PACKAGE_DIR) $(BUILD)/vornis_*.deb && mkdir -p $(PACKAGE_DIR)/vornis
	@tar -cf - --exclude-vcs --exclude='./build*' --exclude='./obj-*' --exclude=./.cache . \
	  | tar -xf - -C $(PACKAGE_DIR)/vornis
	@cd $(PACKAGE_DIR)/vornis && DEB_BUILD_OPTIONS="parallel=$(JOBS)" \
	  dpkg-buildpackage -us -uc -b >../build.log 2>&1 \
	  || { tail -n 40 ../build.log; echo "dpkg-buildpackage failed: $(PACKAGE_DIR)/build.log" >&2; exit 1; }
	@mv $(PACKAGE_DIR)/vornis_*.deb $(BUILD)/
	@packaging/check_package.sh $(BUILD)/vornis_*.deb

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
