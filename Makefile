# The two commands of the README: `make demo` runs the client against the demo service, `make test`
# passes the tests. Both set up a fresh machine first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

# Qt WebEngine as root refuses its sandbox; tests and the demo then run page content unsandboxed.
export QTWEBENGINE_CHROMIUM_FLAGS ?= --disable-gpu
ifeq ($(shell id -u),0)
export QTWEBENGINE_DISABLE_SANDBOX := 1
endif
XVFB := xvfb-run -a --server-args="-screen 0 1366x768x24"

.PHONY: all bootstrap build demo test test-main test-asan test-tsan asan tsan bench format clean

all: build

bootstrap:
	@scripts/bootstrap

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	BUILD_DIR=$(BUILD) scripts/demo

test: test-main test-asan test-tsan

test-main: build
	cd $(BUILD) && $(XVFB) ctest --output-on-failure -j 2

# Unit tests once more under AddressSanitizer + UndefinedBehaviorSanitizer.
$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENARVI_SANITIZE_ADDRESS=ON -DENARVI_BUILD_BENCHMARKS=OFF

asan test-asan: bootstrap $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target unit_tests
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest -L unit --output-on-failure -j 2

# Everything that hands work between threads, under ThreadSanitizer.
$(TSAN_BUILD)/build.ninja:
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENARVI_SANITIZE_THREAD=ON -DENARVI_BUILD_BENCHMARKS=OFF

tsan test-tsan: bootstrap $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target unit_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/cmake/tsan.supp" \
		ctest -L threads --output-on-failure

bench: build
	cd $(BUILD) && $(XVFB) ../scripts/run-benchmarks

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
