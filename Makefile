SHELL := /bin/bash
# The two commands of the README: `make demo` runs the client against the demo service, `make test`
# passes the tests. Both set up a fresh machine first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
FUZZERS    := fuzz_reply fuzz_page_writers fuzz_zip fuzz_patterns fuzz_documents fuzz_page_text_frames fuzz_outbox
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

# Qt WebEngine as root refuses its sandbox; tests and the demo then run page content unsandboxed.
export QTWEBENGINE_CHROMIUM_FLAGS ?= --disable-gpu
ifeq ($(shell id -u),0)
export QTWEBENGINE_DISABLE_SANDBOX := 1
endif
XVFB := xvfb-run -a --server-args="-screen 0 1366x768x24"

.PHONY: all bootstrap build demo package test test-main test-package test-asan test-tsan test-fuzz asan tsan fuzz fuzz-long bench format clean

all: build

bootstrap:
	@scripts/bootstrap

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	BUILD_DIR=$(BUILD) scripts/demo

test: test-main test-package test-asan test-tsan test-fuzz

test-main: build
	cd $(BUILD) && $(XVFB) ctest --output-on-failure -j 2

# The Debian package (in $(BUILD)/package), its checks, and its program run from an unpacked copy.
package: build
	cd $(BUILD) && cpack -G DEB

test-package: package
	$(XVFB) scripts/check-package $(BUILD)

# Every test once more under AddressSanitizer + UndefinedBehaviorSanitizer. The GUI and end-to-end
# suites are where message boxes run nested event loops and where use-after-free shows. Leaks are
# checked in the unit tests only: Qt WebEngine's browser side, which runs inside the test process,
# keeps its own allocations until exit; and its Chromium frees some objects with a mismatched size (a
# report inside the distribution's library, not ours), so that one check is off there.
$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENARVI_SANITIZE_ADDRESS=ON -DENARVI_BUILD_BENCHMARKS=OFF

# The speech library reads the engine's voice list (thousands of lines) with one strstr per line; the
# sanitizer's strstr check measures the whole rest of the list each time, which turns the first use of
# reading aloud into many minutes. strstr is left unchecked in both stages for that reason.
asan test-asan: bootstrap $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target unit_tests gui_tests e2e_tests
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_strstr=0 UBSAN_OPTIONS=print_stacktrace=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan.supp ctest -L unit --output-on-failure -j 2
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:new_delete_type_mismatch=0:intercept_strstr=0 \
		UBSAN_OPTIONS=print_stacktrace=1 $(XVFB) ctest -L 'gui|e2e' --output-on-failure -j 2

# Everything that hands work between threads, under ThreadSanitizer.
$(TSAN_BUILD)/build.ninja:
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENARVI_SANITIZE_THREAD=ON -DENARVI_BUILD_BENCHMARKS=OFF

tsan test-tsan: bootstrap $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target threads_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/cmake/tsan.supp" QT_QPA_PLATFORM=offscreen \
		ctest -L threads --output-on-failure

# libFuzzer targets (clang, with ASan+UBSan) over the committed seed corpora, each for FUZZ_SECONDS.
$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENARVI_FUZZ=ON \
		-DENARVI_BUILD_BENCHMARKS=OFF

fuzz test-fuzz: bootstrap $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@for target in $(FUZZERS); do \
		seeds=tests/fuzz/corpus/$${target#fuzz_}; [ $$target = fuzz_page_writers ] && seeds=tests/fuzz/corpus/pages; \
		work=$(FUZZ_BUILD)/corpus/$$target; mkdir -p $$work; \
		echo "== $$target for $(FUZZ_SECONDS) s"; \
		$(FUZZ_BUILD)/tests/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 \
			-artifact_prefix=$(FUZZ_BUILD)/ -print_final_stats=1 $$work $$seeds 2>&1 \
			| grep -E 'stat::number_of_executed_units|Done|ERROR|SUMMARY|artifact' ; \
		test $${PIPESTATUS[0]} -eq 0 || exit 1; \
	done

fuzz-long:
	$(MAKE) test-fuzz FUZZ_SECONDS=600

bench: build
	cd $(BUILD) && $(XVFB) ../scripts/run-benchmarks

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
